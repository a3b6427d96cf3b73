// The animated progress bar of the progress dialog: a filled bar with a highlight
// band and a sheen that sweeps across it on a 33 ms timer, painted double-buffered.
#pragma once

#include "ui/sheen_geometry.h"
#include "ui/window_win32.h"

class CSheenProgressBar : public CWindow {
 public:
  // Creates the bar as a visible child and starts its animation timer.
  bool Create(HWND parent, const RECT& rect, int id);
  // Range (>= 1); the position is clamped into it.
  void SetRange(int range);
  void SetPosition(int position);
  int Range() const { return range_; }
  int Position() const { return position_; }
  int TickCount() const { return tick_; }
  bool SheenVisible() const { return sheen_.visible; }
  int SheenCenterX() const { return sheen_.centerX; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void OnTimerTick();
  void Paint(HDC target);
  void DrawBar(HDC dc, const RECT& client) const;

  int range_ = 1;
  int position_ = 0;
  int tick_ = 0;
  SheenState sheen_;
};
