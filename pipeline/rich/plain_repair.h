// Repairing one unit whose text came out of the bulk apply different from its
// plan: replacement strategies tried in a fixed order until one succeeds.
#pragma once

#include <cstdint>
#include <string>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"
#include "pipeline/rich/rich_unit.h"

inline constexpr char16_t kAnchorSourceLive[] = u"after_apply_live_line";
inline constexpr char16_t kAnchorSourcePlan[] = u"original_plan_anchor";

// What one unit's repair did; the trace holds every try with its replacement log.
struct UnitRepair {
  bool ok = false;
  std::u16string strategy;  // the strategy that succeeded; empty when none did
  int32_t tries = 0;
  std::u16string trace;
  // The tail after a leading link, when that strategy was reached.
  bool tailTried = false;
  std::u16string tailObserved, tailExpected;
  bool tailNbspUsed = false;
  int32_t tailNbspCount = 0;
};

// Where the unit was observed after the apply, and as what text.
struct ObservedUnit {
  LineUnit anchor;
  bool live = false;  // from the re-collection (else the plan's own anchor)
  std::u16string text;
};

// Tries the strategies for `unit` (its plan and its anchor as first collected)
// against what was observed.
UnitRepair RepairUnit(CHwpObject& hwp, const RichUnit& unit, const ObservedUnit& observed);
