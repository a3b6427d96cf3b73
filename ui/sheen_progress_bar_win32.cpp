#include "ui/sheen_progress_bar_win32.h"

#include <algorithm>
#include <climits>

namespace {

constexpr wchar_t kClassName[] = L"LumoraSheenProgressBar";
constexpr COLORREF kBackground = RGB(232, 236, 243);
constexpr COLORREF kFilled = RGB(39, 127, 218);
constexpr COLORREF kHighlight = RGB(98, 169, 236);
constexpr COLORREF kSheen = RGB(195, 224, 250);
constexpr COLORREF kBorder = RGB(152, 162, 178);

void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

// A one-pixel frame in one colour for both the light and the dark edges.
void Draw3dRect(HDC dc, const RECT& r, COLORREF colour) {
  Fill(dc, {r.left, r.top, r.right, r.top + 1}, colour);
  Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
  Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
  Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
}

}  // namespace

bool CSheenProgressBar::Create(HWND parent, const RECT& rect, int id) {
  if (!RegisterOwnClass(kClassName, CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW))) return false;
  if (!CreateChild(kClassName, WS_VISIBLE, rect, parent, id)) return false;
  range_ = 1;
  position_ = 0;
  SetTimer(Hwnd(), kSheenTimerId, kSheenTimerPeriodMs, nullptr);
  return true;
}

void CSheenProgressBar::SetRange(int range) {
  range_ = std::max(range, 1);
  position_ = std::min(std::max(position_, 0), range_);
}

void CSheenProgressBar::SetPosition(int position) {
  position_ = std::min(std::max(position, 0), range_);
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

LRESULT CSheenProgressBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam != kSheenTimerId) break;
      OnTimerTick();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the paint covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Hwnd(), &ps);
      Paint(dc);
      EndPaint(Hwnd(), &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      Paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_DESTROY:
      KillTimer(Hwnd(), kSheenTimerId);
      break;
  }
  return CWindow::WindowProc(message, wParam, lParam);
}

void CSheenProgressBar::OnTimerTick() {
  tick_ = tick_ == INT_MAX ? 0 : tick_ + 1;
  RECT client{};
  GetClientRect(Hwnd(), &client);
  sheen_ = SheenAtTick(tick_, client.left, client.right - client.left, sheen_);
  InvalidateRect(Hwnd(), nullptr, FALSE);
}

void CSheenProgressBar::Paint(HDC target) {
  RECT client{};
  GetClientRect(Hwnd(), &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  HDC memory = CreateCompatibleDC(target);
  HBITMAP buffer = CreateCompatibleBitmap(target, width, height);
  if (!memory || !buffer) {
    if (buffer) DeleteObject(buffer);
    if (memory) DeleteDC(memory);
    DrawBar(target, client);  // no buffer: draw directly rather than not at all
    return;
  }
  HGDIOBJ old = SelectObject(memory, buffer);
  DrawBar(memory, client);
  BitBlt(target, client.left, client.top, width, height, memory, client.left, client.top, SRCCOPY);
  SelectObject(memory, old);
  DeleteObject(buffer);
  DeleteDC(memory);
}

void CSheenProgressBar::DrawBar(HDC dc, const RECT& client) const {
  const int width = client.right - client.left;
  Fill(dc, client, kBackground);
  const int filled = FilledWidth(width, position_, range_);
  if (filled > 0) {
    const RECT fill{client.left, client.top, client.left + filled, client.bottom};
    Fill(dc, fill, kFilled);
    const int band = HighlightBandHeight(client.bottom - client.top);
    Fill(dc, {fill.left, fill.top, fill.right, std::min(fill.top + band, fill.bottom)}, kHighlight);
    const HorizontalSpan sheen = SheenOverFill(sheen_, client.left, width, filled);
    if (!sheen.Empty()) Fill(dc, {sheen.left, client.top, sheen.right, client.bottom}, kSheen);
  }
  Draw3dRect(dc, client, kBorder);
}
