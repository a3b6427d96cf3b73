// Verification of the bulk apply, repair of the units that came out wrong, the
// re-scan after a repair, and the rebind.
#include "common/text.h"
#include "markup/semantic_spans.h"
#include "pipeline/rich/link_gaps.h"
#include "pipeline/rich/live_units.h"
#include "pipeline/rich/plain_apply.h"
#include "pipeline/rich/plain_repair.h"
#include "pipeline/rich/rebind.h"
#include "pipeline/rich/rich_stages.h"

namespace {

constexpr char16_t kRescanning[] = u"Re-scanning after plain-text repair";
constexpr int32_t kDetailFromLine = 9;  // lines from here on record the repair in detail
constexpr size_t kRepairTracePreview = 512;

struct RepairTotals {
  int32_t mismatches = 0;
  int32_t attempts = 0;
  int32_t successes = 0;
};

ObservedUnit Observe(const RichUnit& unit, const std::vector<LineUnit>& live, const LiveLineMap& map) {
  const size_t at = map.Find(unit.unit.line);
  if (at == LiveLineMap::npos) return ObservedUnit{unit.unit, false, {}};
  return ObservedUnit{live[at], true, live[at].text};
}

void RecordMismatch(RunTrace& trace, const RichUnit& unit, const ObservedUnit& observed) {
  const int line = unit.unit.line;
  trace.UnitNumber(line, u"PlainApplyMismatchBeforePass3", 1);
  trace.UnitString(line, u"PlainApplyExpectedText", unit.plan.finalVisibleText, true);
  trace.UnitString(line, u"PlainApplyObservedText", observed.text, true);
  if (line >= kDetailFromLine) {
    trace.UnitString(line, u"PlainApplyRepairSource", observed.live ? kAnchorSourceLive : kAnchorSourcePlan);
    trace.UnitString(line, u"PlainApplyRepairUnitAnchor", AnchorText(observed.anchor));
  }
  trace.UnitNumber(line, u"PlainApplyHasLinkSemantic", HasLinkSpan(unit.plan) ? 1 : 0);
}

void RecordRepair(RunTrace& trace, int line, const UnitRepair& repair) {
  trace.UnitNumber(line, u"PlainApplyRepairAttempted", 1);
  trace.UnitNumber(line, u"PlainApplyRepairOk", repair.ok ? 1 : 0);
  trace.UnitString(line, u"PlainApplyRepairStrategyUsed", repair.ok ? repair.strategy : u"(none)");
  trace.UnitNumber(line, u"PlainApplyRepairTryCount", repair.tries);
  if (repair.tailNbspUsed) {
    trace.UnitNumber(line, u"PlainApplyRepairTailNbspUsed", 1);
    trace.UnitNumber(line, u"PlainApplyRepairTailNbspCount", repair.tailNbspCount);
  }
  if (line < kDetailFromLine) return;
  if (repair.tailTried) {
    trace.UnitString(line, u"PlainApplyRepairTailObserved", repair.tailObserved, true);
    trace.UnitString(line, u"PlainApplyRepairTailExpected", repair.tailExpected, true);
  }
  trace.KeyChunked(RunTrace::UnitKey(line), u"PlainApplyRepairTrace", repair.trace);
  trace.UnitString(line, u"PlainApplyRepairTracePreview",
                   std::u16string_view(repair.trace).substr(0, kRepairTracePreview));
}

// Checks one unit against its plan and repairs it when they differ.
void VerifyUnit(RichRun& run, const RichUnit& unit, const std::vector<LineUnit>& live, const LiveLineMap& map,
                RepairTotals& totals) {
  const ObservedUnit observed = Observe(unit, live, map);
  if (SameVisibleText(unit.plan.finalVisibleText, observed.text)) return;
  ++totals.mismatches;
  RecordMismatch(run.trace, unit, observed);
  ++totals.attempts;
  const UnitRepair repair = RepairUnit(run.hwp, unit, observed);
  if (repair.ok) ++totals.successes;
  RecordRepair(run.trace, unit.unit.line, repair);
}

// Collects the document again after a repair; on failure the map of the first
// re-collection stays.
void RescanAfterRepair(RichRun& run, std::vector<LineUnit>& live, LiveLineMap& map) {
  RichProgress(run, 84, kRescanning);
  std::vector<LineUnit> again;
  std::u16string error;
  if (!CollectLiveUnits(run.hwp, again, error)) {
    run.trace.RunString(u"Pass3AfterRepairCollectError", error);
    return;
  }
  run.trace.RunNumber(u"Pass3AfterRepairCollectedUnitCount", static_cast<int64_t>(again.size()));
  if (run.trace.Enabled()) {
    for (const LineUnit& u : again) {
      run.trace.UnitString(u.line, u"PlainApplyObservedTextAfterRepair", u.text, true);
      run.trace.UnitString(u.line, u"PlainApplyObservedAnchorAfterRepair", AnchorText(u));
    }
  }
  live = std::move(again);
  map.Rebuild(live);
}

}  // namespace

std::vector<LineUnit> VerifyAndRepair(RichRun& run, std::vector<LineUnit> collected) {
  run.trace.RunNumber(u"Pass3AfterApplyCollectedUnitCount", static_cast<int64_t>(collected.size()));
  LiveLineMap map(collected);
  RepairTotals totals;
  for (const RichUnit& unit : run.units) VerifyUnit(run, unit, collected, map, totals);
  run.trace.RunNumber(u"PlainApplyRepairMismatchCount", totals.mismatches);
  run.trace.RunNumber(u"PlainApplyRepairAttemptCount", totals.attempts);
  run.trace.RunNumber(u"PlainApplyRepairSuccessCount", totals.successes);
  if (totals.attempts > 0) RescanAfterRepair(run, collected, map);
  return RebindUnits(run, collected, map);
}
