// The state of one run of a rich-format action, owned by the driver for the
// duration of the call. UI thread only; worker tasks get copies of what they need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "diag/run_trace.h"
#include "hwp/hwp_object.h"
#include "markup/doc_cache.h"
#include "pipeline/line/boundary_trim.h"
#include "pipeline/line/run_progress.h"
#include "pipeline/rich/rich_unit.h"
#include "settings/redaction.h"
#include "settings/settings.h"

struct RichRun {
  RichRun(CHwpObject& object, int runMode) : hwp(object), mode(runMode), trace(runMode) {}

  CHwpObject& hwp;
  int mode = 0;  // 0 "Translate2 (Lumora)", 1 "Vela Translate"
  RunTrace trace;
  RunProgress progress;

  OpenAISettings settings;  // shared by the pass workers; alive until every task ended
  bool fakeMode = false;
  RedactionRules rules;
  std::u16string targetLanguage;  // RichTargetLanguage of the settings

  // Selection classification (the units are already filtered to the range).
  bool selectionMode = false;
  bool multiCellSelection = false;
  // Selection runs: the unselected beginning of the first line and end of the last.
  BoundaryTrim boundaryTrim;

  // LM3: the whole document parsed once; the driver builds it before the
  // snapshots, which are slices of it.
  Lm3DocCache docCache;

  // The run's units in document order; each stage fills its own fields.
  std::vector<RichUnit> units;

  // Redaction of the pass inputs: placeholders to restore in the plan.
  bool redactionActive = false;
  RedactionPlaceholders placeholders;

  // Totals for the summary and the trace.
  uint64_t pass1LatencyMs = 0;
  uint32_t pass1BatchCount = 0;
  uint32_t pass1SourceFallbackLines = 0;  // LM3 lines left in their source text
  std::vector<int32_t> untranslatedLines;  // lines left unchanged after every attempt
  uint32_t pass2EligibleCount = 0;
  uint32_t pass2ExecutedCount = 0;
  uint32_t pass2RejectCount = 0;
  uint64_t pass2TotalLatencyMs = 0;
  int32_t appliedLineCount = 0;
  uint32_t pass3AppliedCount = 0;
  uint32_t pass3FailedCount = 0;
};

// How a stage ended. A failed stage has finished nothing itself: the driver
// finishes the trace with `status`, closes the progress and shows the message.
struct RichStageResult {
  enum class Outcome { Ok, Canceled, Failed };
  Outcome outcome = Outcome::Ok;
  std::u16string status;   // the trace status of a failure, e.g. "Pass1Failed"
  std::u16string title;    // message box title; empty means the action name
  std::u16string message;  // shown with the error icon

  bool Ok() const { return outcome == Outcome::Ok; }
  static RichStageResult Success() { return {}; }
  static RichStageResult Canceled() { return {Outcome::Canceled, u"Canceled", {}, {}}; }
  static RichStageResult Failure(std::u16string status, std::u16string title, std::u16string message) {
    return {Outcome::Failed, std::move(status), std::move(title), std::move(message)};
  }
};
