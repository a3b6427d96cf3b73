#include "ui/progress_dialog_win32.h"

#include <algorithm>

#include "ui/product_image_win32.h"
#include "ui/progress_model.h"

namespace {

constexpr int kMargin = 14;
constexpr int kNoControlId = -1;
// The Stop button ends 136 pixels down the client area; a frame with a taller
// caption than the 150-pixel window allows for must not hide it.
constexpr int kMinClientHeight = 146;

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace

COpenAIProgressDialog::COpenAIProgressDialog(int imageResourceId) : imageResourceId_(imageResourceId) {}

COpenAIProgressDialog::~COpenAIProgressDialog() { Destroy(); }

bool COpenAIProgressDialog::CreateAndShow(WindowHandle parent) {
  if (!CreateModeless(kProgressDialogTemplateId, static_cast<HWND>(parent))) return false;
  ShowWindow(Hwnd(), SW_SHOW);
  UpdateWindow(Hwnd());
  return true;
}

BOOL COpenAIProgressDialog::OnInitDialog() {
  SetWindowTextW(Hwnd(), Wide(kProgressCaption));
  const int small = GetSystemMetrics(SM_CXSMICON);
  icon_ = static_cast<HICON>(LoadImageW(ThisModule(), MAKEINTRESOURCEW(kProgressIconResourceId), IMAGE_ICON, small,
                                        GetSystemMetrics(SM_CYSMICON), 0));
  if (icon_) {
    SendMessageW(Hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(Hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  }
  SizeAndCenter();
  CreateChildren();
  image_ = LoadPngResourceBitmap(ThisModule(), imageResourceId_, kProductImageSize);
  if (image_) SendMessageW(imageStatic_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image_));
  return TRUE;
}

void COpenAIProgressDialog::SizeAndCenter() {
  RECT window{}, client{};
  GetWindowRect(Hwnd(), &window);
  GetClientRect(Hwnd(), &client);
  const int frame = (window.bottom - window.top) - (client.bottom - client.top);
  const int height = std::max(kProgressDialogHeight, frame + kMinClientHeight);
  SetWindowPos(Hwnd(), nullptr, 0, 0, kProgressDialogWidth, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterOver(Hwnd(), GetWindow(Hwnd(), GW_OWNER));
}

HWND COpenAIProgressDialog::CreateControl(const wchar_t* className, const wchar_t* text, DWORD style,
                                          const RECT& rect, int id) {
  HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, Hwnd(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
  if (control) SendMessageW(control, WM_SETFONT, SendMessageW(Hwnd(), WM_GETFONT, 0, 0), FALSE);
  return control;
}

void COpenAIProgressDialog::CreateChildren() {
  RECT client{};
  GetClientRect(Hwnd(), &client);
  const int r = client.right;
  imageStatic_ = CreateControl(L"STATIC", nullptr, SS_BITMAP, {14, 10, 78, 74}, kProgressImageControlId);
  titleStatic_ = CreateControl(L"STATIC", Wide(kProgressTitle), 0, {88, 12, r - kMargin, 32}, kNoControlId);
  statusStatic_ = CreateControl(L"STATIC", Wide(kProgressInitialStatus), 0, {88, 42, r - kMargin, 62}, kNoControlId);
  bar_.Create(Hwnd(), {14, 72, r - kMargin, 100}, kProgressBarControlId);
  stopButton_ = CreateControl(L"BUTTON", Wide(kProgressStopButton), BS_PUSHBUTTON | WS_TABSTOP,
                              {r - 96, 110, r - kMargin, 136}, kProgressStopControlId);
}

void COpenAIProgressDialog::SetProgress(int position, int total, std::u16string_view stageText) {
  if (!Hwnd()) return;
  const ProgressStep step = ClampProgress(position, total);
  bar_.SetRange(step.total);
  bar_.SetPosition(step.position);
  if (bar_.Hwnd()) UpdateWindow(bar_.Hwnd());
  const std::u16string status = FormatProgressStatus(stageText, step);
  SetWindowTextW(statusStatic_, Wide(status.c_str()));
  UpdateWindow(Hwnd());
}

void COpenAIProgressDialog::RequestStop() {
  if (!Hwnd()) return;
  stopRequested_ = true;
  EnableWindow(stopButton_, FALSE);
  const std::wstring current = StatusText();
  const std::u16string next = StatusAfterStopRequest(std::u16string(current.begin(), current.end()));
  SetWindowTextW(statusStatic_, Wide(next.c_str()));
  UpdateWindow(Hwnd());
}

bool COpenAIProgressDialog::IsStopRequested() { return Hwnd() != nullptr && stopRequested_; }

void COpenAIProgressDialog::Close() {
  if (!Hwnd()) return;
  Destroy();
  Ui().PumpMessages();
}

std::wstring COpenAIProgressDialog::StatusText() const {
  const int length = GetWindowTextLengthW(statusStatic_);
  std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(statusStatic_, text.data(), length + 1)));
  return text;
}

bool COpenAIProgressDialog::DialogProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND:
      // Stop, Esc (IDCANCEL) and the close box only ask the run to stop.
      if ((LOWORD(wParam) == kProgressStopControlId && HIWORD(wParam) == BN_CLICKED) || LOWORD(wParam) == IDCANCEL) {
        RequestStop();
        return true;
      }
      return false;
    case WM_CLOSE:
      RequestStop();
      return true;
    case WM_DESTROY:
      if (icon_) DestroyIcon(icon_);
      icon_ = nullptr;
      return false;
  }
  return false;
}

void COpenAIProgressDialog::OnWindowGone() {
  // The static does not own the bitmap it shows.
  if (image_) DeleteObject(image_);
  image_ = nullptr;
  imageStatic_ = titleStatic_ = statusStatic_ = stopButton_ = nullptr;
}
