// The second action's snapshot of one unit: the unit's selection exported as an
// HWPML2X block and parsed against the collected text, with one paragraph-wide
// retry when that does not give the unit's exact text. The selection is dropped
// and the caret sent to the root list after every export.
#pragma once

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"
#include "pipeline/rich/rich_unit.h"

inline constexpr char16_t kSnapshotSelectionFailed[] = u"selection_failed";
inline constexpr char16_t kSnapshotSaveblockUnavailable[] = u"hwpml_saveblock_unavailable";

// Exported, parsed and exactly the unit's text.
bool IsFullyGoodSnapshot(const HwpmlUnitSnapshot& snapshot);

// Fills `snapshot` (counting every export in the run state); returns whether the
// kept export gave text. False without an export when the unit cannot be selected.
bool TakeSaveblockSnapshot(CHwpObject& hwp, const LineUnit& unit, HwpmlUnitSnapshot& snapshot);
