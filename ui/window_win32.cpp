/*
 * Binds Win32 windows and dialogs to C++ objects so each HWND's messages reach a virtual method on
 * its object. StaticWindowProc and StaticDialogProc store the object pointer in the window's user
 * data on WM_NCCREATE or WM_INITDIALOG, forward later messages, and clear both that pointer and
 * hwnd_ on WM_NCDESTROY. As a result, hwnd_ is non-null only while the window exists. Classes,
 * templates and icons come from ThisModule. The free helpers create, place, size and retitle
 * controls, and subclass edits for Ctrl+A.
 */
#include "ui/window_win32.h"

// Looks the module up by the address of this very function, so inside a DLL it yields the DLL
// rather than the host program. The unchanged-refcount flag means nothing has to be freed
// afterwards. Returns null if the lookup fails.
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
  // An already registered class counts as success, so callers can register on every creation; the
  // existing class keeps the style and cursor it was first given.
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
  // Passing this as the create parameter lets StaticWindowProc bind the object during WM_NCCREATE,
  // before CreateWindowExW returns.
  HWND hwnd = CreateWindowExW(0, className, L"", style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ThisModule(), this);
  // True only when that binding happened, that is, when the class routes its messages through
  // StaticWindowProc.
  return hwnd != nullptr && hwnd == hwnd_;
}

LRESULT CWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK CWindow::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages sent before WM_NCCREATE find zero user data and fall through to DefWindowProcW.
  auto* self = reinterpret_cast<CWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    self = static_cast<CWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  const LRESULT result = self->WindowProc(message, wParam, lParam);
  // Clearing after WindowProc lets the override still use hwnd_ while handling its final message.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
  }
  return result;
}

CDialogWindow::~CDialogWindow() { Destroy(); }

bool CDialogWindow::CreateModeless(int templateId, HWND parent) {
  if (hwnd_) return true;
  // hwnd_ is set inside StaticDialogProc on WM_INITDIALOG, so checking it afterwards shows whether
  // the dialog got that far.
  CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(templateId), parent, &CDialogWindow::StaticDialogProc,
                     reinterpret_cast<LPARAM>(this));
  return hwnd_ != nullptr;
}

INT_PTR CDialogWindow::DoModal(int templateId, HWND parent) {
  // A dialog already open refuses a modal run with -1, the same value as a creation failure.
  if (hwnd_) return -1;
  // Set before the run so that an EndModal call made from a handler inside DialogBoxParamW chooses
  // EndDialog.
  modal_ = true;
  const INT_PTR result = DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(templateId), parent,
                                         &CDialogWindow::StaticDialogProc, reinterpret_cast<LPARAM>(this));
  modal_ = false;
  return result;
}

void CDialogWindow::EndModal(INT_PTR code) {
  if (!hwnd_) return;
  // A modeless dialog is destroyed instead, and `code` is not kept.
  if (modal_)
    EndDialog(hwnd_, code);
  else
    DestroyWindow(hwnd_);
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
    // The returned value decides focus: TRUE lets the system focus the first tabbable control.
    return self->OnInitDialog();
  }
  if (!self) return FALSE;
  // For this message the dialog procedure must return the brush itself rather than TRUE, so it is
  // handled apart from DialogProc.
  if (message == WM_CTLCOLORSTATIC) {
    if (HBRUSH brush = self->OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)))
      return reinterpret_cast<INT_PTR>(brush);
    return FALSE;
  }
  const bool handled = self->DialogProc(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    self->hwnd_ = nullptr;
    // Runs after hwnd_ is cleared, so the override may reset or delete the object.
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
  // For example, an area spanning 0 to 1920 and a width of 400 give x = (1920 - 400) / 2 = 760. A
  // window wider than the area gets a negative offset and overhangs both sides equally.
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CreateChildControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect,
                        int id, HFONT font, DWORD exStyle) {
  HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ThisModule(), nullptr);
  if (!control) return nullptr;
  // If the parent has no font set, WM_GETFONT gives null and the control keeps the system font.
  // FALSE skips an immediate redraw.
  const WPARAM f = font ? reinterpret_cast<WPARAM>(font) : static_cast<WPARAM>(SendMessageW(parent, WM_GETFONT, 0, 0));
  SendMessageW(control, WM_SETFONT, f, FALSE);
  return control;
}

std::u16string WindowText16(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // The buffer has room for the terminator; it is then cut to the count GetWindowTextW actually
  // copied, which can be shorter than the reported length.
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return std::u16string(text.begin(), text.end());
}

void SetWindowText16(HWND window, std::u16string_view text) {
  // wchar_t is UTF-16 on Windows, so copying unit by unit keeps the text unchanged, and the
  // wstring supplies the terminator that the view lacks.
  const std::wstring wide(text.begin(), text.end());
  SetWindowTextW(window, wide.c_str());
}

void MoveChild(HWND child, const RECT& rect) {
  if (child)
    SetWindowPos(child, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// Each subclassed edit keeps its own previous window procedure under this property.
constexpr wchar_t kOriginalProcProperty[] = L"LumoraSelectAllProc";

LRESULT CALLBACK SelectAllEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(GetPropW(edit, kOriginalProcProperty));
  const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // WM_KEYDOWN carries virtual-key codes, and for letters these are the uppercase characters.
  if (message == WM_KEYDOWN && ctrl && (wParam == 'A' || wParam == 'a')) {
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    return 0;
  }
  // The Ctrl+A character that follows the key press would only beep.
  if (message == WM_CHAR && wParam == 1) return 0;
  // Restores the previous procedure and drops the property, but still passes WM_NCDESTROY on so
  // that procedure can clean up.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    RemovePropW(edit, kOriginalProcProperty);
  }
  return CallWindowProcW(original, edit, message, wParam, lParam);
}

}  // namespace

void InstallSelectAllOnCtrlA(HWND edit) {
  // An existing property means the edit is already subclassed; a second install would record
  // SelectAllEditProc as the original and loop forever.
  if (!edit || GetPropW(edit, kOriginalProcProperty)) return;
  const LONG_PTR original = GetWindowLongPtrW(edit, GWLP_WNDPROC);
  // The property is stored before the swap so that the first message reaching SelectAllEditProc
  // already finds it.
  SetPropW(edit, kOriginalProcProperty, reinterpret_cast<HANDLE>(original));
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelectAllEditProc));
}

void SizeAndCenter(HWND window, int width, int height, HWND parent) {
  // The size is set first because CenterOver works from the window's current rectangle.
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterOver(window, parent);
}

HICON SetWindowIconResource(HWND window, int iconResourceId) {
  // One small-size image serves as both icons; loaded without LR_SHARED, it stays owned by the
  // caller.
  auto icon = static_cast<HICON>(LoadImageW(ThisModule(), MAKEINTRESOURCEW(iconResourceId), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  if (icon) {
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
  return icon;
}
