// Loads LumoraHWP.dll as the word processor does and prints the actions it offers:
// index, identifier, image index, and the toolbar strip handed out with its size.
#include <windows.h>

#include <cstdio>
#include <string>

#include "addin/module_win32.h"

namespace {

std::wstring BesideThisProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dir(path, n);
  const size_t slash = dir.find_last_of(L"\\/");
  return (slash == std::wstring::npos ? std::wstring() : dir.substr(0, slash + 1)) + name;
}

std::string Describe(HBITMAP bitmap) {
  if (!bitmap) return "null bitmap";
  BITMAP info{};
  if (!GetObjectW(bitmap, sizeof info, &info)) return "unreadable bitmap";
  char text[96];
  std::snprintf(text, sizeof text, "%s strip %ldx%ld, %u bpp", info.bmWidth == 960 ? "small" : "large",
                info.bmWidth, info.bmHeight, static_cast<unsigned>(info.bmBitsPixel));
  return text;
}

void PrintAction(ILumoraHWPModule* module, int index, const char* id) {
  HBITMAP normal = nullptr;
  HBITMAP grey = nullptr;
  int image = -1;
  if (!module->GetActionImage(id, 0, &normal, &image)) {
    std::printf("%2d  %s  no image (the host uses its own)\n", index, id);
    return;
  }
  module->GetActionImage(id, 0x100, &grey, &image);
  if (!normal) {
    std::printf("%2d  %s  image %3d  no strip\n", index, id, image);
    return;
  }
  std::printf("%2d  %s  image %3d  %s; greyed: %s\n", index, id, image, Describe(normal).c_str(),
              Describe(grey).c_str());
}

}  // namespace

int main() {
  const std::wstring path = BesideThisProgram(L"LumoraHWP.dll");
  HMODULE dll = LoadLibraryW(path.c_str());
  if (!dll) {
    std::fprintf(stderr, "cannot load LumoraHWP.dll (error %lu)\n", GetLastError());
    return 1;
  }
  auto query = reinterpret_cast<QueryUserActionInterfaceFn>(
      reinterpret_cast<void*>(GetProcAddress(dll, "QueryUserActionInterface")));
  ILumoraHWPModule* module = query ? query() : nullptr;
  if (!module) {
    std::fprintf(stderr, "LumoraHWP.dll offers no module\n");
    FreeLibrary(dll);
    return 1;
  }
  std::printf("LumoraHWP.dll actions, as the host enumerates them:\n");
  int count = 0;
  for (int i = 0; const char* id = module->GetActionId(i); ++i, ++count) PrintAction(module, i, id);
  std::printf("%d actions\n", count);
  FreeLibrary(dll);
  return 0;
}
