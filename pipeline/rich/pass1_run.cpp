// "Pass1": the units' pass-1 inputs redacted, translated in line blocks of 25 with
// up to 5 requests in flight (or answered offline, or by the debug override), and
// every unit's locked translation taken from the combined reply.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "addin/runtime_stamp.h"
#include "addin/translate_mode.h"
#include "common/text.h"
#include "diag/debuglog.h"
#include "markup/link_trace.h"
#include "pipeline/bounded_tasks.h"
#include "pipeline/rich/input_redaction.h"
#include "pipeline/rich/pass1_batch.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/rich_stages.h"
#include "pipeline/rich/run_trace_writer.h"

namespace {

constexpr char16_t kStageName[] = u"Pass1";
// Pass 1 fills positions 30 to 44 of the 100-step bar. ShowBatches adds done * 15 / total to 30
// and clamps at 44, so 8 of 10 batches done shows 42, and 10 of 10 would give 45 but shows 44.
constexpr int kProgressStart = 30;
constexpr int kProgressEnd = 44;
constexpr int kProgressSpan = 15;
constexpr int kProgressTotal = 100;
constexpr char16_t kTranslatingText[] = u"Pass 1 translating";
constexpr char16_t kBatchesText[] = u"Pass 1 translating (batches %d/%d, in-flight %d, pending %d)";

// Filled by Pass1Failure with the mode's action name; the status codes below tell parse and
// missing-line failures apart from failed requests.
constexpr char16_t kErrorTitle[] = u"%s Pass1 Error";
constexpr char16_t kStatusFailed[] = u"Pass1Failed";
constexpr char16_t kStatusParseFailed[] = u"Pass1ParseFailed";
constexpr char16_t kStatusMissingLine[] = u"Pass1MissingLine";
constexpr char16_t kFailedDefault[] = u"Pass 1 translation failed.";
constexpr char16_t kParseFailedMessage[] = u"Pass 1 response lineBlock could not be parsed.";
constexpr char16_t kMissingLineMessage[] = u"Pass 1 response is missing [Line-%d].";
constexpr char16_t kWorkerThrew[] = u"Pass1 batch worker failed: %s";
constexpr char16_t kBaselineLog[] =
    u"%s Baseline Pass1 done units=%d latencyMs=%llu hwpmlExportOk=%d hwpmlParseOk=%d mixedRunUnits=%d warnings=%d";

// Whole milliseconds on the steady clock, so wall-clock changes do not skew it; duration_cast
// truncates, so 1.9 ms reads as 1.
uint64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  const auto elapsed = std::chrono::steady_clock::now() - since;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The retry policy of the mode: the third action with strict one-pass parsing
// retries after a time-out and falls back to the source instead of stopping.
struct Pass1Policy {
  // Nonzero lets a batch whose attempts all failed fall back to its source text instead of
  // failing; the jobs get it as allowSourceFallback.
  int noHardStop = 0;
  int maxAttempts = 1;
};

// Reads the strict flag from the current run state rather than from the run; pass 2 derives its
// policy from the same two calls.
Pass1Policy PolicyOf(const RichRun& run) {
  const bool strict = CurrentRichRunState().strictOnePass;
  return {Lm3ApiNoHardStop(run.mode, strict), Lm3ApiRequestMaxAttempts(run.mode, strict)};
}

RichStageResult Pass1Failure(const RichRun& run, const char16_t* status, std::u16string message) {
  const std::u16string action(TranslateActionName(run.mode));
  return RichStageResult::Failure(status, Format16(kErrorTitle, action.c_str()), std::move(message));
}

// Called after RedactPassInputs and before any request, so the trace holds the request block and
// the settings even when the pass later fails or is stopped.
void RecordParameters(RichRun& run, const Pass1Policy& policy) {
  run.trace.RunContent(u"Pass1RequestLineBlock", BuildPass1RequestBlock(run.units));
  run.trace.RunNumber(u"Pass1BatchSize", kPass1BatchSize);
  run.trace.RunNumber(u"Pass1BatchMaxConcurrent", kPass1BatchMaxConcurrent);
  run.trace.RunNumber(u"Lm3ApiNoHardStop", policy.noHardStop);
  run.trace.RunNumber(u"Lm3ApiRequestTimeoutMs", kLm3ApiRequestTimeoutMs);
  run.trace.RunNumber(u"Lm3ApiRequestMaxAttempts", policy.maxAttempts);
}

// The debug override's reply, when the trace root's Sim key switches it on.
std::optional<std::u16string> SimulatedResponse(const RichRun& run) {
  // An absent switch reads as 0, and an absent or empty block also falls through, so the override
  // replaces the service only when it is switched on and has text.
  if (run.trace.ReadSwitch(kRunTraceSim, u"EnablePass1ResponseOverride").value_or(0) == 0) return std::nullopt;
  std::optional<std::u16string> block = run.trace.ReadText(kRunTraceSim, u"Pass1ResponseLineBlock");
  if (!block || block->empty()) return std::nullopt;
  return block;
}

void ShowBatches(RichRun& run, const BoundedTaskFigures& f) {
  const int position = std::min(kProgressEnd, kProgressStart + f.done * kProgressSpan / std::max(1, f.total));
  run.progress.Stage(position, kProgressTotal, Format16(kBatchesText, f.done, f.total, f.inFlight, f.Pending()));
}

// Every batch on the bounded loop, outcomes stored by batch index. False on Stop.
bool RunBatchTasks(RichRun& run, const std::vector<Lm2Pass1BatchJob>& jobs,
                   std::vector<Lm2Pass1BatchOutcome>& outcomes) {
  IndexedTasks<Lm2Pass1BatchOutcome> tasks;
  // Each task reads only its own job through the index, so the workers share the job vector
  // without writing to it.
  tasks.work = [&jobs](size_t i) { return RunPass1Batch(jobs[i]); };
  tasks.failure = [](std::u16string_view message) {
    Lm2Pass1BatchOutcome failed;
    failed.errorCode = Format16(kWorkerThrew, std::u16string(message).c_str());
    return failed;
  };
  // A batch that is still not ok ends the run; the batches after it would only
  // cost requests (the error named is the first failed batch in order either way).
  tasks.collected = [](size_t, Lm2Pass1BatchOutcome& outcome) { return outcome.ok; };
  tasks.show = [&run](const BoundedTaskFigures& f) { ShowBatches(run, f); };
  // The stopped flag means Stop ended the loop; it becomes false here, and TranslateInBatches then
  // cancels the stage.
  return !RunIndexedTasks(jobs.size(), tasks, run.progress, outcomes, kPass1BatchMaxConcurrent).stopped;
}

// Runs before the combination's ok is checked, so lines of the batches combined before a failed
// one still get their trace entries, and every fallback line is listed as untranslated.
void RecordCombination(RichRun& run, const Pass1Combination& combined) {
  for (const Pass1LineRecord& r : combined.lineRecords) {
    run.trace.UnitNumber(r.line, u"Pass1RequestAttempts", r.attempts);
    run.trace.UnitNumber(r.line, u"Pass1SourceFallbackUsed", r.sourceFallbackUsed ? 1 : 0);
    if (!r.sourceFallbackReason.empty()) run.trace.UnitString(r.line, u"Pass1SourceFallbackReason", r.sourceFallbackReason);
    if (r.sourceFallbackUsed) run.untranslatedLines.push_back(r.line);
  }
  run.trace.RunNumber(u"Pass1BatchLatencyTotalMs", static_cast<int64_t>(combined.latencyTotalMs));
  run.trace.RunNumber(u"Pass1BatchRetryCount", combined.retryCount);
  run.trace.RunNumber(u"Pass1BatchSourceFallbackCount", combined.sourceFallbackBatchCount);
  run.trace.RunNumber(u"Pass1LineSourceFallbackCount", combined.sourceFallbackLineCount);
  run.pass1SourceFallbackLines = combined.sourceFallbackLineCount;
}

struct Pass1Response {
  RichStageResult result;
  std::u16string block;  // empty after a failure or Stop
};

// The batched requests: one shared job id, at most 5 in flight, combined in order.
Pass1Response TranslateInBatches(RichRun& run, const Pass1Policy& policy) {
  // Only the target language and the job id are set; source language, domain and tone keep the
  // defaults of Pass1RequestParams, and documentId stays empty.
  Pass1RequestParams params;
  params.targetLanguage = run.targetLanguage;
  params.sharedJobId = MakeRequestId();
  // Cut in unit order with the default batch size; at 25 per batch, 60 units give three batches of
  // 25, 25 and 10 lines.
  std::vector<Pass1Batch> batches = BuildPass1Batches(run.units);
  run.pass1BatchCount = static_cast<uint32_t>(batches.size());
  run.trace.RunNumber(u"Pass1BatchCount", run.pass1BatchCount);
  run.trace.RunString(u"Pass1SharedJobId", params.sharedJobId);
  // Every job gets the same translator over run.settings, and the same fallback flag and attempt
  // limit from the policy.
  const std::vector<Lm2Pass1BatchJob> jobs = MakePass1BatchJobs(
      std::move(batches), params, MakePass1Translator(run.settings), policy.noHardStop != 0, policy.maxAttempts);
  std::vector<Lm2Pass1BatchOutcome> outcomes;
  // On Stop no outcome is combined or recorded; the stage ends as canceled with an empty block.
  if (!RunBatchTasks(run, jobs, outcomes)) return {RichStageResult::Canceled(), {}};
  const Pass1Combination combined = CombinePass1Outcomes(jobs, outcomes);
  RecordCombination(run, combined);
  if (!combined.ok) return {Pass1Failure(run, kStatusFailed, combined.error), {}};
  // Rebuilds the reply in unit order from the combined lines and fails at the first unit that none
  // of the batches returned.
  Pass1ResponseBlock response = BuildPass1ResponseBlock(combined.lines, run.units);
  if (!response.ok) return {Pass1Failure(run, kStatusFailed, response.error), {}};
  return {RichStageResult::Success(), std::move(response.block)};
}

// Offline, the debug override, or the service.
Pass1Response ObtainResponse(RichRun& run, const Pass1Policy& policy) {
  if (run.fakeMode) {
    run.trace.RunNumber(u"Pass1Simulated", 0);
    return {RichStageResult::Success(), BuildFakePass1ResponseBlock(run.units)};
  }
  if (std::optional<std::u16string> simulated = SimulatedResponse(run)) {
    run.trace.RunNumber(u"Pass1Simulated", 1);
    return {RichStageResult::Success(), std::move(*simulated)};
  }
  run.trace.RunNumber(u"Pass1Simulated", 0);
  return TranslateInBatches(run, policy);
}

void RecordLocked(RichRun& run, RichUnit& u, std::u16string_view name, std::u16string_view statsPrefix) {
  run.trace.UnitString(u.unit.line, name, u.lockedTranslation, true);
  RunTraceUnitWriter writer(run.trace);
  RecordLinkTokenStats(writer, u.unit.line, statsPrefix, u.lockedTranslation);
}

// Every unit's locked translation from the combined reply, then the boundary stitch.
RichStageResult LockTranslations(RichRun& run, std::u16string_view block, const BoundaryTrim& stitchTrim) {
  // Every source of the block, offline, override or service, goes through this parse, so an
  // override block must also name every unit's line.
  LineBlockMap lines;
  if (!ParseLineBlock(block, lines)) return Pass1Failure(run, kStatusParseFailed, kParseFailedMessage);
  for (RichUnit& u : run.units) {
    const auto it = lines.find(u.unit.line);
    // The first missing line fails the pass, with the units before it already holding their new
    // locked translations.
    if (it == lines.end())
      return Pass1Failure(run, kStatusMissingLine, Format16(kMissingLineMessage, static_cast<int>(u.unit.line)));
    u.lockedTranslation = it->second;
    RecordLocked(run, u, u"Pass1LockedTranslatedText", u"Pass1Locked");
  }
  // The stitch applies only in selection mode and when the trim has a prefix or a suffix;
  // otherwise the locked texts stay as parsed.
  if (!run.selectionMode || (!stitchTrim.hasPrefix && !stitchTrim.hasSuffix)) return RichStageResult::Success();
  for (RichUnit& u : run.units) {
    std::u16string stitched = ApplyBoundaryTrim(stitchTrim, u.unit.line, u.lockedTranslation);
    if (stitched == u.lockedTranslation) continue;
    u.lockedTranslation = std::move(stitched);
    RecordLocked(run, u, u"Pass1LockedTranslatedTextStitched", u"Pass1LockedStitched");
  }
  return RichStageResult::Success();
}

void LogBaseline(const RichRun& run) {
  int exportOk = 0, parseOk = 0, mixed = 0, warnings = 0;
  for (const RichUnit& u : run.units) {
    exportOk += u.snapshot.exportOk ? 1 : 0;
    parseOk += u.snapshot.parseOk ? 1 : 0;
    mixed += u.snapshot.HasFormatMapVariation() ? 1 : 0;
    warnings += u.snapshot.warning.empty() ? 0 : 1;
  }
  const std::u16string tag(TranslateLogTag(run.mode));
  DebugLogF(kBaselineLog, tag.c_str(), static_cast<int>(run.units.size()),
            static_cast<unsigned long long>(run.pass1LatencyMs), exportOk, parseOk, mixed, warnings);
}

}  // namespace

RichStageResult RunPass1(RichRun& run) {
  run.trace.MarkStage(kStageName);
  run.progress.Stage(kProgressStart, kProgressTotal, kTranslatingText);
  // Returns before redaction, so no parameters, latency or response are traced for an empty run.
  if (run.units.empty()) return RichStageResult::Success();  // nothing to send, nothing to lock
  // Its stitch trim is kept for LockTranslations, which applies it after the reply is parsed.
  const PassInputRedaction redaction = RedactPassInputs(run);
  const Pass1Policy policy = PolicyOf(run);
  RecordParameters(run, policy);
  const auto started = std::chrono::steady_clock::now();
  Pass1Response response = ObtainResponse(run, policy);
  // A Stop returns at once, leaving pass1LatencyMs and the response block out of the trace.
  if (response.result.outcome == RichStageResult::Outcome::Canceled) return response.result;
  run.pass1LatencyMs = ElapsedMs(started);
  run.trace.RunNumber(u"Pass1LatencyMs", static_cast<int64_t>(run.pass1LatencyMs));
  // Recorded before the result is checked, so a failed run traces an empty block.
  run.trace.RunContent(u"Pass1ResponseLineBlock", response.block);
  if (!response.result.Ok()) {
    // The trace gets the message as it came, so it may be empty even though the caller receives
    // the default text.
    run.trace.RunString(u"Pass1Error", response.result.message);
    if (response.result.message.empty()) response.result.message = kFailedDefault;
    return response.result;
  }
  const RichStageResult locked = LockTranslations(run, response.block, redaction.stitchTrim);
  if (!locked.Ok()) return locked;
  LogBaseline(run);
  return RichStageResult::Success();
}
