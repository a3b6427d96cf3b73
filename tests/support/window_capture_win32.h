// Window captions and screenshots for the Wine tests: a PNG of a window as it is
// on screen, saved into the build's artifacts folder.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <filesystem>
#include <string>

namespace lumora_test {

inline std::wstring WindowText(HWND hwnd) {
  wchar_t text[1024] = {};
  GetWindowTextW(hwnd, text, 1024);
  return text;
}

// The Linux build folder's artifacts directory as Wine's Z: drive sees it.
inline std::wstring ArtifactPath(const wchar_t* name) {
  std::wstring dir = L"Z:" + std::filesystem::path(LUMORA_BINARY_DIR).wstring() + L"\\artifacts";
  for (auto& c : dir)
    if (c == L'/') c = L'\\';
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir + L"\\" + name;
}

// The window as it is on screen, saved as PNG at `path`; false when anything failed.
inline bool SaveWindowPng(HWND hwnd, const std::wstring& path) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, shot);
  const bool copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  bool saved = false;
  if (copied) {
    using namespace Gdiplus::DllExports;
    static const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
      Gdiplus::GpBitmap* image = nullptr;
      if (GdipCreateBitmapFromHBITMAP(shot, nullptr, &image) == Gdiplus::Ok) {
        saved = GdipSaveImageToFile(image, path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
        GdipDisposeImage(image);
      }
      Gdiplus::GdiplusShutdown(token);
    }
  }
  DeleteObject(shot);
  return saved;
}

}  // namespace lumora_test
