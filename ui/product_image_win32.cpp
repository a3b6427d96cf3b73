#include "ui/product_image_win32.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstring>
#include <mutex>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

constexpr wchar_t kPngResourceType[] = L"PNG";
constexpr ARGB kOpaqueBlack = 0xFF000000;

std::once_flag g_startOnce;
bool g_started = false;
ULONG_PTR g_token = 0;

// A stream over a movable global copy of the resource bytes (the stream frees it).
IStream* StreamOverResource(HMODULE module, int resourceId) {
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(resourceId), kPngResourceType);
  if (!info) return nullptr;
  const DWORD size = SizeofResource(module, info);
  HGLOBAL loaded = LoadResource(module, info);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  void* target = GlobalLock(copy);
  if (!target) {
    GlobalFree(copy);
    return nullptr;
  }
  std::memcpy(target, bytes, size);
  GlobalUnlock(copy);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
    GlobalFree(copy);
    return nullptr;
  }
  return stream;
}

// Draws `source` into a new size × size premultiplied bitmap.
HBITMAP ScaleToBitmap(GpBitmap* source, int size) {
  GpBitmap* scaled = nullptr;
  if (GdipCreateBitmapFromScan0(size, size, 0, PixelFormat32bppPARGB, nullptr, &scaled) != Ok) return nullptr;
  HBITMAP result = nullptr;
  GpGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(scaled, &graphics) == Ok) {
    GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic);
    const bool drawn = GdipDrawImageRectI(graphics, source, 0, 0, size, size) == Ok;
    GdipDeleteGraphics(graphics);
    if (drawn && GdipCreateHBITMAPFromBitmap(scaled, &result, kOpaqueBlack) != Ok) result = nullptr;
  }
  GdipDisposeImage(scaled);
  return result;
}

}  // namespace

bool EnsureGdiplusStarted() {
  std::call_once(g_startOnce, [] {
    GdiplusStartupInput input{};
    input.GdiplusVersion = 1;
    g_started = GdiplusStartup(&g_token, &input, nullptr) == Ok;
  });
  return g_started;
}

void ShutdownGdiplus() {
  if (!g_started) return;
  GdiplusShutdown(g_token);
  g_started = false;
}

HBITMAP LoadPngResourceBitmap(HMODULE module, int resourceId, int size) {
  if (!EnsureGdiplusStarted()) return nullptr;
  IStream* stream = StreamOverResource(module, resourceId);
  if (!stream) return nullptr;
  GpBitmap* decoded = nullptr;
  HBITMAP result = nullptr;
  if (GdipCreateBitmapFromStream(stream, &decoded) == Ok && decoded) {
    result = ScaleToBitmap(decoded, size);
    GdipDisposeImage(decoded);
  }
  stream->Release();
  return result;
}
