// Geometry of the sheen progress bar: how far it is filled, its highlight band,
// and where the moving sheen is at a given animation tick.
#pragma once

inline constexpr int kSheenTimerId = 101;
inline constexpr unsigned kSheenTimerPeriodMs = 33;
inline constexpr int kSheenCycleTicks = 210;
inline constexpr int kSheenVisibleTicks = 44;

struct SheenState {
  bool visible = false;
  int centerX = 0;
  bool operator==(const SheenState&) const = default;
};

// Width of the moving sheen: a tenth of the bar, at least 24 pixels.
int SheenWidth(int clientWidth);
// The sheen after the tick counter reached `tick`; `previous` holds the centre
// kept while the sheen is hidden.
SheenState SheenAtTick(int tick, int clientLeft, int clientWidth, SheenState previous);
// Width of the filled part: W × position / max(range, 1).
int FilledWidth(int clientWidth, int position, int range);
// Height of the highlight band at the top of the filled part.
int HighlightBandHeight(int clientHeight);

struct HorizontalSpan {
  int left = 0;
  int right = 0;  // exclusive
  bool Empty() const { return right <= left; }
  bool operator==(const HorizontalSpan&) const = default;
};
// The sheen's part that lies over the filled part (empty when none).
HorizontalSpan SheenOverFill(SheenState sheen, int clientLeft, int clientWidth, int filledWidth);
