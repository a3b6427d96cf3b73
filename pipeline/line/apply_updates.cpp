#include "pipeline/line/apply_updates.h"

#include "diag/debuglog.h"
#include "hwp/text_applier.h"
#include "pipeline/line/guarded.h"

namespace {

constexpr char16_t kApplying[] = u"[OpenAI] Applying queued updates...";
constexpr char16_t kApplyCrashed[] = u"[OpenAI] Checkpoint apply crashed with SEH.";
constexpr char16_t kApplyZero[] = u"[OpenAI] Apply failed: 0/%d lines applied.";
constexpr char16_t kApplyZeroMessage[] =
    u"Could not apply translated text (0 lines were applied).\r\n\r\nCheck the log:\r\n"
    u"  C:\\Windows\\Temp\\OpenAI_debug.log";
constexpr GuardTexts kApplyGuard{u"CException while applying updates: %s", u"CException while applying updates.",
                                 u"Unknown C++ exception while applying updates."};

}  // namespace

bool StopPressed(LineRun& run) {
  if (run.progress.StopRequested()) run.stopped = true;
  return run.stopped;
}

void MergeBatchUpdates(LineRun& run, const LineTextMap& updates) {
  for (const auto& [line, text] : updates) {
    const std::u16string value = run.selectionMode ? ApplyBoundaryTrim(run.trim, line, text) : text;
    run.queue[line] = value;
    run.updateSet[line] = value;
  }
}

int ApplyUpdatesGuarded(CHwpObject& hwp, const LineTextMap& updates, const std::vector<LineUnit>& units,
                        std::u16string& error) {
  int applied = 0;
  error = RunGuarded([&] { applied = HwpTextApplier::Apply(hwp, updates, units); }, kApplyGuard);
  return applied;
}

bool ApplyQueuedUpdates(LineRun& run, std::u16string_view stageText) {
  if (run.queue.empty()) return true;
  if (run.progress.Exists()) {
    run.progress.Stage(run.progressTotal, run.progressTotal, stageText);
    PumpMessages();
  }
  if (StopPressed(run)) return false;
  DebugLog(kApplying);
  std::u16string error;
  const int applied = ApplyUpdatesGuarded(run.hwp, run.queue, run.units, error);
  if (!error.empty()) {
    DebugLog(kApplyCrashed);
    FailRun(run, kTranslateApplyErrorTitle, error);
    return false;
  }
  if (applied <= 0) {
    DebugLogF(kApplyZero, static_cast<int>(run.queue.size()));
    FailRun(run, kTranslateApplyErrorTitle, kApplyZeroMessage);
    return false;
  }
  run.applied += applied;
  run.queue.clear();
  return true;
}
