// Drives this process's dialogs from a second thread as a user would: finds
// windows by caption, reads controls without blocking on a busy UI thread, types,
// picks and clicks through posted messages, answers message boxes, and saves
// screenshots into the build's artifacts folder.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/window_capture_win32.h"

namespace lumora_test {

inline constexpr int kDriverTimeoutMs = 15000;
inline constexpr int kDriverPollMs = 10;

// Reads a window's text without sending it a message (the owner may be busy).
inline std::wstring TextOf(HWND hwnd) {
  wchar_t text[4096] = {};
  InternalGetWindowText(hwnd, text, 4096);
  return text;
}

// An edit's whole text (asks the owner thread; not while it is blocked).
inline std::wstring EditText(HWND edit) {
  const LRESULT length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Polls `done` until it holds or the driver's time-out passes.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kDriverTimeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(kDriverPollMs);
  }
  return true;
}

struct WindowSearch {
  std::wstring caption;
  std::wstring className;
  HWND exclude = nullptr;
  HWND found = nullptr;
};

inline BOOL CALLBACK MatchTopLevel(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(hwnd)) return TRUE;
  if (TextOf(hwnd) != search->caption) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (!search->className.empty() && search->className != cls) return TRUE;
  if (hwnd == search->exclude) return TRUE;
  search->found = hwnd;
  return FALSE;
}

// A visible top-level window of this process with that caption (and class).
inline HWND FindTopLevel(const std::wstring& caption, const std::wstring& className = L"", HWND exclude = nullptr) {
  WindowSearch search{caption, className, exclude, nullptr};
  EnumWindows(&MatchTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline HWND WaitForWindow(const std::wstring& caption, const std::wstring& className = L"", HWND exclude = nullptr) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindTopLevel(caption, className, exclude)) != nullptr; });
  return found;
}

inline bool WaitForText(HWND control, const std::wstring& text) {
  return WaitUntil([&] { return TextOf(control) == text; });
}

// The texts of a window's static children, joined by line feeds.
inline std::wstring StaticTexts(HWND window) {
  std::wstring texts;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(c, cls, 32);
    if (lstrcmpiW(cls, L"Static") == 0 && !TextOf(c).empty()) texts += TextOf(c) + L"\n";
  }
  return texts;
}

// Waits for a message box with `caption` (a dialog other than `notThis`), returns
// its text and presses `button`.
inline std::wstring AnswerMessageBox(const std::wstring& caption, int button = IDOK, HWND notThis = nullptr) {
  HWND box = WaitForWindow(caption, L"#32770", notThis);
  if (!box) return L"(no message box)";
  const std::wstring text = StaticTexts(box);
  PostMessageW(box, WM_COMMAND, button, 0);
  WaitUntil([&] { return !IsWindow(box); });
  return text;
}

// A click as the button delivers it to its parent.
inline void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// A notify static's click.
inline void ClickStatic(HWND parent, int id) {
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(parent, id)));
}

inline void SetText(HWND control, const std::wstring& text) {
  SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Types characters into the focused control of `control`'s thread as key presses do.
inline void Type(HWND control, const std::wstring& text) {
  for (wchar_t c : text) SendMessageW(control, WM_CHAR, c, 1);
}

// Picks entry `text` of a drop-down list and tells the dialog, as a user's pick does.
inline bool PickListEntry(HWND combo, const std::wstring& text) {
  const LRESULT index =
      SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (index == CB_ERR) return false;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  PostMessageW(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(combo));
  return true;
}

inline std::wstring ComboSelection(HWND combo) {
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return L"(none)";
  wchar_t text[256] = {};
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// A child's rectangle in its parent's client coordinates.
inline RECT ChildRectIn(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

// The focused window of the thread that owns `window`.
inline HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// The window as it is on screen, saved as PNG; false when anything failed.
inline bool SaveScreenshot(HWND hwnd, const wchar_t* name) {
  SetForegroundWindow(hwnd);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Sleep(200);
  return SaveWindowPng(hwnd, ArtifactPath(name));
}

// Presses Cancel (or No) on a visible top-level window of this process.
inline BOOL CALLBACK CancelOwnWindow(HWND hwnd, LPARAM) {
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(hwnd)) {
    PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(hwnd, WM_COMMAND, IDNO, 0);
  }
  return TRUE;
}

// Runs `action` on this thread (it opens modal dialogs) while `driver` works them
// from a second thread. Whatever the driver leaves open is cancelled afterwards,
// so a failed step ends the test instead of hanging it.
inline void DriveWhile(const std::function<void()>& action, const std::function<void()>& driver) {
  std::atomic<bool> actionDone{false};
  std::thread thread([&] {
    driver();
    while (!actionDone) {
      EnumWindows(&CancelOwnWindow, 0);
      Sleep(50);
    }
  });
  action();
  actionDone = true;
  thread.join();
}

}  // namespace lumora_test
