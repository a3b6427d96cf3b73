// The stages of a rich-format run, in the order the driver calls them. Each is a
// function of the run and its units, readable and testable on its own; the driver
// only sequences them, moves the progress between them and finishes the trace.
#pragma once

#include <vector>

#include "hwp/line_unit.h"
#include "pipeline/rich/rich_run.h"

// Snapshots: every unit's HWPML2X formatting (per-unit saveblock export in LM2,
// slices of the document cache in LM3). Polls Stop before each unit and moves
// the progress from 5 to 30. A unit whose snapshot fails ends the run with the
// extraction error.
RichStageResult TakeUnitSnapshots(RichRun& run);

// "ParseCharPrDefs": definitions, style and semantic spans, base style, pass-1
// input text, source reference HTML and pass-2 eligibility of every unit, then
// the document-level pass (LM2 signature remap; LM3 records the cache's state).
void PrepareUnits(RichRun& run);

// "Pass1": redacts the pass inputs (filling run.placeholders) and translates
// the units in line blocks; fills every unit's locked translation.
RichStageResult RunPass1(RichRun& run);

// "Pass2": per eligible unit, carries the source formatting onto the locked
// translation; fills pass2Html / pass3SourceText and the pass-2 counters.
// Skipped in fake mode. Only Stop ends it early.
RichStageResult RunPass2(RichRun& run);

// "Pass3Plan": placeholders restored, each unit's final text and spans planned.
void PlanUnits(RichRun& run);

// "ApplyPlainText": every planned text written in one bulk call.
RichStageResult ApplyPlainText(RichRun& run);

// "Pass3ApplyFormatting", first half: the re-collected units checked against the
// plans, repaired where they differ, and each unit rebound to its line now.
// Returns the rebound units, one per run unit (index-aligned); each unit's binding
// says how its plan offsets map onto that unit's text. A unit found nowhere gets an
// empty record (line 0) and an unbound binding, and is not to be formatted.
std::vector<LineUnit> VerifyAndRepair(RichRun& run, std::vector<LineUnit> collected);

// "Pass3ApplyFormatting", second half: the base style, links, style spans and
// scripts of one unit over its rebound place. True when every step succeeded.
bool FormatUnit(RichRun& run, size_t unitIndex, const LineUnit& rebound);
