/*
 * Finds each planned unit's live unit after the apply, in two passes. The first pass uses the
 * unit's own line through the line map. The second pass runs only for units still unbound and
 * searches by text, then by joining the units of the original paragraph. Each attempt tries the
 * plan's text first, then the forms with the spaces beside a leading or trailing link removed.
 * used_ collects the live indices already taken. bound_ and hits_ hold the per-unit outcome, which
 * Finish copies onto each unit and traces.
 */
#include "pipeline/rich/rebind.h"

#include <optional>
#include <set>

#include "common/text.h"
#include "hwp/log_format.h"
#include "hwp/unit_match.h"
#include "markup/html_style.h"
#include "markup/link_trace.h"
#include "pipeline/rich/link_gaps.h"

namespace {

// Line-map mismatches are recorded only for lines from 9 on.
constexpr int32_t kDetailFromLine = 9;
constexpr char16_t kLineMismatch[] = u"line_map_mismatch line=%d livePara=(%ld,%ld) liveLen=%d expectedLen=%d";
constexpr char16_t kGapDiag[] = u"%s expectedLen=%d collapsedLen=%d start=%d count=%d strategy=%s";
constexpr char16_t kNotFound[] = u"live_unit_not_found";
constexpr char16_t kLeadingDropped[] = u"leading_link_spaces_dropped";
constexpr char16_t kTrailingDropped[] = u"trailing_link_spaces_dropped";
constexpr char16_t kLeadingSuffix[] = u"_link_gap_collapse";
constexpr char16_t kTrailingSuffix[] = u"_trailing_link_gap_collapse";

// One way of reading the plan's text: as planned, or with the spaces next to a
// link taken out.
struct ExpectedForm {
  std::u16string text;
  std::u16string suffix;  // appended to the strategy name
  // Empty for the form taken as planned; when set, Take records the gap on the binding and in the
  // trace.
  std::optional<LinkGap> gap;
  const char16_t* gapName = nullptr;
};

struct Hit {
  LineUnit unit;
  // Where the planned text begins inside the live unit's text; above 0 the strategy name says
  // substring.
  int32_t offset = 0;
  std::u16string strategy;
};

int Len(std::u16string_view text) { return static_cast<int>(text.size()); }

std::vector<ExpectedForm> ExpectedForms(const UnitPlan& plan) {
  // Order matters, because the first form that matches wins: the plan as is, then the leading-link
  // gap form, then the trailing one.
  std::vector<ExpectedForm> forms{{plan.finalVisibleText, {}, std::nullopt, nullptr}};
  if (std::optional<LinkGap> gap = LeadingLinkGap(plan)) forms.push_back({gap->text, kLeadingSuffix, gap, kLeadingDropped});
  if (std::optional<LinkGap> gap = TrailingLinkGap(plan))
    forms.push_back({gap->text, kTrailingSuffix, gap, kTrailingDropped});
  return forms;
}

class Rebinder {
 public:
  Rebinder(RichRun& run, const std::vector<LineUnit>& live, const LiveLineMap& map)
      : run_(run), live_(live), map_(map), bound_(run.units.size()), hits_(run.units.size()) {}

  std::vector<LineUnit> Run() {
    // The unit's own line first, for every unit, so that a search by text for one
    // unit never takes the line another unit is still standing on (duplicate
    // paragraphs hold the same text).
    for (size_t i = 0; i < run_.units.size(); ++i) BindByLine(i);
    for (size_t i = 0; i < run_.units.size(); ++i)
      if (!hits_[i]) BindBySearch(i);
    std::vector<LineUnit> result(run_.units.size());
    // An unbound unit leaves its slot a default LineUnit.
    for (size_t i = 0; i < run_.units.size(); ++i) Finish(i, result[i]);
    return result;
  }

 private:
  void BindByLine(size_t i) {
    const RichUnit& unit = run_.units[i];
    const size_t at = map_.Find(unit.unit.line);
    // No live unit was mapped to this unit's line.
    if (at == LiveLineMap::npos) return;
    for (const ExpectedForm& form : ExpectedForms(unit.plan)) {
      int32_t offset = 0;
      std::u16string kind;
      if (!MatchUnitText(live_[at], form.text, &offset, &kind)) {
        // Only the form taken as planned records a mismatch, so each unit adds at most one
        // mismatch record here.
        if (!form.gap) RecordLineMismatch(unit, live_[at]);
        continue;
      }
      used_.insert(at);
      // For example, offset 3 matched through the leading-gap form gives
      // "line_substring_link_gap_collapse".
      const std::u16string name = offset > 0 ? u"line_substring" : u"line_text";
      Take(i, form, Hit{live_[at], offset, name + form.suffix});
      return;
    }
  }

  void BindBySearch(size_t i) {
    const RichUnit& unit = run_.units[i];
    std::u16string diag;
    // diag collects each attempt's diagnostics across all forms, joined by " | ", and is recorded
    // once, on success or after every form has failed.
    for (const ExpectedForm& form : ExpectedForms(unit.plan)) {
      UnitChoice choice;
      std::u16string textDiag, paraDiag;
      if (ChooseUnitForText(live_, used_, form.text, &choice, &textDiag)) {
        used_.insert(choice.index);
        AddDiag(diag, textDiag);
        Record(unit, u"Pass3LiveUnitRebindDiag", diag);
        const std::u16string name = choice.offset > 0 ? u"substring" : u"text_match";
        return Take(i, form, Hit{choice.unit, choice.offset, name + form.suffix});
      }
      AddDiag(diag, textDiag);
      // Joins live units of the paragraph the unit was first collected from (its original list and
      // para).
      if (AggregateParagraphUnits(live_, unit.unit.list, unit.unit.para, form.text, used_, &choice, &paraDiag)) {
        AddDiag(diag, paraDiag);
        Record(unit, u"Pass3LiveUnitRebindDiag", diag);
        const std::u16string name = choice.offset > 0 ? u"para_substring" : u"para_exact";
        return Take(i, form, Hit{choice.unit, choice.offset, name + form.suffix});
      }
      AddDiag(diag, paraDiag);
    }
    Record(unit, u"Pass3LiveUnitRebindDiag", diag);
  }

  void Take(size_t i, const ExpectedForm& form, Hit hit) {
    LiveBinding& b = bound_[i];
    b.bound = true;
    b.strategy = hit.strategy;
    b.offset = hit.offset;
    // Only collapsed forms carry a gap; its start and count go onto the binding and into the
    // trace.
    if (form.gap) {
      b.gapStart = form.gap->start;
      b.gapCount = form.gap->count;
      const int line = run_.units[i].unit.line;
      run_.trace.UnitString(line, u"Pass3LiveUnitGapCollapse", form.gapName);
      run_.trace.UnitNumber(line, u"Pass3LiveUnitGapCollapseStart", form.gap->start);
      run_.trace.UnitNumber(line, u"Pass3LiveUnitGapCollapseCount", form.gap->count);
      run_.trace.UnitString(line, u"Pass3LiveUnitLinkGapCollapseDiag",
                            Format16(kGapDiag, form.gapName, Len(run_.units[i].plan.finalVisibleText),
                                     Len(form.text), form.gap->start, form.gap->count, hit.strategy.c_str()));
    }
    hits_[i] = std::move(hit);
  }

  void Finish(size_t i, LineUnit& out) {
    RichUnit& unit = run_.units[i];
    const int line = unit.unit.line;
    // The binding is copied even for an unbound unit, whose binding keeps bound false.
    unit.binding = bound_[i];
    RunTrace& trace = run_.trace;
    if (!hits_[i]) {
      trace.UnitString(line, u"Pass3ExpectedVisibleText", unit.plan.finalVisibleText, true);
      trace.UnitString(line, u"Pass3ApplyWarning", kNotFound);
      return;
    }
    out = hits_[i]->unit;
    trace.UnitString(line, u"Pass3LiveUnitRebind", unit.binding.strategy);
    trace.UnitNumber(line, u"Pass3LiveUnitRebindOffset", unit.binding.offset);
    // Traced as (list,para,pos..endPos) of the live unit.
    trace.UnitString(line, u"Pass3LiveUnitAnchor", Format16(u"(%ld,%ld,%ld..%ld)", L(out.list), L(out.para),
                                                            L(out.pos), L(out.endPos)));
    trace.UnitString(line, u"Pass3LiveUnitText", out.text, true);
    trace.UnitNumber(line, u"Pass3LiveUnitOffset", unit.binding.offset);
    trace.UnitString(line, u"Pass3ApplyStyleSpans", SpanListSummary(unit.plan.styleSpans));
    trace.UnitString(line, u"Pass3ApplySemanticSpans", SemanticSpanSummary(unit.plan.semanticSpans));
  }

  void RecordLineMismatch(const RichUnit& unit, const LineUnit& live) {
    if (unit.unit.line < kDetailFromLine) return;
    Record(unit, u"Pass3LiveUnitLineMapMismatch",
           Format16(kLineMismatch, unit.unit.line, L(live.list), L(live.para), Len(live.text),
                    Len(unit.plan.finalVisibleText)));
  }

  void Record(const RichUnit& unit, std::u16string_view name, std::u16string_view text) {
    run_.trace.UnitString(unit.unit.line, name, text);
  }

  // Empty parts are skipped, and the separator goes only between two non-empty parts.
  static void AddDiag(std::u16string& diag, const std::u16string& part) {
    if (part.empty()) return;
    if (!diag.empty()) diag += u" | ";
    diag += part;
  }

  RichRun& run_;
  const std::vector<LineUnit>& live_;
  const LiveLineMap& map_;
  // Live indices already taken, passed to both searches so that a text match does not reuse a line
  // another unit holds.
  std::set<size_t> used_;
  std::vector<LiveBinding> bound_;
  std::vector<std::optional<Hit>> hits_;
};

}  // namespace

// A fresh Rebinder per call, so used_ and the results never carry over between runs.
std::vector<LineUnit> RebindUnits(RichRun& run, const std::vector<LineUnit>& live, const LiveLineMap& map) {
  return Rebinder(run, live, map).Run();
}
