// The snapshot and preparation stages on a formatted document in the document
// host, in both modes: every line's style spans, link and script spans, pass-1
// token text and source reference HTML must be what the document holds, as
// derived from how the document was built.
#include <gtest/gtest.h>

#include <set>

#include "addin/translate_mode.h"
#include "markup/doc_cache_export.h"
#include "markup/line_html.h"
#include "pipeline/rich/rich_stages.h"
#include "pipeline/rich/unit_snapshot.h"
#include "snapshot_fixture.h"
#include "support/scripted_ui.h"

namespace {

using namespace snapshot_test;

// Colours are given in the 0x00BBGGRR layout the document stores, so kRed = 0x0000FF is written to
// the reference HTML as color:#FF0000 (see ARedWordInABoldLineStaysBold); the byte order reverses
// between document and HTML.
constexpr uint32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kYellow = 0x00FFFF;

// A single document covers several kinds of line: inline flags, sizes and colours, a marker pen
// and shading, links, sub/superscript, a fully uniform line, a link-only line, a table whose cells
// become their own units, and two lines whose base style is not plain.
FormattedDocument MixedDocument() {
  FormattedDocument d;
  d.Line({Text(u"Plain start, "), Text(u"bold", Bold()), Text(u" and "), Text(u"italic", Italic()), Text(u", "),
          Text(u"underlined", Underline()), Text(u" or "), Text(u"struck", Strike()), Text(u" words.")});
  d.Line({Text(u"Sizes: "), Text(u"large", Height(1600)), Text(u" and "), Text(u"small", Height(850)),
          Text(u" with "), Text(u"red", Color(kRed)), Text(u" and "), Text(u"blue bold", Color(kBlue) + Bold()),
          Text(u" text.")});
  d.Line({Text(u"A "), Pen(u"highlighted phrase", kYellow), Text(u" and a "), Text(u"shaded", Shade(0xCCFFCC)),
          Text(u" word.")});
  // Two links on one line, one of them italic, so the same line carries both style spans and link
  // spans.
  d.Line({Text(u"See "), Link(u"the manual", "https://example.com/manual;1;0;0", u"https://example.com/manual"),
          Text(u" or "), Link(u"write to us", "mailto:help@example.com", u"mailto:help@example.com", Italic()),
          Text(u" today.")});
  d.Line({Text(u"Water is H"), Text(u"2", Sub()), Text(u"O and E = mc"), Text(u"2", Sup() + Bold()),
          Text(u" holds.")});
  d.Line({Text(u"A plain uniform line without any formatting at all.")});
  d.Line({Text(u"Only a "), Link(u"link", "https://example.org/", u"https://example.org/"), Text(u" here.")});
  // The caption is a normal line; each of the four cells is collected as a separate unit with a
  // nonzero list, which the trace test uses to tell cells from body lines.
  d.LineWithTable({Text(u"Results table:")},
                  {{{Text(u"Cell "), Text(u"one", Bold())}, {Text(u"Cell two plain")}},
                   {{Text(u"Red", Color(kRed)), Text(u" cell")}, {Text(u"Big", Height(2000)), Text(u" cell")}}});
  d.Line({Text(u"Mostly bold text with a ", Bold()), Text(u"red", Bold() + Color(kRed)),
          Text(u" word that stays bold.", Bold())});
  d.Line({Text(u"Mixed "), Text(u"very important", BoldItalic()), Text(u" words, "), Text(u"shaded", Shade(0xDDDDDD)),
          Text(u" text.")});
  return d;
}

// One run's stages over a document: the host, the units as the driver collects
// them, and the run the driver would hand the stages.
class StageRun {
 public:
  // Order matters: the document must be in the host before BuildLineMap reads it through hwp, and
  // the filter must be attached first so block exports are routed through it and counted in
  // blockExports.
  StageRun(dochost::Document doc, int mode) : mode_(mode) {
    host.SetDocument(std::move(doc));
    hwp.AttachDispatch(filter.get());
    run = std::make_unique<RichRun>(hwp, mode);
    for (LineUnit& unit : BuildLineMap(hwp).units) {
      RichUnit rich;
      rich.unit = std::move(unit);
      run->units.push_back(std::move(rich));
    }
    RichRunThreadState& state = CurrentRichRunState();
    // Chained assignment: both flags become true in Vela (LM3) mode and false in the other mode,
    // so one-pass and cache behaviour follow the parameter.
    state.docCacheEnabled = state.strictOnePass = mode == kTranslateModeVela;
  }
  // What the driver does before the snapshots in LM3.
  bool BuildCache() {
    std::u16string warning;
    HwpmlRunCounters counters;
    // The counters from the whole-document export are added to the thread state by hand, which is
    // where ExportsAndParsesAreCountedPerMode later reads exactly one export and one DOM parse.
    const bool ok = run->docCache.EnsureReady(true, true, HostDocumentExporter(hwp), warning, &counters);
    CurrentRichRunState().HwpmlDocExportCallCount += counters.wholeDocumentExports;
    CurrentRichRunState().HwpmlDomDocParseCount += counters.documentDomParses;
    return ok;
  }
  RichStageResult Snapshots() {
    // Only Vela mode needs the document cache before snapshots, and it is built at most once per
    // run because Ready() is checked first.
    if (mode_ == kTranslateModeVela && !run->docCache.Ready()) {
      EXPECT_TRUE(BuildCache());
    }
    RichStageResult result = TakeUnitSnapshots(*run);
    EXPECT_TRUE(result.Ok()) << Utf16ToUtf8(result.message);
    return result;
  }

  // Members initialise in declaration order: host must come before filter, whose initializer reads
  // host.HwpObject(), and state, being first, is built before and destroyed after everything else.
  ScopedRichRun state;
  dochost::DocumentHost host;
  RefPtr<ExportFilter> filter = MakeRef<ExportFilter>(host.HwpObject());
  CHwpObject hwp;
  std::unique_ptr<RichRun> run;

 private:
  int mode_;
};

// The style a parsed pass-2 style HTML gives every visible character, read back
// exactly as a reply is: HTML first, then the inline tokens.
InlineTokenParse ReadBack(const std::u16string& html) {
  // The HTML is parsed first and its plain text then parsed for inline tokens, the same two steps
  // a reply goes through, so a pass here means a reply that echoes the reference HTML would be
  // read back the same way.
  const ParsedHtml parsed = ParseFormattedHtml(html);
  EXPECT_TRUE(parsed.ok) << Utf16ToUtf8(parsed.error);
  return ParseInlineTokens(parsed.plainText, parsed.spans);
}

void ExpectLineAsBuilt(const RichUnit& unit, const ExpectedLine& e) {
  SCOPED_TRACE(Utf16ToUtf8(e.text));
  // The expected length bounds StylesText, so spans that run past the visible text would show up
  // as a difference rather than being cut off silently.
  const size_t length = e.text.size();
  EXPECT_EQ(unit.snapshot.visibleText, e.text);
  EXPECT_EQ(StylesText(unit.sourceStyleSpans, length), StylesText(e.styles));
  EXPECT_EQ(unit.sourceSemanticSpans, e.semantic);
  EXPECT_EQ(unit.pass1InputText, e.tokens);

  // Stripping tags from the reference HTML must give the pass-1 token text exactly, and parsing
  // those tokens must then give back the visible text and every character's absolute style.
  const ParsedHtml parsed = ParseFormattedHtml(unit.sourceReferenceHtml);
  EXPECT_EQ(parsed.plainText, e.tokens) << "stripping the reference HTML gives the token text";
  InlineTokenParse back = ReadBack(unit.sourceReferenceHtml);
  EXPECT_EQ(back.visibleText, e.text);
  EXPECT_EQ(StylesText(back.styleSpans, length), StylesText(e.styles))
      << "each character's style, read back absolutely from " << Utf16ToUtf8(unit.sourceReferenceHtml);
  // Read-back spans are sorted before comparison because the parser's output order need not match
  // the expected order.
  SortSemantic(back.semanticSpans);
  EXPECT_EQ(back.semanticSpans, e.semantic);
  // The line with only a link is uniform, so it must not be pass-2 eligible even though it has a
  // semantic span.
  EXPECT_EQ(unit.pass2Eligible, !e.uniform) << "links alone never make a line eligible";
}

class SnapshotStages : public testing::TestWithParam<int> {};

TEST_P(SnapshotStages, EveryLineCarriesTheFormattingTheDocumentHolds) {
  FormattedDocument doc = MixedDocument();
  const auto expected = doc.Expected();
  StageRun stages(doc.Take(), GetParam());
  // Counts are checked before the snapshots so a mismatch in line mapping stops the test before
  // per-line failures pile up.
  ASSERT_EQ(stages.run->units.size(), expected.size());
  ASSERT_TRUE(stages.Snapshots().Ok());
  PrepareUnits(*stages.run);
  // Units are matched to expected lines by text, not position; with equal counts, seen reaching
  // expected.size() proves each expected line was matched once.
  std::set<std::u16string> seen;
  for (const RichUnit& unit : stages.run->units) {
    const auto e = expected.find(unit.unit.text);
    ASSERT_NE(e, expected.end()) << Utf16ToUtf8(unit.unit.text);
    seen.insert(e->first);
    ExpectLineAsBuilt(unit, e->second);
  }
  EXPECT_EQ(seen.size(), expected.size());
}

TEST_P(SnapshotStages, ExportsAndParsesAreCountedPerMode) {
  FormattedDocument doc = MixedDocument();
  StageRun stages(doc.Take(), GetParam());
  ASSERT_TRUE(stages.Snapshots().Ok());
  PrepareUnits(*stages.run);
  const RichRunThreadState& state = CurrentRichRunState();
  const int units = static_cast<int>(stages.run->units.size());
  // Vela works from the one cached document export and DOM parse and never exports per block; the
  // other mode exports one block per unit plus one document-level pass and parses no DOM.
  if (GetParam() == kTranslateModeVela) {
    EXPECT_EQ(state.HwpmlSaveblockExportCallCount, 0);
    EXPECT_EQ(state.HwpmlDocExportCallCount, 1) << "the one export the cache was built from";
    EXPECT_EQ(state.HwpmlDomDocParseCount, 1);
    EXPECT_EQ(stages.filter->blockExports, 0);
  } else {
    EXPECT_EQ(state.HwpmlSaveblockExportCallCount, units) << "one export per unit, no retry needed";
    EXPECT_EQ(stages.filter->blockExports, units);
    EXPECT_EQ(state.HwpmlDocExportCallCount, 1) << "the document-level pass";
    EXPECT_EQ(state.HwpmlDomDocParseCount, 0);
  }
  dochost::Position s, e;
  // Snapshot stages select text in the host to export it; they must leave no selection behind.
  EXPECT_FALSE(stages.host.Selection(&s, &e)) << "no selection survives the snapshots";
}

TEST_P(SnapshotStages, TheTraceRecordsEveryUnitAndTheRunCounters) {
  TraceOn trace;
  const int mode = GetParam();
  FormattedDocument doc = MixedDocument();
  const auto expected = doc.Expected();
  StageRun stages(doc.Take(), mode);
  stages.run->trace.BeginRun(false);
  ASSERT_TRUE(stages.Snapshots().Ok());
  PrepareUnits(*stages.run);

  const uint32_t units = static_cast<uint32_t>(stages.run->units.size());
  uint32_t mixed = 0;
  // A line counts as mixed if it has non-uniform styles or any semantic span, so the link-only
  // line counts here although it is not pass-2 eligible.
  for (const auto& [text, line] : expected) mixed += !line.uniform || !line.semantic.empty() ? 1 : 0;
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlSelectionOkCount"), units);
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlExportOkCount"), units);
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlParseOkCount"), units);
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlTextMismatchCount"), 0u);
  for (const RichUnit& unit : stages.run->units) EXPECT_EQ(unit.snapshot.warning, u"");
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlWarningCount"), 0u) << "table cells are found in collection order";
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlMixedRunCount"), mixed);
  EXPECT_EQ(trace.RunText(mode, u"Stage"), u"ParseCharPrDefs");
  EXPECT_GT(trace.RunNumber(mode, u"HwpmlNeededCharPrIdCount").value_or(0), 3u);
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlDocExportOk"), 1u);
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlDocInlineParseOk"), 1u);
  // One marker-pen piece and three link pieces exist in MixedDocument, giving the counts 1 and 3.
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlDocInlineMarkpenRunCount"), 1u);
  EXPECT_EQ(trace.RunNumber(mode, u"HwpmlDocInlineHyperlinkRunCount"), 3u);
  if (mode == kTranslateModeVela) {
    EXPECT_EQ(trace.RunText(mode, u"HwpmlRunRefIdNote"), u"LM3 uses document-global DOM IDs (no saveblock-local remap).");
    EXPECT_EQ(trace.RunNumber(mode, u"HwpmlDomDocCached"), 1u);
  } else {
    EXPECT_EQ(trace.RunText(mode, u"HwpmlRunRefIdNote"),
              u"saveblock-local ids; use HwpmlRunDocCharPrIdPreview for doc/header-equivalent ids");
    EXPECT_EQ(trace.RunNumber(mode, u"HwpmlDocCharPrUnresolvedRunCount"), 0u);
    EXPECT_GT(trace.RunNumber(mode, u"HwpmlDocCharPrMappedRunCount").value_or(0), units);
    EXPECT_EQ(trace.RunNumber(mode, u"HwpmlDocMarkpenRecoveredUnitCount"), 0u);
  }
  for (const RichUnit& unit : stages.run->units) {
    const int line = unit.unit.line;
    SCOPED_TRACE(line);
    const ExpectedLine& e = expected.at(unit.unit.text);
    EXPECT_EQ(trace.UnitText(mode, line, u"Pass1TextSource"), u"HWPML2X");
    EXPECT_EQ(trace.UnitText(mode, line, u"SourceUnitText.Preview"), e.text);
    EXPECT_EQ(trace.UnitText(mode, line, u"Pass1InputText.Preview"), e.tokens);
    EXPECT_EQ(trace.UnitText(mode, line, u"SourceReferenceHtml.Preview"), TracePreview(unit.sourceReferenceHtml));
    EXPECT_EQ(trace.UnitNumber(mode, line, u"Pass2Eligible"), e.uniform ? 0u : 1u);
    const auto links = std::count_if(e.semantic.begin(), e.semantic.end(),
                                     [](const SemanticSpan& s) { return s.kind == kSemanticLink; });
    EXPECT_EQ(trace.UnitNumber(mode, line, u"HwpmlHyperlinkRunCount"), static_cast<uint32_t>(links));
    EXPECT_EQ(trace.UnitText(mode, line, u"SourceBaseStyle"), StyleSummary(unit.sourceBaseStyle));
    // The whole-document scan renders the text flow; table cells are not in it.
    if (mode != kTranslateModeVela) {
      // 0xFFFFFFFF means the document scan found no hit, so body lines (list 0) must have a start
      // and table cells must not.
      EXPECT_EQ(trace.UnitNumber(mode, line, u"HwpmlDocInlineTextHitStart") != 0xFFFFFFFFu, unit.unit.list == 0);
      // Every run's id must map to a document-level id; "->doc?" marks an unresolved mapping and
      // must not appear.
      const auto ids = trace.UnitText(mode, line, u"HwpmlRunDocCharPrIdPreview").value_or(u"");
      EXPECT_NE(ids.find(u"->doc"), std::u16string::npos);
      EXPECT_EQ(ids.find(u"->doc?"), std::u16string::npos);
    }
  }
}

TEST_P(SnapshotStages, ProgressMovesFromFiveToThirtyOnePositionPerUnit) {
  lumora_test::ScopedUi ui;
  FormattedDocument doc = MixedDocument();
  StageRun stages(doc.Take(), GetParam());
  ASSERT_TRUE(stages.run->progress.Open());
  ASSERT_TRUE(stages.Snapshots().Ok());
  std::vector<int> positions;
  for (const lumora_test::ProgressEvent& event : ui.ui().progress)
    if (event.kind == lumora_test::ProgressEventKind::Progress) positions.push_back(event.position);
  const int n = static_cast<int>(stages.run->units.size());
  std::vector<int> want = {5};
  // Positions start at 5 and rise by integer steps of 25/n; for n = 10 they run 7, 10, 12, 15 ...
  // 30, and the last always equals 30 because (n)*25/n is exactly 25.
  for (int i = 0; i < n; ++i) want.push_back(5 + (i + 1) * 25 / n);
  EXPECT_EQ(positions, want);
  EXPECT_EQ(want.back(), 30);
}

// Both suites run once per mode, named Lm2 and Lm3 after the parameter.
INSTANTIATE_TEST_SUITE_P(Modes, SnapshotStages, testing::Values(kTranslateModeTranslate2, kTranslateModeVela),
                         [](const auto& info) { return info.param == kTranslateModeVela ? "Lm3" : "Lm2"; });

// The reference HTML is written against the default style: every span states
// its flags, size and colours outright, whatever the line's base style is.
class AbsoluteReferenceHtml : public testing::TestWithParam<int> {
 protected:
  // The StageRun is kept in the fixture so the returned reference stays valid until the next
  // Prepared call or the end of the test.
  const RichUnit& Prepared(const std::vector<Piece>& pieces) {
    FormattedDocument doc;
    doc.Line(pieces);
    stages_ = std::make_unique<StageRun>(doc.Take(), GetParam());
    EXPECT_TRUE(stages_->Snapshots().Ok());
    PrepareUnits(*stages_->run);
    return stages_->run->units.at(0);
  }
  // The style read back from the HTML at the first character of `word`.
  static HtmlSpanStyle StyleAt(const RichUnit& unit, std::u16string_view word) {
    const InlineTokenParse back = ReadBack(unit.sourceReferenceHtml);
    const int32_t at = static_cast<int32_t>(back.visibleText.find(word));
    // Spans are half-open, so a character at a span's end belongs to the next span.
    for (const StyledSpan& s : back.styleSpans)
      if (s.start <= at && at < s.end) return s.style;
    ADD_FAILURE() << "no span over " << Utf16ToUtf8(word);
    return {};
  }

 private:
  std::unique_ptr<StageRun> stages_;
};

TEST_P(AbsoluteReferenceHtml, ARedWordInABoldLineStaysBold) {
  const RichUnit& unit = Prepared({Text(u"Mostly bold text with a ", Bold()), Text(u"red", Bold() + Color(kRed)),
                                   Text(u" word that stays bold.", Bold())});
  EXPECT_TRUE(unit.sourceBaseStyle.bold) << "the base style is still the longest run's";
  EXPECT_TRUE(unit.pass2Eligible);
  const HtmlSpanStyle red = StyleAt(unit, u"red");
  EXPECT_TRUE(red.bold) << Utf16ToUtf8(unit.sourceReferenceHtml);
  EXPECT_TRUE(red.hasTextColor);
  EXPECT_EQ(red.textColor, kRed);
  // The red word is wrapped in <b> even though the line's base style is already bold, and also
  // states its size outright, showing the HTML never leans on the base.
  EXPECT_NE(unit.sourceReferenceHtml.find(u"<b><span style=\"color:#FF0000; font-size:10pt;\">red</span></b>"),
            std::u16string::npos)
      << Utf16ToUtf8(unit.sourceReferenceHtml);
}

TEST_P(AbsoluteReferenceHtml, PlainRunsAroundABoldItalicBaseStatePlain) {
  const RichUnit& unit = Prepared({Text(u"Mixed "), Text(u"very important", BoldItalic()), Text(u" words, "),
                                   Text(u"shaded", Shade(0xDDDDDD)), Text(u" text.")});
  EXPECT_TRUE(unit.sourceBaseStyle.bold && unit.sourceBaseStyle.italic) << "the longest run is bold italic";
  EXPECT_TRUE(unit.pass2Eligible);
  for (std::u16string_view plain : {u"Mixed", u"words", u"text"}) {
    const HtmlSpanStyle s = StyleAt(unit, plain);
    EXPECT_FALSE(s.bold || s.italic) << Utf16ToUtf8(plain) << " in " << Utf16ToUtf8(unit.sourceReferenceHtml);
    EXPECT_FALSE(s.hasBackColor);
  }
  const HtmlSpanStyle strong = StyleAt(unit, u"very important");
  EXPECT_TRUE(strong.bold && strong.italic);
  const HtmlSpanStyle shaded = StyleAt(unit, u"shaded");
  EXPECT_TRUE(shaded.hasBackColor && !shaded.bold && !shaded.italic);
  // The bold-italic base must not wrap the opening plain word in bold.
  EXPECT_EQ(unit.sourceReferenceHtml.find(u"<b>Mixed"), std::u16string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, AbsoluteReferenceHtml, testing::Values(kTranslateModeTranslate2, kTranslateModeVela),
                         [](const auto& info) { return info.param == kTranslateModeVela ? "Lm3" : "Lm2"; });

}  // namespace
