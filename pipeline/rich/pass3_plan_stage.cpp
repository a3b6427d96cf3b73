// "Pass3Plan": the stage over the run, with its trace.
#include "markup/link_trace.h"
#include "pipeline/rich/pass3_plan.h"
#include "pipeline/rich/rich_stages.h"
#include "pipeline/rich/unit_anchor.h"

namespace {

// Names the stage in the trace when planning starts.
constexpr char16_t kStagePass3Plan[] = u"Pass3Plan";
constexpr char16_t kProgressPlan[] = u"Reconstructing final text/spans";
// Position on the 0–100 progress scale that PlanUnits passes to Stage.
constexpr int kProgressPlanPosition = 60;
// Units from this line on also record their anchor and full span lists.
constexpr int32_t kDetailedTraceFromLine = 9;

// Puts redaction placeholders back into every unit's pass texts, but only when redaction was
// active and there are placeholders; otherwise it records only Pass3RedactionRestoreActive = 0.
// The counts are units per kind of text changed, so one unit can add to all three counts.
void RestoreRunPlaceholders(RichRun& run) {
  RunTrace& trace = run.trace;
  if (!run.redactionActive || run.placeholders.empty()) {
    trace.RunNumber(u"Pass3RedactionRestoreActive", 0);
    return;
  }
  int64_t locked = 0, html = 0, finalText = 0;
  for (RichUnit& unit : run.units) {
    const UnitRestore changed = RestoreUnitPlaceholders(unit, run.placeholders);
    const int32_t line = unit.unit.line;
    // The comma operator both counts the unit and records a per-unit flag of 1 under that unit's
    // line.
    if (changed.locked) ++locked, trace.UnitNumber(line, u"Pass3RedactionRestoreLocked", 1);
    if (changed.pass2Html) ++html, trace.UnitNumber(line, u"Pass3RedactionRestorePass2Html", 1);
    if (changed.finalText) ++finalText, trace.UnitNumber(line, u"Pass3RedactionRestoreFinalText", 1);
  }
  trace.RunNumber(u"Pass3RedactionRestoreActive", 1);
  trace.RunNumber(u"Pass3RedactionRestoreLockedCount", locked);
  trace.RunNumber(u"Pass3RedactionRestorePass2HtmlCount", html);
  trace.RunNumber(u"Pass3RedactionRestoreFinalTextCount", finalText);
}

void TracePlan(RunTrace& trace, const RichUnit& unit, const PlanDraft& draft) {
  const int32_t line = unit.unit.line;
  const bool detailed = line >= kDetailedTraceFromLine;
  trace.UnitNumber(line, u"Pass3UsedHtml", draft.plan.usedHtml ? 1 : 0);
  // Both span lists are recorded only when link clipping actually removed style characters, so the
  // before/after pair shows what the links took.
  if (draft.linkStyleDroppedChars > 0) {
    trace.UnitNumber(line, u"Pass3PlanLinkStyleDroppedCharCount", draft.linkStyleDroppedChars);
    if (detailed) {
      trace.UnitString(line, u"Pass3PlanStyleSpansBeforeLinkClip", SpanListSummary(draft.spansBeforeLinkClip));
      trace.UnitString(line, u"Pass3PlanStyleSpansAfterLinkClip", SpanListSummary(draft.plan.styleSpans));
    }
  }
  const std::u16string semantic = SemanticSpanSummary(draft.plan.semanticSpans);
  trace.UnitString(line, u"FinalVisibleText", draft.plan.finalVisibleText, true);
  trace.UnitString(line, u"Pass3PlanFinalSemanticSpansPreview", semantic);
  if (!detailed) return;
  trace.UnitString(line, u"Pass3PlanUnitAnchor", UnitAnchorSummary(unit.unit));
  trace.UnitString(line, u"Pass3PlanFinalStyleSpans", SpanListSummary(draft.plan.styleSpans));
  trace.UnitString(line, u"Pass3PlanFinalSemanticSpans", semantic);
}

}  // namespace

// Placeholders are restored for all units before any unit is planned, because PlanUnitText reads
// pass3SourceText, which the restore may rewrite.
void PlanUnits(RichRun& run) {
  run.trace.MarkStage(kStagePass3Plan);
  run.progress.Stage(kProgressPlanPosition, 100, kProgressPlan);
  RestoreRunPlaceholders(run);
  for (RichUnit& unit : run.units) {
    // The driver sees the same request and finishes the run as canceled.
    if (run.progress.StopRequested()) return;
    // An empty source is filled with the locked translation before planning, so the unit keeps the
    // text its plan was built from.
    if (unit.pass3SourceText.empty()) unit.pass3SourceText = unit.lockedTranslation;
    PlanDraft draft = PlanUnitText(unit);
    TracePlan(run.trace, unit, draft);
    unit.plan = std::move(draft.plan);
  }
}
