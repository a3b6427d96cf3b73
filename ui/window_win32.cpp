#include "ui/window_win32.h"

HMODULE ThisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

CWindow::~CWindow() { Destroy(); }

void CWindow::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool CWindow::RegisterOwnClass(const wchar_t* className, UINT style, HCURSOR cursor) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(ThisModule(), className, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = &CWindow::StaticWindowProc;
  wc.hInstance = ThisModule();
  wc.hCursor = cursor;
  wc.lpszClassName = className;
  return RegisterClassExW(&wc) != 0;
}

bool CWindow::CreateChild(const wchar_t* className, DWORD style, const RECT& rect, HWND parent, int id) {
  HWND hwnd = CreateWindowExW(0, className, L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ThisModule(), this);
  return hwnd != nullptr && hwnd == hwnd_;
}

LRESULT CWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK CWindow::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<CWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  const LRESULT result = self->WindowProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

CDialogWindow::~CDialogWindow() { Destroy(); }

bool CDialogWindow::CreateModeless(int templateId, HWND parent) {
  if (hwnd_) return true;
  CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(templateId), parent, &CDialogWindow::StaticDialogProc,
                     reinterpret_cast<LPARAM>(this));
  return hwnd_ != nullptr;
}

void CDialogWindow::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

INT_PTR CALLBACK CDialogWindow::StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CDialogWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<CDialogWindow*>(lParam);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    return self->OnInitDialog();
  }
  if (!self) return FALSE;
  const bool handled = self->DialogProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    self->hwnd_ = nullptr;
    self->OnWindowGone();
  }
  return handled ? TRUE : FALSE;
}

void CenterOver(HWND window, HWND parent) {
  RECT area{};
  if (!parent || !GetWindowRect(parent, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT self{};
  GetWindowRect(window, &self);
  const int width = self.right - self.left;
  const int height = self.bottom - self.top;
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
