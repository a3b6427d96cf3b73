// What the snapshot loop writes to the run trace: each accepted unit's snapshot,
// the unit that ended the run, and the run's snapshot counters.
#pragma once

#include "diag/run_trace.h"
#include "pipeline/rich/rich_unit.h"
#include "pipeline/rich/unit_snapshot.h"

inline constexpr size_t kHwpmlRawPreviewUnits = 768;

void RecordAcceptedSnapshot(RunTrace& trace, const RichUnit& unit);
// The refused unit: its flags, texts, the whole fragment (chunked) and its warning.
void RecordRefusedSnapshot(RunTrace& trace, const RichUnit& unit);
void RecordSnapshotCounts(RunTrace& trace, const SnapshotCounts& counts);
