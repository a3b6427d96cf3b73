// "Pass2": every unit whose source has inline style variation asks the service to
// carry that formatting onto its locked translation, with up to 5 requests in
// flight; a reply is used only when stripping it gives back the locked text.
#include <algorithm>
#include <string>
#include <vector>

#include "common/text.h"
#include "markup/link_trace.h"
#include "pipeline/bounded_tasks.h"
#include "pipeline/rich/pass2_format.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/rich_stages.h"
#include "pipeline/rich/run_trace_writer.h"

namespace {

constexpr char16_t kStageName[] = u"Pass2";
// Pass 2 fills positions 45 to 59: 3 of 6 requests done shows 45 + 3 * 15 / 6 = 52, and all 6
// would give 60 but shows 59.
constexpr int kProgressStart = 45;
constexpr int kProgressEnd = 59;
constexpr int kProgressSpan = 15;
constexpr int kProgressTotal = 100;
constexpr char16_t kPerUnitText[] = u"Pass 2 formatting (per unit)";
constexpr char16_t kRequestsText[] = u"Pass 2 formatting (done %d/%d, in-flight %d, pending %d)";
constexpr char16_t kSkipFakeMode[] = u"fake_translation_mode";
constexpr char16_t kWorkerThrew[] = u"Pass2 worker failed: %s";

// What the requests add up to, beyond the run's own counters.
struct Pass2Tally {
  // Units that needed more than one attempt.
  uint32_t retryCount = 0;
  // Units whose failed request fell back to the plain locked translation.
  uint32_t sourceFallbackCount = 0;
};

// Units queued outside offline mode are skipped because MarkLaunched records them when they start;
// in offline mode queued units get Pass2Executed 0 and the fake-mode skip reason, and multi-cell
// skips get their own reason.
void RecordSelection(RichRun& run, const Pass2Selection& selection) {
  // The queue's indices come from SelectPass2Units over the same units, so they index inside this
  // vector.
  std::vector<bool> queued(run.units.size(), false);
  for (uint32_t i : selection.queue) queued[i] = true;
  for (size_t i = 0; i < run.units.size(); ++i) {
    const int line = run.units[i].unit.line;
    if (queued[i] && !run.fakeMode) continue;  // recorded at its launch
    run.trace.UnitNumber(line, u"Pass2Executed", 0);
    if (queued[i]) run.trace.UnitString(line, u"Pass2SkipReason", kSkipFakeMode);
  }
  for (uint32_t i : selection.multiCellSkips) run.trace.UnitString(run.units[i].unit.line, u"Pass2SkipReason", kPass2SkipMultiCell);
  run.pass2EligibleCount = selection.eligibleCount;
  run.trace.RunNumber(u"Pass2EligibleCount", selection.eligibleCount);
  run.trace.RunNumber(u"Pass2MaxConcurrent", kPass2MaxConcurrent);
  run.trace.RunNumber(u"Pass2QueuedCount", static_cast<int64_t>(selection.queue.size()));
  run.trace.RunNumber(u"Pass2SkippedUniformCount", selection.skippedUniformCount);
}

// Called by the loop as each request starts, so pass2ExecutedCount counts launched requests, not
// queued ones.
void MarkLaunched(RichRun& run, RichUnit& unit) {
  ++run.pass2ExecutedCount;
  unit.pass2Requested = true;
  run.trace.UnitNumber(unit.unit.line, u"Pass2Executed", 1);
}

void RecordAttempts(RichRun& run, int line, const Lm2Pass2Outcome& outcome, Pass2Tally& tally) {
  // An outcome from the failure hook has attempts 0 and is traced as one attempt.
  const int attempts = outcome.attempts > 0 ? outcome.attempts : 1;
  run.trace.UnitNumber(line, u"Pass2RequestAttempts", attempts);
  if (attempts > 1) ++tally.retryCount;
  run.trace.UnitNumber(line, u"Pass2SourceFallbackUsed", outcome.sourceFallbackUsed ? 1 : 0);
  if (outcome.sourceFallbackUsed) {
    ++tally.sourceFallbackCount;
    run.trace.UnitString(line, u"Pass2SourceFallbackReason", outcome.fallbackReason);
  }
  run.pass2TotalLatencyMs += outcome.latencyMs;
  run.trace.UnitNumber(line, u"Pass2LatencyMs", static_cast<int64_t>(outcome.latencyMs));
}

void RecordFormatted(RichRun& run, int line, const std::u16string& html) {
  run.trace.UnitString(line, u"Pass2FormattedHtml", html, true);
  RunTraceUnitWriter writer(run.trace);
  RecordLinkTokenStats(writer, line, u"Pass2Formatted", html);
  run.trace.UnitString(line, u"Pass2FormattedLinkSections", LinkSectionPreview(html));
}

// One outcome, in the order the requests finished: accepted HTML becomes the
// unit's pass-3 source; anything else leaves it with its locked translation.
void TakeOutcome(RichRun& run, RichUnit& unit, const Lm2Pass2Outcome& outcome, Pass2Tally& tally) {
  const int line = unit.unit.line;
  RecordAttempts(run, line, outcome, tally);
  // Any ok reply, fallback included, is traced before the check decides whether it is used.
  if (outcome.ok) RecordFormatted(run, line, outcome.formattedHtml);
  if (ApplyPass2Outcome(unit, outcome)) {
    run.trace.UnitNumber(line, u"Pass2Accepted", 1);
    return;
  }
  ++run.pass2RejectCount;
  run.trace.UnitString(line, u"Pass2RejectReason", unit.pass2RejectReason);
}

void ShowRequests(RichRun& run, const BoundedTaskFigures& f) {
  const int position = std::min(kProgressEnd, kProgressStart + f.done * kProgressSpan / std::max(1, f.total));
  run.progress.Stage(position, kProgressTotal, Format16(kRequestsText, f.done, f.total, f.inFlight, f.Pending()));
}

// The queued units on the bounded loop; false on Stop.
bool SendRequests(RichRun& run, const std::vector<Lm2Pass2Job>& jobs, Pass2Tally& tally) {
  IndexedTasks<Lm2Pass2Outcome> tasks;
  tasks.work = [&jobs](size_t i) { return RunPass2Request(jobs[i]); };
  tasks.failure = [](std::u16string_view message) {
    Lm2Pass2Outcome failed;
    failed.error = Format16(kWorkerThrew, std::u16string(message).c_str());
    return failed;
  };
  tasks.launched = [&](size_t i) { MarkLaunched(run, run.units[jobs[i].unitIndex]); };
  tasks.collected = [&](size_t i, Lm2Pass2Outcome& outcome) {
    // The failure hook's outcome carries no unit index, so it is set from the job before the unit
    // is updated.
    outcome.unitIndex = jobs[i].unitIndex;
    TakeOutcome(run, run.units[jobs[i].unitIndex], outcome, tally);
    return true;  // no pass-2 failure ends the pass
  };
  tasks.show = [&run](const BoundedTaskFigures& f) { ShowRequests(run, f); };
  // Each result has already been applied in the collected hook; this vector only serves the loop.
  std::vector<Lm2Pass2Outcome> outcomes;
  return !RunIndexedTasks(jobs.size(), tasks, run.progress, outcomes, kPass2MaxConcurrent).stopped;
}

}  // namespace

RichStageResult RunPass2(RichRun& run) {
  run.trace.MarkStage(kStageName);
  run.progress.Stage(kProgressStart, kProgressTotal, kPerUnitText);
  // A Stop here returns before selection, so no unit is reset or traced.
  if (run.progress.StopRequested()) return RichStageResult::Canceled();
  // A multi-cell selection only counts when the run is in selection mode.
  const Pass2Selection selection = SelectPass2Units(run.units, run.selectionMode && run.multiCellSelection);
  RecordSelection(run, selection);
  // Offline mode and an empty queue end here without requests, so the retry and fallback counts
  // are not traced.
  if (run.fakeMode || selection.queue.empty()) return RichStageResult::Success();
  const bool strict = CurrentRichRunState().strictOnePass;
  // The same mode policy as pass 1 decides the fallback and the attempt limit.
  const std::vector<Lm2Pass2Job> jobs =
      MakePass2Jobs(run.units, selection.queue, MakePass2Formatter(run.settings), Lm3ApiNoHardStop(run.mode, strict) != 0,
                    Lm3ApiRequestMaxAttempts(run.mode, strict));
  Pass2Tally tally;
  const bool finished = SendRequests(run, jobs, tally);
  run.trace.RunNumber(u"Pass2RequestRetryCount", tally.retryCount);
  run.trace.RunNumber(u"Pass2SourceFallbackCount", tally.sourceFallbackCount);
  // A Stop during the requests still traces the counts gathered so far before the stage reports
  // canceled.
  return finished ? RichStageResult::Success() : RichStageResult::Canceled();
}
