// The selection of a formatted translation run: what the user selected, recorded
// in the run trace before collection, and, after collection, the run's units cut
// down to the lines the selection touches with the boundary trim of its ends.
#pragma once

#include "pipeline/line/line_run.h"
#include "pipeline/rich/rich_run.h"

// Classifies the host's selection into `selection` and records it in the trace.
void ClassifySelection(RichRun& run, SelectionAnalysis& selection);

// Restricts `units` to the selected line range and prepares run.trim; records the
// range. Without a selection it records "WholeDocument" and keeps every unit.
// A failure carries its status and message (the driver finishes the run).
RichStageResult FilterUnitsToSelection(RichRun& run, const SelectionAnalysis& selection,
                                       std::vector<LineUnit>& units);
