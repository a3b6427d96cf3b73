// A small window layer of our own in place of MFC: a window object that owns its
// HWND and receives its messages through a virtual, and a modeless dialog made
// from a dialog template resource.
#pragma once

#include <windows.h>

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
  void Destroy();

 protected:
  // Called on WM_INITDIALOG; the return value is the dialog's.
  virtual BOOL OnInitDialog() { return TRUE; }
  // Messages of the dialog; return true when handled.
  virtual bool DialogProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Called on WM_NCDESTROY, after which the object has no window.
  virtual void OnWindowGone() {}

 private:
  static INT_PTR CALLBACK StaticDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND hwnd_ = nullptr;
};

// Moves `window` so that it is centred over `parent`, or over the work area when
// there is no parent.
void CenterOver(HWND window, HWND parent);
