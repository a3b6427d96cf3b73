#include "pipeline/rich/rich_driver.h"

#include <algorithm>
#include <exception>

#include "addin/translate_mode.h"
#include "diag/debuglog.h"
#include "pipeline/line/line_path.h"
#include "pipeline/line/untranslated_notice.h"
#include "pipeline/rich/rich_run_start.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/rich_selection.h"
#include "pipeline/rich/rich_stages.h"

namespace {

constexpr int kProgressTotal = 100;
constexpr char16_t kCollecting[] = u"Collecting text";
constexpr char16_t kRescanning[] = u"Re-scanning applied text";
constexpr int kRescanPosition = 80;
constexpr char16_t kVerifying[] = u"Verifying applied text";
constexpr int kVerifyPosition = 83;
constexpr char16_t kFormatting[] = u"Applying formatting";
constexpr int kFormatPosition = 86;
constexpr int kFormatSpan = 12;
constexpr int kFormatLastPosition = 98;
constexpr char16_t kCompleted[] = u"Completed";

constexpr char16_t kStageFormat[] = u"Pass3ApplyFormatting";

constexpr char16_t kCollectFailedStatus[] = u"CollectFailed";
constexpr char16_t kNoUnitsStatus[] = u"NoUnits";
constexpr char16_t kNoUnits[] = u"No non-empty paragraphs found.";
constexpr char16_t kApplyFailedStatus[] = u"ApplyFailed";

constexpr char16_t kCompletedLog[] =
    u"%s Completed mode=%s units=%d pass1LatencyMs=%llu pass2Eligible=%d pass2Exec=%d pass2Reject=%d applied=%d "
    u"pass3Ok=%d pass3Fail=%d";
constexpr char16_t kCoreException[] = u"%s OnUserActionTranslate23Core exception: %S";
constexpr char16_t kCoreUnknown[] = u"%s OnUserActionTranslate23Core unknown exception.";
constexpr uint32_t kCompletedHoldMs = kRichCompletedPauseMs;

std::u16string Tag(const RichRun& run) { return std::u16string(TranslateLogTag(run.mode)); }

void Progress(RichRun& run, int position, std::u16string_view text) {
  if (!run.progress.Exists()) return;
  run.progress.Stage(position, kProgressTotal, text);
  PumpMessages();
}

// Goes on after a successful step; otherwise finishes the trace with the step's
// status, closes the progress and, for a failure, shows its message.
bool Continue(RichRun& run, const RichStageResult& result) {
  if (result.Ok()) return true;
  run.trace.FinishRun(result.status.empty() ? std::u16string(kRunStatusCanceled) : result.status);
  run.progress.Close();
  if (result.outcome == RichStageResult::Outcome::Failed)
    ShowMessageBox(result.title.empty() ? std::u16string(TranslateActionName(run.mode)) : result.title,
                   result.message, MessageIcon::Error);
  return false;
}

bool StopPressed(RichRun& run) {
  PumpMessages();
  return run.progress.StopRequested();
}

RichStageResult CollectUnits(RichRun& run, std::vector<LineUnit>& units) {
  Progress(run, 0, kCollecting);
  LineMap map;
  std::u16string error;
  if (!CollectLineMap(run.hwp, map, error)) {
    run.trace.RunString(u"CollectError", error);
    return RichStageResult::Failure(kCollectFailedStatus, {}, error);
  }
  units = std::move(map.units);
  run.trace.RunNumber(u"CollectedUnitCount", static_cast<int64_t>(units.size()));
  return RichStageResult::Success();
}

std::vector<RichUnit> MakeRichUnits(std::vector<LineUnit> units) {
  std::vector<RichUnit> rich(units.size());
  for (size_t i = 0; i < units.size(); ++i) rich[i].unit = std::move(units[i]);
  return rich;
}

// Snapshots, preparation, both passes and the plan: nothing is written yet. Each
// stage marks itself in the trace and shows its own entry position.
bool TranslateUnits(RichRun& run) {
  run.targetLanguage = RichTargetLanguage(run.settings.targetLanguage);
  run.trace.RunString(u"TargetLang", run.targetLanguage);
  if (!Continue(run, TakeUnitSnapshots(run))) return false;  // 5 to 30, Stop before each unit
  PrepareUnits(run);
  if (!Continue(run, RunPass1(run))) return false;  // 30 to 44; logs the baseline line
  if (!Continue(run, RunPass2(run))) return false;  // 45 to 59; sends nothing in fake mode
  PlanUnits(run);                                    // 60
  return true;
}

// The plain-text pass (72 and 74, Stop polled first). The stage records ApplyError,
// or ApplyWarning and ApplyZeroContinue when the bulk call wrote nothing (the run
// then goes on to the per-line repair).
bool WritePlainText(RichRun& run) {
  RichStageResult applied = ApplyPlainText(run);
  if (applied.outcome == RichStageResult::Outcome::Failed && applied.status.empty()) applied.status = kApplyFailedStatus;
  return Continue(run, applied);
}

// Re-scan, verification and repair, then the formatting unit by unit. False only
// when Stop ended the run.
bool FormatUnits(RichRun& run) {
  run.trace.MarkStage(kStageFormat);
  Progress(run, kRescanPosition, kRescanning);
  LineMap live;
  std::u16string error;
  if (!CollectLineMap(run.hwp, live, error)) {
    run.trace.RunString(u"Pass3CollectError", error);
    return true;
  }
  Progress(run, kVerifyPosition, kVerifying);
  const std::vector<LineUnit> rebound = VerifyAndRepair(run, std::move(live.units));
  Progress(run, kFormatPosition, kFormatting);
  const size_t n = run.units.size();
  for (size_t i = 0; i < n; ++i) {
    if (StopPressed(run)) return Continue(run, RichStageResult::Canceled());
    // A unit the verification found nowhere gets no formatting and counts as failed.
    const bool bound = i < rebound.size() && run.units[i].binding.bound;
    const bool ok = bound && FormatUnit(run, i, rebound[i]);  // records Pass3Completed
    if (!bound) run.trace.UnitNumber(run.units[i].unit.line, u"Pass3Completed", 0);
    (ok ? run.pass3AppliedCount : run.pass3FailedCount) += 1;
    const int position = kFormatPosition + static_cast<int>((i + 1) * kFormatSpan / std::max<size_t>(1, n));
    Progress(run, std::min(kFormatLastPosition, position), kFormatting);
  }
  return true;
}

void RecordTotals(RichRun& run) {
  RunTrace& t = run.trace;
  const RichRunThreadState& state = CurrentRichRunState();
  t.RunNumber(u"DebugRunMapParagraphInsertedCount", 0);
  t.RunNumber(u"DebugRunMapParagraphFailedCount", 0);
  t.RunNumber(u"Pass2EligibleCount", run.pass2EligibleCount);
  t.RunNumber(u"Pass2ExecutedCount", run.pass2ExecutedCount);
  t.RunNumber(u"Pass2RejectCount", run.pass2RejectCount);
  t.RunNumber(u"Pass2TotalLatencyMs", static_cast<int64_t>(run.pass2TotalLatencyMs));
  t.RunNumber(u"Pass3AppliedCount", run.pass3AppliedCount);
  t.RunNumber(u"Pass3FailedCount", run.pass3FailedCount);
  t.RunNumber(u"AppliedLineCount", run.appliedLineCount);
  t.RunNumber(u"HwpmlDomDocParseCount", state.HwpmlDomDocParseCount);
  t.RunNumber(u"HwpmlDocExportCallCount", state.HwpmlDocExportCallCount);
  t.RunNumber(u"HwpmlSaveblockExportCallCount", state.HwpmlSaveblockExportCallCount);
}

void Complete(RichRun& run) {
  RecordTotals(run);
  if (run.progress.Exists()) {
    run.progress.Stage(kProgressTotal, kProgressTotal, kCompleted);
    PumpMessagesFor(kCompletedHoldMs);
  }
  run.progress.Close();
  DebugLogF(kCompletedLog, Tag(run).c_str(), std::u16string(TranslatePipelineTag(run.mode)).c_str(),
            static_cast<int>(run.units.size()), static_cast<unsigned long long>(run.pass1LatencyMs),
            static_cast<int>(run.pass2EligibleCount), static_cast<int>(run.pass2ExecutedCount),
            static_cast<int>(run.pass2RejectCount), run.appliedLineCount, static_cast<int>(run.pass3AppliedCount),
            static_cast<int>(run.pass3FailedCount));
  run.trace.FinishRun(kRunStatusCompleted);
  ShowUntranslatedNotice(TranslateActionName(run.mode), run.untranslatedLines, static_cast<int>(run.units.size()));
}

// Collection and the units the run works on; false when the run ended.
bool GatherUnits(RichRun& run, const SelectionAnalysis& selection) {
  std::vector<LineUnit> units;
  if (!Continue(run, CollectUnits(run, units))) return false;
  if (run.mode == kTranslateModeVela) RecordLm3Switches(run);
  if (units.empty()) return Continue(run, RichStageResult::Failure(kNoUnitsStatus, {}, kNoUnits));
  if (!Continue(run, FilterUnitsToSelection(run, selection, units))) return false;
  run.units = MakeRichUnits(std::move(units));
  return Continue(run, BuildDocumentCache(run));
}

// One run. The run record owns the progress dialog, the units, settings, rules
// and the document cache: every return releases them.
void RunFormattedTranslation(CHwpObject& hwp) {
  ScopedRichRun runState;
  RichRun run(hwp, TranslateMode);
  LogRunEntered(run);
  run.docCache.Reset();
  if (!LoadRunInputs(run)) return;
  RunTraceUnitSink sink(run.trace);
  ScopedRunTraceSink scopedSink(&sink);
  if (!Continue(run, CheckRunSignIn(run))) return;
  SelectionAnalysis selection;
  ClassifySelection(run, selection);
  run.progress.Open();
  if (!GatherUnits(run, selection)) return;
  if (!TranslateUnits(run) || !WritePlainText(run) || !FormatUnits(run)) return;
  Complete(run);
}

}  // namespace

int OnUserActionTranslate23Core(CHwpObject& hwp) {
  const std::u16string tag(TranslateLogTag());
  try {
    RunFormattedTranslation(hwp);
  } catch (const std::exception& e) {
    DebugLogAlwaysFormat(kCoreException, tag.c_str(), e.what());
  } catch (...) {
    DebugLogAlwaysFormat(kCoreUnknown, tag.c_str());
  }
  return 1;
}
