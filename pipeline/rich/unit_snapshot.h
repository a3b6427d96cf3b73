// Which unit snapshots the rich pipeline accepts, how the snapshot loop counts
// them, and the message that ends a run whose unit could not be snapshotted.
// The loop itself is TakeUnitSnapshots (rich_stages.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pipeline/rich/rich_unit.h"

inline constexpr char16_t kHwpmlExtractionFailed[] = u"HwpmlExtractionFailed";
inline constexpr char16_t kHwpmlErrorTitle[] = u"%s HWPML2X Error";

struct SnapshotCounts {
  int selectionOk = 0;
  int exportOk = 0;
  int parseOk = 0;
  int textMismatch = 0;  // parsed, but not the unit's text
  int mixedRuns = 0;     // inline format-map variation
  int warnings = 0;

  void Add(const HwpmlUnitSnapshot& snapshot);
};

SnapshotCounts CountSnapshots(const std::vector<RichUnit>& units);

// Exported, parsed, exactly the unit's text, and not empty.
bool IsAcceptableSnapshot(const HwpmlUnitSnapshot& snapshot);

// The extraction error for a unit whose snapshot was refused, with the fragment's
// beginning and where the trace keeps all of it; `traceRoot` is the run trace root.
std::u16string HwpmlExtractionMessage(const RichUnit& unit, std::u16string_view actionName,
                                      std::u16string_view traceRoot);
