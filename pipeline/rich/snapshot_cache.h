// The third action's snapshot of one unit: its slice of the document cache. No
// selection and no export happen per unit; the cache is built on first use when
// the driver has not built it yet.
#pragma once

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"
#include "markup/doc_cache.h"
#include "pipeline/rich/rich_unit.h"

inline constexpr char16_t kSnapshotCacheDisabled[] = u"lm3_doc_cache_disabled";
inline constexpr char16_t kSnapshotCacheFailed[] = u"lm3_doc_cache_snapshot_failed";

// Fills `snapshot` from the cache (counting a build in the run state); false with
// the cache's code as the warning when the unit cannot be placed.
bool TakeCacheSnapshot(Lm3DocCache& cache, CHwpObject& hwp, const LineUnit& unit, HwpmlUnitSnapshot& snapshot);
