// The library's entry points. The host finds the module through the two exports;
// DllMain stands in for an application object, which the module does not need.
#include <windows.h>

#include "addin/user_action_module_win32.h"

extern "C" {

// Returns the single module object; every call returns the same one.
ILumoraHWPModule* QueryUserActionInterface() { return &TheUserActionModule(); }

// The host asks whether a path may be used; the module accepts every path.
int IsAccessiblePath(int, int, int, int) { return 1; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  return TRUE;
}

}  // extern "C"
