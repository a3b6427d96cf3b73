#include "ui/prompt_dialog_win32.h"

#include "ui/product_image_win32.h"
#include "ui/progress_dialog_win32.h"
#include "ui/redaction_dialog_win32.h"

namespace {
constexpr int kNoId = -1;
}

COpenAIPromptDialog::COpenAIPromptDialog(std::u16string& promptSuffix) : promptSuffix_(promptSuffix) {}

COpenAIPromptDialog::~COpenAIPromptDialog() { Destroy(); }

INT_PTR COpenAIPromptDialog::DoModal(HWND parent) { return CDialogWindow::DoModal(kPromptDialogTemplateId, parent); }

BOOL COpenAIPromptDialog::OnInitDialog() {
  SetWindowTextW(Hwnd(), L"Translation Prompt");
  icon_ = SetWindowIconResource(Hwnd(), kProgressIconResourceId);
  SizeAndCenter(Hwnd(), kPromptDialogWidth, kPromptDialogHeight, GetWindow(Hwnd(), GW_OWNER));
  CreateControls();
  Layout();
  SetFocus(edit_);
  return FALSE;
}

void COpenAIPromptDialog::CreateControls() {
  const HWND d = Hwnd();
  image_ = LoadPngResourceBitmap(ThisModule(), kProductImageResourceId, kPromptImageSize);
  if (image_) {
    imageStatic_ = CreateChildControl(d, L"STATIC", nullptr, WS_VISIBLE | SS_BITMAP, {10, 10, 58, 58}, kNoId);
    SendMessageW(imageStatic_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image_));
  }
  labelStatic_ = CreateChildControl(d, L"STATIC", L"Set the prompt instructions appended after the direction header.",
                                    WS_VISIBLE, {68, 10, 100, 30}, kNoId);
  edit_ = CreateChildControl(d, L"EDIT", L"",
                             WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL |
                                 ES_WANTRETURN,
                             {10, 84, 100, 100}, kPromptEditId, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  SetWindowText16(edit_, promptSuffix_);
  InstallSelectAllOnCtrlA(edit_);
  const DWORD button = WS_VISIBLE | WS_TABSTOP;
  redactButton_ = CreateChildControl(d, L"BUTTON", L"Redact...", button | BS_PUSHBUTTON, {0, 0, 1, 1}, kPromptRedactId);
  okButton_ = CreateChildControl(d, L"BUTTON", L"OK", button | BS_DEFPUSHBUTTON, {0, 0, 1, 1}, IDOK);
  cancelButton_ = CreateChildControl(d, L"BUTTON", L"Cancel", button | BS_PUSHBUTTON, {0, 0, 1, 1}, IDCANCEL);
}

// The controls follow the right and bottom edges when the window is resized.
void COpenAIPromptDialog::Layout() {
  RECT client{};
  GetClientRect(Hwnd(), &client);
  const int r = client.right, b = client.bottom;
  MoveChild(labelStatic_, {68, 10, r - 10, 30});
  MoveChild(edit_, {10, 84, r - 10, b - 56});
  MoveChild(redactButton_, {r - 276, b - 40, r - 188, b - 15});
  MoveChild(okButton_, {r - 180, b - 40, r - 100, b - 15});
  MoveChild(cancelButton_, {r - 90, b - 40, r - 10, b - 15});
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

bool COpenAIPromptDialog::DialogProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_SIZE:
      if (edit_) Layout();
      return true;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // Exactly as typed: line breaks stay "\r\n" pairs, nothing is trimmed.
          promptSuffix_ = WindowText16(edit_);
          EndModal(IDOK);
          return true;
        case IDCANCEL:
          EndModal(IDCANCEL);
          return true;
        case kPromptRedactId:
          if (HIWORD(wParam) == BN_CLICKED) OpenRedactionRulesDialog(Hwnd());
          return true;
      }
      return false;
    case WM_DESTROY:
      if (icon_) DestroyIcon(icon_);
      icon_ = nullptr;
      return false;
  }
  return false;
}

void COpenAIPromptDialog::OnWindowGone() {
  if (image_) DeleteObject(image_);
  image_ = nullptr;
  imageStatic_ = labelStatic_ = edit_ = redactButton_ = okButton_ = cancelButton_ = nullptr;
}
