// The line path of the translate action: collect, restrict to the selection,
// redact, batch, translate on worker tasks, merge in order and write back.
#pragma once

#include "hwp/line_unit.h"
#include "pipeline/line/line_run.h"

// Runs after the session check with the progress dialog open; ends with the dialog closed.
void RunLinePath(LineRun& run);
// The document's lines; false with the text of what the collection threw.
bool CollectLineMap(CHwpObject& hwp, LineMap& map, std::u16string& error);
// Collects the document's lines into the run; false with the collector's error text.
bool CollectDocument(LineRun& run, std::u16string& error);
// The batch size of a run: 25 below 1, 1000 above 1000.
int EffectiveBatchSize(uint32_t configured);
