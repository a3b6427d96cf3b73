#include "ui/progress_model.h"

#include <algorithm>

#include "common/text.h"

namespace {
constexpr char16_t kStatusFormat[] = u"%s  (%d/%d)";
}  // namespace

ProgressStep ClampProgress(int position, int total) {
  ProgressStep step;
  step.total = std::max(total, 1);
  step.position = std::min(std::max(position, 0), step.total);
  return step;
}

std::u16string FormatProgressStatus(std::u16string_view stageText, ProgressStep step) {
  const std::u16string stage(stageText);
  return Format16(kStatusFormat, stage.c_str(), step.position, step.total);
}

std::u16string StatusAfterStopRequest(std::u16string_view currentStatus) {
  if (currentStatus.find(kProgressStoppingMarker) != std::u16string_view::npos) return std::u16string(currentStatus);
  return kProgressStoppingText;
}
