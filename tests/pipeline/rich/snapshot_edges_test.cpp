// The snapshot loop's edge cases on a small document: retries, refused and
// failing exports with the extraction error, Stop, the LM3 cache's failures and
// counters, the fragment kept whole, marker pens recovered from the document,
// and the boundary lines of a selection run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "addin/translate_mode.h"
#include "markup/doc_cache_export.h"
#include "markup/line_html.h"
#include "pipeline/rich/doc_charpr_pass.h"
#include "pipeline/rich/rich_stages.h"
#include "pipeline/rich/unit_snapshot.h"
#include "snapshot_fixture.h"
#include "support/scripted_ui.h"

namespace {

using namespace snapshot_test;

// The pen colour of SmallDocument's third line, also the back colour the recovered highlight is
// expected to carry.
constexpr uint32_t kYellow = 0x00FFFF;

// Three lines: plain, one bold word, a marker-pen word.
dochost::Document SmallDocument() {
  FormattedDocument d;
  d.Line({Text(u"First line here.")});
  d.Line({Text(u"Second line with "), Text(u"bold", Bold()), Text(u" inside.")});
  d.Line({Text(u"Third "), Pen(u"marked", kYellow), Text(u" line.")});
  return d.Take();
}

struct Outcome {
  RichStageResult result;
  std::unique_ptr<RichRun> run;
};

struct Fixture {
  // hwp wraps the export filter, not the host's object, so every block export passes through
  // onBlock and is counted; the cache and strict switches are on only for Vela mode.
  explicit Fixture(int mode) {
    host.SetDocument(SmallDocument());
    hwp.AttachDispatch(filter.get());
    run = std::make_unique<RichRun>(hwp, mode);
    for (LineUnit& unit : BuildLineMap(hwp).units) {
      RichUnit rich;
      rich.unit = std::move(unit);
      run->units.push_back(std::move(rich));
    }
    RichRunThreadState& state = CurrentRichRunState();
    state.docCacheEnabled = state.strictOnePass = mode == kTranslateModeVela;
  }
  // Builds the LM3 document cache from the host's export; the warning is discarded.
  bool BuildCache() {
    std::u16string warning;
    return run->docCache.EnsureReady(true, true, HostDocumentExporter(hwp), warning);
  }
  // The whole document as its export gives it.
  std::u16string DocumentXml() { return Utf8ToUtf16(host.SaveXml()); }

  ScopedRichRun state;
  lumora_test::ScopedUi ui;
  TraceOn trace;
  dochost::DocumentHost host;
  RefPtr<ExportFilter> filter = MakeRef<ExportFilter>(host.HwpObject());
  CHwpObject hwp;
  std::unique_ptr<RichRun> run;
};

struct EdgeCase {
  // Each case runs TakeUnitSnapshots after arrange, then checks the outcome, the warning and its
  // own check.
  const char* name;
  int mode;
  std::function<void(Fixture&)> arrange;
  RichStageResult::Outcome outcome;
  std::u16string warning;  // of the unit that ended the run (failures), or of line 2
  std::function<void(Fixture&, const RichStageResult&)> check;
};

// The expected extraction error; sel, exp, parse and match are printed as the 0/1 flags the
// message shows.
std::u16string ExtractionMessage(int line, const char16_t* action, int sel, int exp, int parse, int match,
                                 const char16_t* warning) {
  return Format16(u"HWPML2X extraction failed for [Line-%d].\r\n\r\n"
                  u"%s is currently HWPML2X-only for extraction to support format-map IDs.\r\n"
                  u"Use 'Translate (Lumora)' if you need a best-effort text-only translation for this document.\r\n\r\n"
                  u"selectionOk=%d exportOk=%d parseOk=%d textMatchesUnit=%d warning=%s",
                  line, action, sel, exp, parse, match, warning);
}

// The failure message must also appear as the run's HwpmlFatal trace, with the unit's export flag
// and warning, while the run-level counters are written only after a whole loop.
void ExpectPlainFailure(Fixture& f, const RichStageResult& r, int line, int sel, int exp, int parse, int match,
                        const char16_t* warning) {
  const char16_t* action = f.run->mode == kTranslateModeVela ? u"Vela Translate" : u"Translate2 (Lumora)";
  EXPECT_EQ(r.status, u"HwpmlExtractionFailed");
  EXPECT_EQ(r.title, std::u16string(action) + u" HWPML2X Error");
  EXPECT_EQ(r.message, ExtractionMessage(line, action, sel, exp, parse, match, warning));
  EXPECT_EQ(f.trace.RunText(f.run->mode, u"HwpmlFatal"), r.message);
  EXPECT_EQ(f.trace.UnitNumber(f.run->mode, line, u"HwpmlExportOk"), static_cast<uint32_t>(exp));
  EXPECT_EQ(f.trace.UnitText(f.run->mode, line, u"HwpmlWarning"), warning);
  EXPECT_FALSE(f.trace.RunNumber(f.run->mode, u"HwpmlExportOkCount")) << "counters only after a whole loop";
}

const std::vector<EdgeCase>& Cases() {
  using O = RichStageResult::Outcome;
  static const std::vector<EdgeCase> cases = {
      {"EmptyFirstExportIsTakenAgainParagraphWide", kTranslateModeTranslate2,
       [](Fixture& f) { f.filter->onBlock = [](int n, std::u16string& text) { if (n == 2) text.clear(); }; },
       O::Ok, u"",
       [](Fixture& f, const RichStageResult&) {
         EXPECT_EQ(f.filter->blockExports, 4) << "line 2 exported twice";
         EXPECT_EQ(CurrentRichRunState().HwpmlSaveblockExportCallCount, 4);
         EXPECT_TRUE(f.run->units[1].snapshot.textMatchesUnit);
         EXPECT_EQ(f.run->units[1].snapshot.runRefs.size(), 3u);
       }},
      {"ExportThatStaysEmptyEndsTheRun", kTranslateModeTranslate2,
       [](Fixture& f) { f.filter->onBlock = [](int n, std::u16string& text) { if (n >= 2) text.clear(); }; },
       O::Failed, u"hwpml_saveblock_unavailable",
       [](Fixture& f, const RichStageResult& r) {
         ExpectPlainFailure(f, r, 2, 1, 0, 0, 0, u"hwpml_saveblock_unavailable");
         EXPECT_EQ(f.filter->blockExports, 3) << "the unit and its paragraph-wide retry; line 3 never";
       }},
      {"WrongTextShowsTheFragmentAndWhereItIsKept", kTranslateModeTranslate2,
       [](Fixture& f) {
         f.filter->onBlock = [](int, std::u16string& text) {
           const size_t at = text.find(u"Second");
           if (at != std::u16string::npos) text.replace(at, 6, u"Secund");
         };
       },
       O::Failed, u"hwpml_visible_text_mismatch",
       [](Fixture& f, const RichStageResult& r) {
         const std::u16string& raw = f.run->units[1].snapshot.raw;
         ASSERT_GT(raw.size(), 768u);
         const std::u16string head =
             ExtractionMessage(2, u"Translate2 (Lumora)", 1, 1, 1, 0, u"hwpml_visible_text_mismatch");
         // The preview keeps the first 768 characters; a raw fragment of 1000 characters would end
         // "... [truncated 232 chars]".
         const std::u16string tail = raw.substr(0, 768) +
                                     Format16(u"... [truncated %d chars]", static_cast<int>(raw.size() - 768)) +
                                     u"\r\n\r\nFull HWPML2X(saveblock) is stored chunked in registry at:\r\n"
                                     u"HKCU\\Software\\Lumora\\LM2Debug\\LastRun\\Units\\Line-2\\HwpmlRaw.###";
         EXPECT_EQ(r.message, head + u"\r\n\r\nHWPML2X(saveblock) preview:\r\n" + tail);
         EXPECT_EQ(f.trace.UnitText(0, 2, u"HwpmlRawPreview"), raw.substr(0, 768));
         EXPECT_TRUE(f.trace.UnitNumber(0, 2, u"HwpmlRaw.ChunkCount")) << "the whole fragment, without capture";
         EXPECT_EQ(f.trace.UnitText(0, 2, u"SourceUnitText.Preview"), u"Second line with bold inside.");
       }},
      {"NeighbourTextAroundTheUnitIsTrimmedAway", kTranslateModeTranslate2,
       [](Fixture& f) {
         const std::u16string whole = f.DocumentXml();
         f.filter->onBlock = [whole](int n, std::u16string& text) { if (n == 2) text = whole; };
       },
       O::Ok, u"hwpml_visible_superstring_trimmed",
       [](Fixture& f, const RichStageResult&) {
         const RichUnit& unit = f.run->units[1];
         EXPECT_EQ(unit.snapshot.visibleText, u"Second line with bold inside.");
         ASSERT_EQ(unit.snapshot.runRefs.size(), 3u);
         EXPECT_EQ(unit.snapshot.runRefs[1].start, 17);
         EXPECT_EQ(unit.snapshot.runRefs[1].end, 21);
         EXPECT_EQ(f.trace.RunNumber(0, u"HwpmlWarningCount"), 1u);
         EXPECT_EQ(f.filter->blockExports, 3) << "a trimmed exact text needs no retry";
       }},
      {"FragmentWithoutIdsIsKeptWholeWithoutCapture", kTranslateModeTranslate2,
       [](Fixture& f) {
         f.filter->onBlock = [](int n, std::u16string& text) {
           if (n != 1) return;
           for (size_t at = text.find(u" CharShape=\""); at != std::u16string::npos; at = text.find(u" CharShape=\""))
             text.erase(at, text.find(u'"', at + 12) + 1 - at);
         };
       },
       O::Ok, u"",
       [](Fixture& f, const RichStageResult&) {
         EXPECT_TRUE(f.run->units[0].snapshot.distinctCharPrIds.empty());
         EXPECT_EQ(f.trace.UnitNumber(0, 1, u"HwpmlForcedRawCaptureBecauseNoRunIds"), 1u);
         EXPECT_TRUE(f.trace.UnitNumber(0, 1, u"HwpmlRaw.ChunkCount"));
         EXPECT_FALSE(f.trace.UnitNumber(0, 2, u"HwpmlForcedRawCaptureBecauseNoRunIds"));
         EXPECT_FALSE(f.trace.UnitNumber(0, 2, u"HwpmlRaw.ChunkCount")) << "content capture is off";
       }},
      {"UnitThatCannotBeSelectedEndsTheRun", kTranslateModeTranslate2,
       [](Fixture& f) {
         LineUnit& unit = f.run->units[1].unit;
         unit.list = 99;
         unit.text = u"Nowhere in this document";
         unit.posSet = nullptr;
       },
       O::Failed, u"selection_failed",
       [](Fixture& f, const RichStageResult& r) {
         ExpectPlainFailure(f, r, 2, 0, 0, 0, 0, u"selection_failed");
         EXPECT_EQ(f.filter->blockExports, 1) << "nothing is exported without a selection";
       }},
      {"StopIsSeenBeforeTheThirdUnit", kTranslateModeTranslate2, [](Fixture& f) { f.ui.ui().stopAtPump = 3; },
       O::Canceled, u"",
       [](Fixture& f, const RichStageResult& r) {
         EXPECT_EQ(r.status, u"Canceled");
         EXPECT_EQ(f.filter->blockExports, 2);
         EXPECT_TRUE(f.run->units[2].snapshot.visibleText.empty());
       }},
      {"Lm3UnitTheCacheCannotPlaceEndsTheRun", kTranslateModeVela,
       [](Fixture& f) {
         // The cache is built first so that only the changed unit text is missing from it.
         ASSERT_TRUE(f.BuildCache());
         f.run->units[1].unit.text = u"Not in this document";
       },
       O::Failed, u"lm3_doc_visible_unit_not_found",
       [](Fixture& f, const RichStageResult& r) {
         ExpectPlainFailure(f, r, 2, 0, 0, 0, 0, u"lm3_doc_visible_unit_not_found");
       }},
      {"Lm3WithTheCacheOffEndsTheRun", kTranslateModeVela,
       [](Fixture&) { CurrentRichRunState().docCacheEnabled = false; }, O::Failed, u"lm3_doc_cache_disabled",
       [](Fixture& f, const RichStageResult& r) {
         ExpectPlainFailure(f, r, 1, 0, 0, 0, 0, u"lm3_doc_cache_disabled");
         EXPECT_EQ(CurrentRichRunState().HwpmlDocExportCallCount, 0);
       }},
      {"Lm3BuildsTheCacheOnceWhenTheDriverHasNot", kTranslateModeVela, [](Fixture&) {}, O::Ok, u"",
       [](Fixture& f, const RichStageResult&) {
         const RichRunThreadState& state = CurrentRichRunState();
         EXPECT_EQ(state.HwpmlDocExportCallCount, 1);
         EXPECT_EQ(state.HwpmlDomDocParseCount, 1);
         EXPECT_EQ(state.HwpmlSaveblockExportCallCount, 0);
         EXPECT_EQ(f.filter->blockExports, 0);
         EXPECT_EQ(f.trace.RunNumber(1, u"HwpmlExportOkCount"), 3u);
       }},
      {"Lm3TwoUnitsWithOneTextAreSlicedInTurn", kTranslateModeVela,
       [](Fixture& f) {
         // The second paragraph and unit 0 now hold the third line's text without its pen, so that
         // text occurs twice in the document.
         dochost::Paragraph& first = f.host.Doc().lists[0].paras[1];
         first.items.clear();
         dochost::AppendText(first, u"Third marked line.", 0);
         f.host.Edited();
         f.run->units[0].unit.text = u"Third marked line.";
       },
       O::Ok, u"",
       [](Fixture& f, const RichStageResult&) {
         EXPECT_EQ(f.run->units[0].snapshot.warning, u"");
         EXPECT_TRUE(f.run->units[0].snapshot.markpenRuns.empty()) << "the first occurrence, without a pen";
         EXPECT_EQ(f.run->units[2].snapshot.warning, u"");
         EXPECT_EQ(f.run->units[2].snapshot.markpenRuns.size(), 1u) << "the second occurrence, with its pen";
       }},
      {"Lm3UnitBeforeThePreviousHitIsFoundByARestart", kTranslateModeVela,
       [](Fixture& f) { std::swap(f.run->units[0], f.run->units[1]); }, O::Ok, u"lm3_doc_search_restarted",
       [](Fixture& f, const RichStageResult&) {
         EXPECT_EQ(f.run->units[1].snapshot.visibleText, u"First line here.");
         EXPECT_EQ(f.run->units[2].snapshot.warning, u"") << "the search goes on from the restarted hit";
         EXPECT_EQ(f.trace.RunNumber(1, u"HwpmlWarningCount"), 1u);
       }},
      {"Lm3StopBeforeTheFirstUnit", kTranslateModeVela,
       [](Fixture& f) {
         // Stopping at the first pump, after the cache was built, leaves every snapshot unexported
         // and the search position at 0.
         ASSERT_TRUE(f.BuildCache());
         f.ui.ui().stopAtPump = 1;
       },
       O::Canceled, u"",
       [](Fixture& f, const RichStageResult&) {
         for (const RichUnit& unit : f.run->units) EXPECT_FALSE(unit.snapshot.exportOk);
         EXPECT_EQ(f.run->docCache.SearchPosition(), 0);
       }},
  };
  return cases;
}

class SnapshotEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(SnapshotEdges, Behave) {
  const EdgeCase& c = GetParam();
  Fixture f(c.mode);
  ASSERT_EQ(f.run->units.size(), 3u);
  // The trace run and the progress window are opened before arrange so cases can stop at a pump.
  f.run->trace.BeginRun(false);
  ASSERT_TRUE(f.run->progress.Open());
  c.arrange(f);
  // An ASSERT failing in arrange only returns from the lambda; this stops the test before the
  // snapshot stage runs.
  if (HasFatalFailure()) return;
  const RichStageResult result = TakeUnitSnapshots(*f.run);
  EXPECT_EQ(result.outcome, c.outcome) << Utf16ToUtf8(result.message);
  if (c.outcome == RichStageResult::Outcome::Failed) {
    const auto failed = std::find_if(f.run->units.begin(), f.run->units.end(),
                                     [](const RichUnit& u) { return !IsAcceptableSnapshot(u.snapshot); });
    ASSERT_NE(failed, f.run->units.end());
    EXPECT_EQ(failed->snapshot.warning, c.warning);
  } else if (c.outcome == RichStageResult::Outcome::Ok) {
    EXPECT_EQ(f.run->units[1].snapshot.warning, c.warning);
  }
  c.check(f, result);
}

// Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(All, SnapshotEdges, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

// The second action's unit exports can lose a marker pen whose marks lie outside
// the block; the document-level pass takes it from the whole document.
TEST(DocumentLevelPass, MarkerPenLostByTheUnitExportIsRecovered) {
  Fixture f(kTranslateModeTranslate2);
  f.filter->onBlock = [](int, std::u16string& text) {
    RemoveElements(text, u"<MARKPENBEGIN");
    RemoveElements(text, u"<MARKPENEND");
  };
  f.run->trace.BeginRun(false);
  ASSERT_TRUE(TakeUnitSnapshots(*f.run).Ok());
  RichUnit& pen = f.run->units[2];
  ASSERT_TRUE(pen.snapshot.markpenRuns.empty());
  // PrepareUnits restores the pen from the whole document: [6,12) is "marked" after the 6
  // characters of "Third ".
  PrepareUnits(*f.run);
  ASSERT_EQ(pen.snapshot.markpenRuns.size(), 1u);
  EXPECT_EQ(pen.snapshot.markpenRuns[0].start, 6);
  EXPECT_EQ(pen.snapshot.markpenRuns[0].end, 12);
  EXPECT_EQ(pen.snapshot.markpenRuns[0].color, u"#FFFF00");
  EXPECT_TRUE(pen.pass2Eligible) << "the recovered highlight makes the line mixed";
  // The reference HTML is parsed back into three style spans, the middle one carrying the pen as
  // back colour.
  const InlineTokenParse back = ParseInlineTokens(ParseFormattedHtml(pen.sourceReferenceHtml).plainText,
                                                  ParseFormattedHtml(pen.sourceReferenceHtml).spans);
  ASSERT_EQ(back.styleSpans.size(), 3u);
  EXPECT_TRUE(back.styleSpans[1].style.hasBackColor);
  EXPECT_EQ(back.styleSpans[1].style.backColor, kYellow);
  EXPECT_EQ(f.trace.UnitNumber(0, 3, u"HwpmlDocMarkpenRecovered"), 1u);
  EXPECT_EQ(f.trace.RunNumber(0, u"HwpmlDocMarkpenRecoveredUnitCount"), 1u);
  EXPECT_EQ(f.trace.RunNumber(0, u"HwpmlDocMarkpenRecoveredRunCount"), 1u);
  EXPECT_FALSE(f.trace.UnitNumber(0, 2, u"HwpmlDocMarkpenRecovered"));
}

TEST(DocumentLevelPass, PensInAWindowAreClippedShiftedAndMerged) {
  // The second argument acts as a length: the window is [10,35). [2,12) clips to [0,2) and merges
  // with [2,12)'s neighbour [2,6) despite the colour's case, keeping the first spelling; [16,18)
  // gives [6,8); [30,40) clips to [20,25); [50,60) lies outside.
  const std::vector<HwpmlMarkpenRun> doc = {
      {30, 40, u"#ffff00"}, {2, 12, u"#FFFF00"}, {12, 16, u"#ffff00"}, {16, 18, u"#00FF00"}, {50, 60, u"#FFFF00"}};
  const std::vector<HwpmlMarkpenRun> want = {{0, 6, u"#FFFF00"}, {6, 8, u"#00FF00"}, {20, 25, u"#ffff00"}};
  EXPECT_EQ(MarkpenRunsInWindow(doc, 10, 25), want);
}

// A selection run translates only what was selected of its first and last line.
TEST(BoundaryLines, SendOnlyTheSelectedPartAsPlainText) {
  Fixture f(kTranslateModeTranslate2);
  f.run->selectionMode = true;
  f.run->boundaryTrim = {true, true, 1, 3, u"First ", u" line."};
  f.run->trace.BeginRun(false);
  ASSERT_TRUE(TakeUnitSnapshots(*f.run).Ok());
  PrepareUnits(*f.run);
  EXPECT_EQ(f.run->units[0].pass1InputText, u"line here.");
  EXPECT_EQ(f.run->units[1].pass1InputText, u"Second line with bold inside.");
  EXPECT_EQ(f.run->units[2].pass1InputText, u"Third marked");
  EXPECT_EQ(f.trace.UnitNumber(0, 1, u"SelectionBoundaryTrimPass1"), 1u);
  EXPECT_EQ(f.trace.UnitNumber(0, 3, u"SelectionBoundaryTrimPass1"), 1u);
  EXPECT_FALSE(f.trace.UnitNumber(0, 2, u"SelectionBoundaryTrimPass1"));
  // Only the pass 1 input is trimmed; the reference HTML keeps the whole line.
  EXPECT_EQ(ParseFormattedHtml(f.run->units[2].sourceReferenceHtml).plainText, u"Third marked line.")
      << "the reference HTML still shows the whole line";
}

TEST(BoundaryLines, ACutThatLeavesNothingKeepsTheTokenText) {
  Fixture f(kTranslateModeTranslate2);
  f.run->selectionMode = true;
  f.run->boundaryTrim = {true, false, 2, 2, u"Second line with bold inside.", u""};
  f.run->trace.BeginRun(false);
  ASSERT_TRUE(TakeUnitSnapshots(*f.run).Ok());
  PrepareUnits(*f.run);
  // The untrimmed text is sent, and the trace records the empty cut instead of a trim.
  EXPECT_EQ(f.run->units[1].pass1InputText, u"Second line with bold inside.");
  EXPECT_EQ(f.trace.UnitNumber(0, 2, u"SelectionBoundaryTrimPass1Empty"), 1u);
  EXPECT_FALSE(f.trace.UnitNumber(0, 2, u"SelectionBoundaryTrimPass1"));
}

}  // namespace
