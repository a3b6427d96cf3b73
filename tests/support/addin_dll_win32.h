// Loads the built LumoraHWP.dll the way the host does, from beside the test program.
#pragma once

#include <windows.h>

#include <string>

namespace lumora_test {

// The DLL loaded from the test program's own folder; null when it is not there.
inline HMODULE LoadAddinDllBesideTestProgram() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring dll(path, n);
  dll = dll.substr(0, dll.find_last_of(L"\\/") + 1) + L"LumoraHWP.dll";
  return LoadLibraryW(dll.c_str());
}

}  // namespace lumora_test
