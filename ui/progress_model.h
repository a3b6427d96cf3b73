// The platform-neutral rules of the progress dialog: clamping a step, the status
// line and the stopping text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char16_t kProgressCaption[] = u"Lumora Translation Progress";
inline constexpr char16_t kProgressTitle[] = u"Lumora Translator";
inline constexpr char16_t kProgressInitialStatus[] = u"Preparing...";
inline constexpr char16_t kProgressStopButton[] = u"Stop";
inline constexpr char16_t kProgressStoppingText[] = u"Stopping after current step...";
inline constexpr char16_t kProgressStoppingMarker[] = u"Stopping";

struct ProgressStep {
  int position = 0;
  int total = 1;
  bool operator==(const ProgressStep&) const = default;
};

// total' = max(total, 1); position' = min(max(position, 0), total').
ProgressStep ClampProgress(int position, int total);
// "stage  (position/total)", two spaces before the parenthesis.
std::u16string FormatProgressStatus(std::u16string_view stageText, ProgressStep step);
// The status after a stop request: unchanged when it already mentions "Stopping",
// else "Stopping after current step...".
std::u16string StatusAfterStopRequest(std::u16string_view currentStatus);
