// Merging batch results into the run's queue and writing the queue to the document.
#pragma once

#include <string>
#include <string_view>

#include "pipeline/line/line_run.h"

inline constexpr char16_t kFinalApplyStage[] = u"Applying final queued lines";

// Stores each update (with the kept boundary texts in selection mode) in the apply
// queue and the update set; a later value for a line replaces the earlier one.
void MergeBatchUpdates(LineRun& run, const LineTextMap& updates);
// Writes the queue with the text applier; false when the run must end (Stop, an
// exception in the applier, or nothing written), after the dialog was closed and
// the user told where needed.
bool ApplyQueuedUpdates(LineRun& run, std::u16string_view stageText);
// The applier behind the exception guard: the lines written, or an error text.
int ApplyUpdatesGuarded(CHwpObject& hwp, const LineTextMap& updates, const std::vector<LineUnit>& units,
                        std::u16string& error);
// True once Stop was seen; stays true for the rest of the run.
bool StopPressed(LineRun& run);
