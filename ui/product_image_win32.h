// The product image of the dialogs: a PNG resource decoded with GDI+ and scaled
// into a bitmap handle.
#pragma once

#include <windows.h>

// Starts GDI+ at the first call of the process; later calls return that result.
bool EnsureGdiplusStarted();
// Shuts GDI+ down if it was started (at module unload, never while images are in use).
void ShutdownGdiplus();
// The PNG resource `resourceId` of `module`, scaled to size × size with bicubic
// interpolation, on a black background; null on any failure. The caller owns it.
HBITMAP LoadPngResourceBitmap(HMODULE module, int resourceId, int size);
