#include "pipeline/line/line_path.h"

#include <algorithm>
#include <utility>

#include "addin/runtime_stamp.h"
#include "common/text.h"
#include "diag/debuglog.h"
#include "hwp/doc_scan.h"
#include "pipeline/line/apply_updates.h"
#include "pipeline/line/batch_loop.h"
#include "pipeline/line/guarded.h"
#include "pipeline/line/line_redaction.h"
#include "pipeline/line/line_text.h"
#include "pipeline/line/selection_lines.h"
#include "pipeline/line/untranslated_notice.h"

namespace {

constexpr char16_t kCollectingStage[] = u"Collecting text";
constexpr char16_t kCompletedStage[] = u"Completed";
constexpr char16_t kCollecting[] = u"[OpenAI] Collecting text...";
constexpr char16_t kCollected[] = u"[OpenAI] Text collected.";
constexpr char16_t kCollectedPreview[] = u"[OpenAI] Collected units=%d preview=%s";
constexpr size_t kPreviewUnits = 2000;
constexpr char16_t kNoUnits[] = u"No non-empty paragraphs found.";
constexpr char16_t kBuilding[] = u"[OpenAI] Building batches...";
constexpr char16_t kBuilt[] = u"[OpenAI] Batches built.";
constexpr char16_t kNoBatches[] = u"No line batches were generated.";
constexpr char16_t kBlankLanguage[] =
    u"Target language is blank and prompt suffix is blank.\r\n\r\nSet a target language in 'Lumora Settings' OR "
    u"specify translation direction in 'Translation Prompt'.";
constexpr char16_t kNothingParsed[] = u"No updates were parsed from the translation output. Nothing will be applied.";
constexpr char16_t kFinalApplied[] = u"[OpenAI] Final queued apply complete.";
constexpr char16_t kSummaryDocument[] =
    u"[OpenAI] Completed whole-document translation lines=%d updates=%d applied=%d bestEffort=%d skipped=%d";
constexpr char16_t kSummarySelection[] =
    u"[OpenAI] Completed selection translation lines=%d..%d count=%d updates=%d applied=%d bestEffort=%d "
    u"skipped=%d";
constexpr uint32_t kCompletedHoldMs = 120;
constexpr GuardTexts kCollectGuard{u"CException while collecting document text: %s",
                                   u"CException while collecting document text.",
                                   u"Unknown C++ exception while collecting document text."};

std::vector<NumberedLine> Numbered(const std::vector<LineUnit>& units) {
  std::vector<NumberedLine> lines;
  lines.reserve(units.size());
  for (const LineUnit& u : units) lines.push_back({u.line, u.text});
  return lines;
}

// Collection, its checks and the selection restriction; the units to translate.
bool PrepareUnits(LineRun& run, std::vector<LineUnit>& batchUnits) {
  run.progress.Stage(0, 1, kCollectingStage);
  PumpMessages();
  DebugLog(kCollecting);
  std::u16string error;
  if (!CollectDocument(run, error)) return FailRun(run, kTranslateTitle, error), false;
  DebugLog(kCollected);
  if (StopPressed(run)) return run.progress.Close(), false;
  if (IsDebugLogEnabled())
    DebugLogF(kCollectedPreview, static_cast<int>(run.units.size()),
              std::u16string(std::u16string_view(run.documentText).substr(0, kPreviewUnits)).c_str());
  if (run.units.empty()) return FailRun(run, kTranslateTitle, kNoUnits), false;
  if (run.selection.present && !RestrictToSelection(run)) return false;
  batchUnits = run.units;
  if (run.selectionMode && (run.trim.hasPrefix || run.trim.hasSuffix)) TrimBoundaryUnits(batchUnits, run.trim);
  return true;
}

// The batch's lines that its result has no translation for.
void NoteUntranslated(LineRun& run, const LineTextMap& linesMap, const BatchWorkResult& result) {
  for (const auto& [line, text] : linesMap)
    if (result.updates.count(line) == 0) run.untranslatedLines.push_back(line);
}

// Merges the results in batch order; false when the run ends here.
bool MergeResults(LineRun& run, const std::vector<BatchWorkResult>& results,
                  const std::vector<LineTextMap>& linesMaps) {
  for (size_t i = 0; i < results.size(); ++i) {
    const BatchWorkResult& result = results[i];
    if (StopPressed(run)) return run.progress.Close(), false;
    if (result.failed) return FailRun(run, kTranslateErrorTitle, result.error), false;
    if (i < linesMaps.size()) NoteUntranslated(run, linesMaps[i], result);
    if (!result.ok) {
      ++run.skipped;
      continue;
    }
    LineTextMap updates = result.updates;
    if (run.redactionActive)
      for (auto& [line, text] : updates) text = RestorePlaceholders(text, run.placeholders);
    MergeBatchUpdates(run, updates);
    if (result.bestEffort) ++run.bestEffort;
  }
  return true;
}

void Finish(LineRun& run, int lineCount) {
  DebugLog(kFinalApplied);
  if (run.progress.Exists()) {
    run.progress.Stage(run.progressTotal, run.progressTotal, kCompletedStage);
    PumpMessagesFor(kCompletedHoldMs);
  }
  run.progress.Close();
  const int updates = static_cast<int>(run.updateSet.size());
  if (run.selectionMode)
    DebugLogF(kSummarySelection, run.range.first, run.range.last, lineCount, updates, run.applied, run.bestEffort,
              run.skipped);
  else
    DebugLogF(kSummaryDocument, lineCount, updates, run.applied, run.bestEffort, run.skipped);
  ShowUntranslatedNotice(kTranslateTitle, run.untranslatedLines, lineCount);
}

// The batches, their lines maps and the task context; false when the run ends here.
bool TranslateBatches(LineRun& run, const std::vector<LineUnit>& batchUnits) {
  DebugLog(kBuilding);
  const std::vector<NumberedLine> numbered = Numbered(batchUnits);
  const std::vector<LineBatch> batches =
      BuildLineBatches(numbered, run.documentText, EffectiveBatchSize(run.settings.batchSize));
  DebugLog(kBuilt);
  if (batches.empty()) return FailRun(run, kTranslateTitle, kNoBatches), false;
  BatchTaskContext context;
  context.fakeMode = run.fakeMode;
  context.fakePrefix = FakeReplyPrefix();
  context.prompt = {BuildBasePrompt(run.settings.promptSuffix, run.settings.targetLanguage), run.redactionActive,
                    run.promptSuffix};
  if (context.prompt.basePrompt.empty()) return FailRun(run, kTranslateTitle, kBlankLanguage), false;
  std::vector<LineTextMap> linesMaps;
  for (const LineBatch& b : batches) linesMaps.push_back(b.lines.empty() ? ParseLineReply(b.blockText) : b.lines);
  context.translate = MakeRawTranslator(run.settings, MakeRequestId());
  run.progressTotal = 2 * static_cast<int>(batches.size()) + 1;
  std::atomic<bool> cancel{false};
  context.cancel = &cancel;
  std::vector<BatchWorkResult> results;
  const BatchTask task = [&](size_t i) { return TranslateBatchWithRetry(context, batches[i], linesMaps[i]); };
  if (RunBatchLoop(linesMaps, task, run.progress, run.progressTotal, results, &cancel)) {
    run.stopped = true;
    return run.progress.Close(), false;
  }
  return MergeResults(run, results, linesMaps);
}

}  // namespace

int EffectiveBatchSize(uint32_t configured) {
  if (configured < 1) return kDefaultLineBatchSize;
  return static_cast<int>(std::min<uint32_t>(configured, ::kMaxBatchSize));
}

bool CollectLineMap(CHwpObject& hwp, LineMap& map, std::u16string& error) {
  error = RunGuarded([&] { map = BuildLineMap(hwp); }, kCollectGuard);
  return error.empty();
}

bool CollectDocument(LineRun& run, std::u16string& error) {
  LineMap map;
  if (!CollectLineMap(run.hwp, map, error)) return false;
  run.documentText = std::move(map.text);
  run.units = std::move(map.units);
  return true;
}

void RunLinePath(LineRun& run) {
  std::vector<LineUnit> batchUnits;
  if (!PrepareUnits(run, batchUnits)) return;
  run.promptSuffix = run.settings.promptSuffix;
  RedactBatchUnits(run, batchUnits);
  if (!TranslateBatches(run, batchUnits)) return;
  if (run.updateSet.empty()) return FailRun(run, kTranslateTitle, kNothingParsed);
  if (!ApplyQueuedUpdates(run, kFinalApplyStage)) {
    if (StopPressed(run)) run.progress.Close();
    return;
  }
  Finish(run, static_cast<int>(run.units.size()));
}
