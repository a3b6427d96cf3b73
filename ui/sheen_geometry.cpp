#include "ui/sheen_geometry.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr int kMinSheenWidth = 24;
constexpr int kMinBandHeight = 2;
}  // namespace

int SheenWidth(int clientWidth) { return std::max(clientWidth / 10, kMinSheenWidth); }

SheenState SheenAtTick(int tick, int clientLeft, int clientWidth, SheenState previous) {
  const int phase = ((tick % kSheenCycleTicks) + kSheenCycleTicks) % kSheenCycleTicks;
  SheenState sheen = previous;
  sheen.visible = phase < kSheenVisibleTicks;
  if (sheen.visible) {
    const int width = SheenWidth(clientWidth);
    sheen.centerX = clientLeft + (clientWidth + width) * phase / (kSheenVisibleTicks - 1) - width / 2;
  }
  return sheen;
}

int FilledWidth(int clientWidth, int position, int range) {
  // 64-bit product: a long run's position times a wide bar must not overflow.
  const int64_t filled = static_cast<int64_t>(clientWidth) * position / std::max(range, 1);
  return static_cast<int>(std::clamp<int64_t>(filled, 0, clientWidth));
}

int HighlightBandHeight(int clientHeight) { return std::max(clientHeight / 3, kMinBandHeight); }

HorizontalSpan SheenOverFill(SheenState sheen, int clientLeft, int clientWidth, int filledWidth) {
  if (!sheen.visible || filledWidth <= 0) return {};
  const int half = SheenWidth(clientWidth) / 2;
  HorizontalSpan span{std::max(sheen.centerX - half, clientLeft),
                      std::min(sheen.centerX + half, clientLeft + filledWidth)};
  if (span.Empty()) return {};
  return span;
}
