/*
 * Writes every unit's planned visible text into the document in one call to the text applier. The
 * call gets a line-to-text map and the units' anchors, both built from run.units. An exception
 * during the apply becomes a failed stage, with a title built from the translate action's name. A
 * result of zero applied lines only leaves a warning in the trace, and the stage still succeeds.
 */
#include "pipeline/rich/plain_apply.h"

#include "addin/translate_mode.h"
#include "common/text.h"
#include "hwp/text_applier.h"
#include "pipeline/line/guarded.h"
#include "pipeline/rich/rich_stages.h"
#include "ui/ui.h"

namespace {

constexpr char16_t kStageApplyPlainText[] = u"ApplyPlainText";
constexpr char16_t kApplying[] = u"Applying translated text";
constexpr char16_t kApplyingPlain[] = u"Applying translated text (plain text pass)";
// The %s takes the name of the run's translate action.
constexpr char16_t kApplyErrorTitle[] = u"%s Apply Error";
constexpr char16_t kStatusApplyFailed[] = u"ApplyFailed";
constexpr GuardTexts kApplyGuard{u"CException while applying updates: %s", u"CException while applying updates.",
                                 u"Unknown C++ exception while applying updates."};

}  // namespace

// Does nothing without a progress dialog; pumping messages lets a Stop click register before the
// next StopRequested check.
void RichProgress(RichRun& run, int position, std::u16string_view text) {
  if (!run.progress.Exists()) return;
  run.progress.Stage(position, 100, text);
  PumpMessages();
}

LineTextMap PlainApplyUpdates(const std::vector<RichUnit>& units) {
  LineTextMap updates;
  // Keyed by line, so when two units share a line the later unit's text is the one applied.
  for (const RichUnit& u : units) updates[u.unit.line] = u.plan.finalVisibleText;
  return updates;
}

std::vector<LineUnit> PlainApplyAnchors(const std::vector<RichUnit>& units) {
  std::vector<LineUnit> anchors;
  // Kept in the same order as run.units, one anchor per unit.
  anchors.reserve(units.size());
  for (const RichUnit& u : units) anchors.push_back(u.unit);
  return anchors;
}

RichStageResult ApplyPlainText(RichRun& run) {
  run.trace.MarkStage(kStageApplyPlainText);
  RichProgress(run, 72, kApplying);
  // Checked after the first progress update has pumped messages, so a pending Stop is seen before
  // anything is written.
  if (run.progress.StopRequested()) return RichStageResult::Canceled();
  run.trace.RunString(u"ApplyTraceRegistryPath", kApplyTraceRegistryPath);
  RichProgress(run, 74, kApplyingPlain);

  const LineTextMap updates = PlainApplyUpdates(run.units);
  const std::vector<LineUnit> anchors = PlainApplyAnchors(run.units);
  int32_t applied = 0;
  const std::u16string error =
      RunGuarded([&] { applied = HwpTextApplier::Apply(run.hwp, updates, anchors); }, kApplyGuard);
  if (!error.empty()) {
    run.trace.RunString(u"ApplyError", error);
    const std::u16string title = Format16(kApplyErrorTitle, std::u16string(TranslateActionName(run.mode)).c_str());
    return RichStageResult::Failure(kStatusApplyFailed, title, error);
  }
  run.appliedLineCount = applied;
  // A zero or negative count is not a failure: the trace records a warning and ApplyZeroContinue =
  // 1, and the stage returns Success.
  if (applied <= 0) {
    run.trace.RunString(u"ApplyWarning", kApplyZeroWarning);
    run.trace.RunNumber(u"ApplyZeroContinue", 1);
  }
  return RichStageResult::Success();
}
