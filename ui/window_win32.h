// A small window layer of our own in place of MFC: a window object that owns its
// HWND and receives its messages through a virtual, and a modeless dialog made
// from a dialog template resource.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The module (DLL or program) that holds this code; its resources are ours.
HMODULE ThisModule();

class CWindow {
 public:
  CWindow() = default;
  virtual ~CWindow();
  CWindow(const CWindow&) = delete;
  CWindow& operator=(const CWindow&) = delete;

  HWND Hwnd() const { return hwnd_; }
  // Destroys the window when there is one.
  void Destroy();

 protected:
  // Registers a class of ours once per process (false when that failed).
  static bool RegisterOwnClass(const wchar_t* className, UINT style, HCURSOR cursor);
  // Creates a child window of a class registered with RegisterOwnClass.
  bool CreateChild(const wchar_t* className, DWORD style, const RECT& rect, HWND parent, int id);
  // Messages of the window; the default handling is DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

class CDialogWindow {
 public:
  CDialogWindow() = default;
  virtual ~CDialogWindow();
  CDialogWindow(const CDialogWindow&) = delete;
  CDialogWindow& operator=(const CDialogWindow&) = delete;

  HWND Hwnd() const { return hwnd_; }
  // Creates the modeless dialog from template `templateId` of ThisModule().
  bool CreateModeless(int templateId, HWND parent);
  // Runs the dialog of template `templateId` modally; returns the code given to
  // EndModal, or -1 when the dialog could not be created.
  INT_PTR DoModal(int templateId, HWND parent);
  // Ends a modal run with `code` (destroys a modeless dialog).
  void EndModal(INT_PTR code);
  void Destroy();

 protected:
  // Called on WM_INITDIALOG; the return value is the dialog's.
  virtual BOOL OnInitDialog() { return TRUE; }
  // Messages of the dialog; return true when handled.
  virtual bool DialogProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Called on WM_NCDESTROY, after which the object has no window.
  virtual void OnWindowGone() {}
  // The brush for a static child (WM_CTLCOLORSTATIC); null for the default look.
  virtual HBRUSH OnCtlColorStatic(HDC /*dc*/, HWND /*control*/) { return nullptr; }

 private:
  static INT_PTR CALLBACK StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
  bool modal_ = false;
};

// Moves `window` so that it is centred over `parent`, or over the work area when
// there is no parent.
void CenterOver(HWND window, HWND parent);

// A child control of `parent` with `font` (none: the parent's font).
HWND CreateChildControl(HWND parent, const wchar_t* className, const wchar_t* text, DWORD style, const RECT& rect,
                        int id, HFONT font = nullptr, DWORD exStyle = 0);
// The window's text as UTF-16.
std::u16string WindowText16(HWND window);
void SetWindowText16(HWND window, std::u16string_view text);
// Moves a child to `rect` (parent client coordinates).
void MoveChild(HWND child, const RECT& rect);
// Makes Ctrl+A in `edit` select its whole text (and scroll it into view).
void InstallSelectAllOnCtrlA(HWND edit);
// Sizes the window to width × height and centres it over `parent` (or the work area).
void SizeAndCenter(HWND window, int width, int height, HWND parent);
// The icon resource at the small-icon size as the window's small and big icon;
// returns it for the caller to destroy with the window.
HICON SetWindowIconResource(HWND window, int iconResourceId);
