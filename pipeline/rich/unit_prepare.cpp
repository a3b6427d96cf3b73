/*
 * Prepares each snapshotted unit for translation by resolving its character property definitions,
 * building its style and semantic spans, and deriving a base style. It also produces the pass-1
 * input text and the reference HTML, and decides pass-2 eligibility. PrepareUnits handles units in
 * list order, reading definitions before preparing the source, because the spans are built from
 * those definitions. When run.mode is kTranslateModeVela, definitions come from the run's document
 * cache and the cache state is recorded at the end. Otherwise each unit reads its own raw
 * fragment, and a document-wide pass follows.
 */
#include "pipeline/rich/unit_prepare.h"

#include <set>

#include "addin/translate_mode.h"
#include "markup/charpr_reader.h"
#include "markup/html_entities.h"
#include "markup/semantic_spans.h"
#include "markup/style_spans.h"
#include "pipeline/rich/boundary_pass1.h"
#include "pipeline/rich/doc_charpr_pass.h"
#include "pipeline/rich/pass2_format.h"
#include "pipeline/rich/reference_html.h"
#include "pipeline/rich/rich_stages.h"
#include "pipeline/rich/run_trace_writer.h"
#include "pipeline/rich/snapshot_previews.h"

namespace {

constexpr char16_t kStageParseCharPrDefs[] = u"ParseCharPrDefs";
constexpr char16_t kPass1InputPrefix[] = u"Pass1Input";
constexpr int kStyleSpansPreviewFromLine = 9;

int Length(const std::u16string& text) { return static_cast<int>(text.size()); }

void BuildSpans(RichRun& run, RichUnit& unit) {
  const HwpmlUnitSnapshot& s = unit.snapshot;
  const bool lm3 = run.mode == kTranslateModeVela;
  // In LM3 a fragment without a warning of its own is judged by the document's.
  const std::u16string_view runWarning = lm3 ? std::u16string_view(run.docCache.InlineWarning()) : u"";
  unit.sourceStyleSpans = BuildStyleSpans(s, unit.charPrDefs, lm3, runWarning);
  unit.sourceSemanticSpans = BuildSemanticSpans(s, unit.charPrDefs);
  // Link styles are matched against the style spans over the visible text's length and kept in
  // link order. The pass-3 link-style step indexes them that way.
  unit.sourceLinkStyles = LinkStyleSources(unit.sourceSemanticSpans, unit.sourceStyleSpans, Length(s.visibleText));
}

void SetBaseStyle(RichRun& run, RichUnit& unit) {
  const DominantStyle base = DominantSpanStyle(unit.sourceStyleSpans);
  unit.hasSourceBaseStyle = base.found;
  unit.sourceBaseStyle = base.found ? base.style : HtmlSpanStyle{};
  const int line = unit.unit.line;
  run.trace.UnitString(line, u"SourceBaseStyle", StyleSummary(unit.sourceBaseStyle));
  run.trace.UnitNumber(line, u"SourceBaseStyleHasBackground", unit.sourceBaseStyle.hasBackColor ? 1 : 0);
  if (line >= kStyleSpansPreviewFromLine)
    run.trace.UnitString(line, u"SourceStyleSpansPreview", SpanListSummary(unit.sourceStyleSpans));
}

// The visible text with its link and script tokens; the plain text when the
// spans cannot be written as tokens.
std::u16string TokenText(RichRun& run, const RichUnit& unit) {
  std::u16string tokens, warning;
  // When tokenizing fails, the warning is traced and the plain visible text is returned, so pass 1
  // still gets the unit's text.
  if (TokenizeSemanticSpans(unit.snapshot.visibleText, unit.sourceSemanticSpans, tokens, &warning)) return tokens;
  run.trace.UnitString(unit.unit.line, u"Pass1TokenizeWarning", warning);
  return unit.snapshot.visibleText;
}

// A boundary line of a selection sends only its selected part, as plain text.
std::u16string Pass1Text(RichRun& run, const RichUnit& unit, const std::u16string& tokens) {
  if (!run.selectionMode) return tokens;
  const BoundaryPass1 cut = TrimBoundaryPass1(run.boundaryTrim, unit.unit.line, unit.snapshot.visibleText);
  if (!cut.applies) return tokens;
  // A trim that applies but leaves nothing falls back to the full token text and flags the empty
  // case in the trace.
  if (cut.text.empty()) {
    run.trace.UnitNumber(unit.unit.line, u"SelectionBoundaryTrimPass1Empty", 1);
    return tokens;
  }
  run.trace.UnitNumber(unit.unit.line, u"SelectionBoundaryTrimPass1", 1);
  return cut.text;
}

}  // namespace

void ReadUnitCharPrDefs(RichRun& run, RichUnit& unit) {
  const HwpmlUnitSnapshot& s = unit.snapshot;
  const bool lm3 = run.mode == kTranslateModeVela;
  unit.charPrDefs.clear();
  std::u16string warning;
  // Definitions are looked up only when the snapshot has ids and a source exists: the document
  // cache in that mode, or a non-empty raw fragment otherwise. Otherwise the map stays cleared and
  // a zero count is traced.
  if (!s.distinctCharPrIds.empty() && (lm3 || !s.raw.empty())) {
    if (lm3)
      unit.charPrDefs = run.docCache.CharPrDefsFor(&s.distinctCharPrIds, &warning);
    else
      ReadCharPrDefs(s.raw, unit.charPrDefs, &s.distinctCharPrIds, &warning);
  }
  const int line = unit.unit.line;
  run.trace.UnitNumber(line, u"HwpmlResolvedCharPrDefCount", static_cast<int64_t>(unit.charPrDefs.size()));
  run.trace.UnitString(line, u"HwpmlLocalCharPrParseWarning", warning);
  run.trace.UnitString(line, u"HwpmlRunAttrPreview", RunAttrPreview(s.runRefs, unit.charPrDefs));
}

void PrepareUnitSource(RichRun& run, RichUnit& unit) {
  const int line = unit.unit.line;
  BuildSpans(run, unit);
  SetBaseStyle(run, unit);
  const std::u16string tokens = TokenText(run, unit);
  unit.pass1InputText = Pass1Text(run, unit, tokens);
  run.trace.UnitString(line, u"Pass1InputText", unit.pass1InputText, true);
  RunTraceUnitWriter writer(run.trace);
  RecordLinkTokenStats(writer, line, kPass1InputPrefix, unit.pass1InputText);

  // The reference HTML is built from the token text, not from the pass-1 input, which a selection
  // boundary may have trimmed.
  unit.sourceReferenceHtml =
      BuildSourceReferenceHtml(tokens, Length(unit.snapshot.visibleText), unit.sourceStyleSpans);
  if (!unit.sourceReferenceHtml.empty())
    run.trace.UnitString(line, u"SourceReferenceHtml", unit.sourceReferenceHtml, true);
  // Eligibility depends on the base style and the reference HTML set just above, so it must come
  // after them.
  unit.pass2Eligible = IsPass2Eligible(unit.sourceStyleSpans, unit.sourceBaseStyle, unit.sourceReferenceHtml);
  run.trace.UnitNumber(line, u"Pass2Eligible", unit.pass2Eligible ? 1 : 0);
}

void PrepareUnits(RichRun& run) {
  run.trace.MarkStage(kStageParseCharPrDefs);
  // The distinct ids across all units are gathered only to count them for the trace. Each unit
  // still resolves its own.
  std::set<int> needed;
  for (const RichUnit& unit : run.units) needed.insert(unit.snapshot.distinctCharPrIds.begin(),
                                                       unit.snapshot.distinctCharPrIds.end());
  run.trace.RunNumber(u"HwpmlNeededCharPrIdCount", static_cast<int64_t>(needed.size()));
  for (RichUnit& unit : run.units) {
    ReadUnitCharPrDefs(run, unit);
    PrepareUnitSource(run, unit);
  }
  if (run.mode == kTranslateModeVela)
    RecordDocCacheState(run);
  else
    RunDocCharPrPass(run);
}
