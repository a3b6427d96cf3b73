#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/product_image_win32.h"
#include "ui/progress_dialog_win32.h"
#include "ui/ui.h"

namespace {

std::wstring WindowText(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void ExpectRect(const RECT& actual, const RECT& expected, const char* what) {
  EXPECT_EQ(actual.left, expected.left) << what;
  EXPECT_EQ(actual.top, expected.top) << what;
  EXPECT_EQ(actual.right, expected.right) << what;
  EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

HWND Status(HWND dialog) {
  HWND title = FindWindowExW(dialog, nullptr, L"Static", L"Lumora Translator");
  HWND image = GetDlgItem(dialog, kProgressImageControlId);
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(c, cls, 32);
    if (_wcsicmp(cls, L"Static") == 0 && c != title && c != image) return c;
  }
  return nullptr;
}

std::wstring StatusText(HWND dialog) { return WindowText(Status(dialog)); }

// The Linux build folder as Wine's Z: drive sees it.
std::wstring ArtifactPath(const wchar_t* name) {
  std::wstring dir = L"Z:" + std::filesystem::path(LUMORA_BINARY_DIR).wstring() + L"\\artifacts";
  for (auto& c : dir) if (c == L'/') c = L'\\';
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir + L"\\" + name;
}

bool SaveAsPng(HBITMAP bitmap, const std::wstring& path) {
  using namespace Gdiplus::DllExports;
  static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  if (!EnsureGdiplusStarted()) return false;
  Gdiplus::GpBitmap* image = nullptr;
  if (GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) != Gdiplus::Ok) return false;
  const bool saved = GdipSaveImageToFile(image, path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
  GdipDisposeImage(image);
  return saved;
}

// The bar painted through WM_PRINTCLIENT into a memory bitmap; returns a pixel reader.
struct PaintedBar {
  explicit PaintedBar(HWND bar) {
    GetClientRect(bar, &client);
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bitmap);
    SendMessageW(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  }
  ~PaintedBar() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  RECT client{};
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

TEST(ProgressDialogWin, LaysOutTheWindowAsDrawn) {
  COpenAIProgressDialog dialog;
  ASSERT_TRUE(dialog.CreateAndShow(nullptr));
  HWND hwnd = static_cast<HWND>(dialog.Handle());
  ASSERT_TRUE(IsWindowVisible(hwnd));
  RECT window{}, client{};
  GetWindowRect(hwnd, &window);
  GetClientRect(hwnd, &client);
  EXPECT_EQ(window.right - window.left, 560);
  EXPECT_GE(window.bottom - window.top, 150);
  EXPECT_GE(client.bottom, 146) << "the Stop button must be fully visible";
  EXPECT_EQ(WindowText(hwnd), L"Lumora Translation Progress");
  const int r = client.right;

  struct Child {
    HWND hwnd;
    RECT rect;
    const wchar_t* text;
    const char* what;
  };
  const Child children[] = {
      {GetDlgItem(hwnd, 2003), {14, 10, 78, 74}, L"", "image"},
      {FindWindowExW(hwnd, nullptr, L"Static", L"Lumora Translator"), {88, 12, r - 14, 32}, L"Lumora Translator", "title"},
      {Status(hwnd), {88, 42, r - 14, 62}, L"Preparing...", "status"},
      {GetDlgItem(hwnd, 2001), {14, 72, r - 14, 100}, L"", "bar"},
      {GetDlgItem(hwnd, 2002), {r - 96, 110, r - 14, 136}, L"Stop", "stop"},
  };
  for (const Child& c : children) {
    ASSERT_NE(c.hwnd, nullptr) << c.what;
    ExpectRect(ChildRect(hwnd, c.hwnd), c.rect, c.what);
    EXPECT_EQ(WindowText(c.hwnd), c.text) << c.what;
    EXPECT_TRUE(IsWindowVisible(c.hwnd)) << c.what;
  }
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hwnd, 2002)));
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0), 0);
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);

  auto image = reinterpret_cast<HBITMAP>(SendMessageW(GetDlgItem(hwnd, 2003), STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(image, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectW(image, sizeof(info), &info), 0);
  EXPECT_EQ(info.bmWidth, 64);
  EXPECT_EQ(info.bmHeight, 64);
  EXPECT_EQ(dialog.Bar().Range(), 1);
  EXPECT_EQ(dialog.Bar().Position(), 0);
  dialog.Close();
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST(ProgressDialogWin, SetProgressClampsAndShowsTheStep) {
  COpenAIProgressDialog dialog;
  dialog.SetProgress(3, 4, u"before the window");  // nothing to show yet
  ASSERT_TRUE(dialog.CreateAndShow(nullptr));
  HWND hwnd = static_cast<HWND>(dialog.Handle());
  struct Case {
    int position, total, range, shown;
    const wchar_t* status;
  };
  const Case cases[] = {
      {5, 0, 1, 1, L"Collecting  (1/1)"},
      {-3, 9, 9, 0, L"Collecting  (0/9)"},
      {4, 9, 9, 4, L"Collecting  (4/9)"},
      {30, 9, 9, 9, L"Collecting  (9/9)"},
  };
  for (const Case& c : cases) {
    dialog.SetProgress(c.position, c.total, u"Collecting");
    EXPECT_EQ(dialog.Bar().Range(), c.range) << c.position;
    EXPECT_EQ(dialog.Bar().Position(), c.shown) << c.position;
    EXPECT_EQ(StatusText(hwnd), c.status);
  }
  dialog.Close();
  dialog.SetProgress(1, 2, u"after the window");
  EXPECT_EQ(dialog.Handle(), nullptr);
}

TEST(ProgressDialogWin, StopButtonAndCloseBoxOnlyRequestAStop) {
  struct Case {
    const char* how;
    UINT message;
    WPARAM wParam;
  };
  const Case cases[] = {
      {"stop button", WM_COMMAND, MAKEWPARAM(2002, BN_CLICKED)},
      {"close box", WM_SYSCOMMAND, SC_CLOSE},
      {"close request", WM_CLOSE, 0},
      {"escape", WM_COMMAND, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    COpenAIProgressDialog dialog;
    ASSERT_TRUE(dialog.CreateAndShow(nullptr));
    HWND hwnd = static_cast<HWND>(dialog.Handle());
    dialog.SetProgress(2, 7, u"Processing batches");
    EXPECT_FALSE(dialog.IsStopRequested());
    SendMessageW(hwnd, c.message, c.wParam, 0);
    Ui().PumpMessages();
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(dialog.IsStopRequested());
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, 2002)));
    EXPECT_EQ(StatusText(hwnd), L"Stopping after current step...");
    // Pressing again changes nothing.
    dialog.RequestStop();
    EXPECT_EQ(StatusText(hwnd), L"Stopping after current step...");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hwnd, 2002)));
    dialog.Close();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(dialog.IsStopRequested());
  }
}

TEST(ProgressDialogWin, TimerMovesTheSheenAndPaintingFollowsTheGeometry) {
  COpenAIProgressDialog dialog;
  ASSERT_TRUE(dialog.CreateAndShow(nullptr));
  HWND bar = GetDlgItem(static_cast<HWND>(dialog.Handle()), 2001);
  EXPECT_TRUE(KillTimer(bar, kSheenTimerId)) << "the bar starts its sheen timer";  // then drive it by hand
  const int before = dialog.Bar().TickCount();
  SendMessageW(bar, WM_TIMER, 7, 0);
  EXPECT_EQ(dialog.Bar().TickCount(), before);
  RECT client{};
  GetClientRect(bar, &client);
  const int width = client.right;
  // Bring the tick counter to the start of a cycle, then to phase 21.
  while (dialog.Bar().TickCount() % kSheenCycleTicks != kSheenCycleTicks - 1) SendMessageW(bar, WM_TIMER, kSheenTimerId, 0);
  for (int i = 0; i < 22; ++i) SendMessageW(bar, WM_TIMER, kSheenTimerId, 0);
  ASSERT_TRUE(dialog.Bar().SheenVisible());
  const int sheen = SheenWidth(width);
  EXPECT_EQ(dialog.Bar().SheenCenterX(), (width + sheen) * 21 / 43 - sheen / 2);

  dialog.SetProgress(3, 4, u"Applying");
  const PaintedBar painted(bar);
  const int filled = FilledWidth(width, 3, 4);
  const int band = HighlightBandHeight(client.bottom);
  const int centre = dialog.Bar().SheenCenterX();
  struct Probe {
    int x, y;
    COLORREF colour;
    const char* what;
  };
  const Probe probes[] = {
      {0, 10, RGB(152, 162, 178), "border left"},
      {width / 2, client.bottom - 1, RGB(152, 162, 178), "border bottom"},
      {centre, client.bottom - 3, RGB(195, 224, 250), "sheen"},
      {centre, 2, RGB(195, 224, 250), "sheen over the band"},
      {filled - 3, band + 2, RGB(39, 127, 218), "filled"},
      {filled - 3, band - 1, RGB(98, 169, 236), "highlight band"},
      {filled + 3, 10, RGB(232, 236, 243), "background"},
  };
  for (const Probe& p : probes) EXPECT_EQ(painted.At(p.x, p.y), p.colour) << p.what << " at " << p.x;

  for (int i = 0; i < kSheenVisibleTicks - 21; ++i) SendMessageW(bar, WM_TIMER, kSheenTimerId, 0);
  EXPECT_FALSE(dialog.Bar().SheenVisible());
  dialog.Close();
}

TEST(ProgressDialogWin, WorksWithoutTheImage) {
  COpenAIProgressDialog dialog(1);  // no such PNG resource
  ASSERT_TRUE(dialog.CreateAndShow(nullptr));
  HWND hwnd = static_cast<HWND>(dialog.Handle());
  EXPECT_EQ(SendMessageW(GetDlgItem(hwnd, 2003), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
  dialog.SetProgress(1, 2, u"Collecting");
  EXPECT_EQ(StatusText(hwnd), L"Collecting  (1/2)");
  dialog.Close();
}

TEST(ProgressDialogWin, MidRunScreenshot) {
  COpenAIProgressDialog dialog;
  ASSERT_TRUE(dialog.CreateAndShow(nullptr));
  HWND hwnd = static_cast<HWND>(dialog.Handle());
  HWND bar = GetDlgItem(hwnd, 2001);
  KillTimer(bar, kSheenTimerId);
  for (int i = 0; i < 12; ++i) SendMessageW(bar, WM_TIMER, kSheenTimerId, 0);
  dialog.SetProgress(5, 11, u"Processing batches (done 2/5, in-flight 3, pending 0)");
  SetForegroundWindow(hwnd);
  Ui().PumpMessagesFor(300);

  RECT window{};
  GetWindowRect(hwnd, &window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, shot);
  ASSERT_TRUE(BitBlt(memory, 0, 0, width, height, screen, window.left, window.top, SRCCOPY));
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  const std::wstring path = ArtifactPath(L"progress_dialog.png");
  EXPECT_TRUE(SaveAsPng(shot, path));
  DeleteObject(shot);
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes));
  EXPECT_GT(attributes.nFileSizeLow, 1000u);
  dialog.Close();
}

TEST(Win32Ui, PumpLeavesTheQuitRequestForTheHost) {
  PostQuitMessage(7);
  EXPECT_TRUE(Ui().PumpMessages());
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_FALSE(Ui().PumpMessages());
}

TEST(Win32Ui, ClipboardRoundTrip) {
  const std::u16string texts[] = {u"셀 A\t셀 B\r\n", u""};
  for (const std::u16string& text : texts) {
    ASSERT_TRUE(Ui().SetClipboardText(text));
    EXPECT_EQ(Ui().ClipboardText(), text);
  }
}

}  // namespace
