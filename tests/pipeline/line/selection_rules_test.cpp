// The selection rules of the translate action: range inference and its eight
// strategies, boundary trim, the exact-path decision, snippet prompts, fake mode.
#include <gtest/gtest.h>

#include "common/text.h"
#include "pipeline/line/boundary_trim.h"
#include "pipeline/line/fake_mode.h"
#include "pipeline/line/range_inference.h"
#include "pipeline/line/selection_analysis.h"
#include "pipeline/line/selection_fragments.h"
#include "pipeline/line/snippet_path.h"
#include "pipeline/line/table_cluster.h"
#include "support/test_environment.h"

namespace {

// Document units: line n sits in paragraph n-1 of `list`.
LineUnit Unit(int line, std::u16string text, int depth = 0, int list = 0) {
  LineUnit u;
  u.line = line;
  u.text = std::move(text);
  u.list = list;
  u.para = line - 1;
  u.depth = depth;
  return u;
}

std::vector<LineUnit> Plain(int count) {
  std::vector<LineUnit> units;
  for (int i = 1; i <= count; ++i) units.push_back(Unit(i, Format16(u"plain %d", i)));
  return units;
}

struct RangeCase {
  const char* name;
  std::vector<LineUnit> document;
  std::vector<LineUnit> selection;
  std::u16string selectedText;
  std::vector<std::u16string> fragments;
  bool tableContext;
  HwpPos caret;
  int first, last;
  std::u16string reason;
};

class RangeTable : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeTable, FirstMatchingStrategyWins) {
  const RangeCase& c = GetParam();
  SelectionRange range;
  ASSERT_TRUE(InferSelectionRange(c.document, c.selection, c.selectedText, c.fragments, c.tableContext, c.caret, range));
  EXPECT_EQ(range.first, c.first);
  EXPECT_EQ(range.last, c.last);
  EXPECT_EQ(range.reason, c.reason);
}

std::vector<LineUnit> TableDocument() {
  return {Unit(1, u"Intro"), Unit(2, u"Name", 1, 0), Unit(3, u"Alice", 1, 0), Unit(4, u"Outro"),
          Unit(5, u"Name", 1, 0), Unit(6, u"Bob", 1, 0)};
}

std::vector<LineUnit> DepthDocument() {
  return {Unit(1, u"one"), Unit(2, u"two"), Unit(3, u"c1", 1), Unit(4, u"c2", 2), Unit(5, u"c3", 1), Unit(6, u"six")};
}

std::vector<RangeCase> RangeCases() {
  return {
      {"ClusteredCells", TableDocument(), {}, u"", {u"Name", u"Alice"}, true, {0, 2, 0}, 2, 3,
       u"matched table cell clustered lines (2 cells, range 2..3)"},
      {"ClusterNearCaretWins", TableDocument(), {}, u"", {u"Name"}, true, {0, 5, 0}, 5, 5,
       u"matched table cell clustered lines (1 cells, range 5..5)"},
      // A cell that no line holds would leave its lines untranslated: the scan decides.
      {"UnmatchedCellFallsThrough", TableDocument(), {Unit(2, u"Name", 1), Unit(3, u"Alice", 1), Unit(4, u"Outro")},
       u"", {u"Name", u"Alice", u"Zed"}, true, {0, 2, 0}, 2, 4, u"mapped from selection scan"},
      {"MappedFromScan", Plain(4), {Unit(3, u"plain 3")}, u"", {}, false, {0, 0, 0}, 3, 3, u"mapped from selection scan"},
      {"SnippetFragments", Plain(4), {}, u"plain 2\r\nplain 3", {}, false, {0, 0, 0}, 2, 3,
       u"matched selection snippet fragments"},
      {"DepthAroundCaret", DepthDocument(), {}, u"", {}, true, {0, 3, 0}, 3, 5, u"expanded by control-depth around caret"},
      {"NearestDepthBlock", DepthDocument(), {}, u"", {}, true, {0, 0, 0}, 3, 5, u"expanded by nearest control-depth block"},
      {"CaretWindowMiddle", Plain(300), {}, u"", {}, true, {0, 150, 0}, 31, 271,
       u"table-context fallback to caret window (+/-120 units)"},
      {"CaretWindowClamped", Plain(50), {}, u"", {}, true, {0, 10, 0}, 1, 50,
       u"table-context fallback to caret window (+/-120 units)"},
      {"CaretLine", Plain(4), {}, u"", {}, false, {0, 1, 3}, 2, 2, u"caret fallback line"},
      {"CaretParagraphInOtherList", Plain(4), {}, u"", {}, false, {9, 2, 0}, 3, 3, u"caret fallback line"},
      {"UnknownCaretTakesFirstLine", Plain(4), {}, u"", {}, false, {9, 99, 0}, 1, 1, u"caret fallback line"},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, RangeTable, testing::ValuesIn(RangeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RangeInference, CaretWindowSpansAtMost241Units) {
  const std::vector<LineUnit> units = Plain(1000);
  for (int caret : {0, 119, 120, 500, 879, 999}) {
    SelectionRange range;
    ASSERT_TRUE(InferSelectionRange(units, {}, u"", {}, true, {0, caret, 0}, range));
    EXPECT_LE(range.last - range.first + 1, 241) << caret;
    EXPECT_EQ(range.first, std::max(1, caret + 1 - 120)) << caret;
    EXPECT_EQ(range.last, std::min(1000, caret + 1 + 120)) << caret;
  }
}

TEST(RangeInference, FailsWithoutDocumentUnits) {
  SelectionRange range;
  EXPECT_FALSE(InferSelectionRange({}, {}, u"text", {u"text"}, true, {0, 0, 0}, range));
}

TEST(RangeInference, ProbeKeysShortenLongFragments) {
  EXPECT_EQ(FragmentProbeKeys(u"  abc "), std::vector<std::u16string>{u"abc"});
  EXPECT_EQ(FragmentProbeKeys(u"abcdefghij"), (std::vector<std::u16string>{u"abcdefghij", u"bcdefghi"}));
  EXPECT_EQ(FragmentProbeKeys(u"abcdefghijklmn"), (std::vector<std::u16string>{u"abcdefghijklmn", u"bcdefghijklm"}));
  EXPECT_EQ(FragmentProbeKeys(u"abcdefghijklmnop"),
            (std::vector<std::u16string>{u"abcdefghijklmnop", u"bcdefghijklmno", u"cdefghijklmn"}));
  EXPECT_EQ(FragmentProbeKeys(u"abcdefghijklmnopqrstuvwx"),
            (std::vector<std::u16string>{u"abcdefghijklmnopqrstuvwx", u"bcdefghijklmnopqrstuvw", u"defghijklmnopqrstu",
                                         u"efghijklmnopqrst"}));
}

TEST(RangeInference, SelectionUnitsMapInOrderAndEqualTextWins) {
  std::vector<LineUnit> document = Plain(4);
  document[2].para = 1;  // lines 2 and 3 share a paragraph
  document[2].pos = 40;
  LineUnit near = Unit(2, u"plain 3");
  near.pos = 0;  // nearer to line 2 by position, but line 3 has its text
  EXPECT_EQ(MapSelectionToDocumentLines({near}, document), std::vector<int>{3});
  // A unit before the previous match is not mapped backwards.
  EXPECT_EQ(MapSelectionToDocumentLines({Unit(4, u"plain 4"), Unit(1, u"plain 1")}, document), std::vector<int>{4});
}

struct TrimCase {
  const char* name;
  std::vector<std::u16string> lines;
  std::u16string selected;
  bool found, hasPrefix, hasSuffix;
  std::u16string prefix, suffix;
  std::vector<std::u16string> trimmed;
};

class TrimTable : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimTable, KeepsTheUnselectedEnds) {
  const TrimCase& c = GetParam();
  std::vector<LineUnit> units;
  for (size_t i = 0; i < c.lines.size(); ++i) units.push_back(Unit(static_cast<int>(i) + 1, c.lines[i]));
  BoundaryTrim trim;
  EXPECT_EQ(PrepareBoundaryTrim(units, c.selected, trim), c.found);
  EXPECT_EQ(trim.hasPrefix, c.hasPrefix);
  EXPECT_EQ(trim.hasSuffix, c.hasSuffix);
  EXPECT_EQ(trim.prefix, c.prefix);
  EXPECT_EQ(trim.suffix, c.suffix);
  TrimBoundaryUnits(units, trim);
  std::vector<std::u16string> texts;
  for (const LineUnit& u : units) texts.push_back(u.text);
  EXPECT_EQ(texts, c.trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTable,
    testing::Values(
        TrimCase{"BothEnds", {u"Alpha beta gamma", u"delta epsilon zeta"}, u"beta gamma\r\ndelta epsilon", true, true,
                 true, u"Alpha ", u" zeta", {u"beta gamma", u"delta epsilon"}},
        TrimCase{"FromLineStart", {u"Alpha beta", u"delta epsilon zeta"}, u"Alpha beta\r\ndelta", true, true, true, u"",
                 u" epsilon zeta", {u"Alpha beta", u"delta"}},
        TrimCase{"NotFound", {u"one", u"two"}, u"zzz\r\nyyy", false, false, false, u"", u"", {u"one", u"two"}},
        TrimCase{"OneLineBothSides", {u"one two three four"}, u"two\tthree", true, true, true, u"one ", u" four",
                 {u"two three"}},
        TrimCase{"CutLeavingNothingKeepsUnit", {u"abc", u"def"}, u"abc\r\ndef", true, true, true, u"", u"",
                 {u"abc", u"def"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundaryTrim, JoiningPutsOneSpaceOnlyWhereNeeded) {
  const std::vector<std::tuple<std::u16string, std::u16string, std::u16string>> cases{
      {u"Alpha ", u"X", u"Alpha X"}, {u"Alpha", u"X", u"Alpha X"}, {u"", u"X", u"X"},
      {u"X", u"", u"X"},             {u"X", u" zeta", u"X zeta"},  {u"X", u"zeta", u"X zeta"}};
  for (const auto& [a, b, joined] : cases) EXPECT_EQ(JoinBoundaryText(a, b), joined) << Utf16ToUtf8(a + u"|" + b);
}

TEST(BoundaryTrim, UpdatesOfBoundaryLinesGetTheirKeptParts) {
  BoundaryTrim trim;
  trim.hasPrefix = trim.hasSuffix = true;
  trim.firstLine = 3;
  trim.lastLine = 5;
  trim.prefix = u"Keep";
  trim.suffix = u"tail";
  EXPECT_EQ(ApplyBoundaryTrim(trim, 3, u"X"), u"Keep X");
  EXPECT_EQ(ApplyBoundaryTrim(trim, 4, u"X"), u"X");
  EXPECT_EQ(ApplyBoundaryTrim(trim, 5, u"X"), u"X tail");
  trim.lastLine = 3;
  EXPECT_EQ(ApplyBoundaryTrim(trim, 3, u"X"), u"Keep X tail");
}

struct DecisionCase {
  const char* name;
  SelectionFacts facts;
  bool multiCell, tableContext, exactPath;
};

class DecisionTable : public testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionTable, ChoosesThePath) {
  const DecisionCase& c = GetParam();
  const SelectionDecision d = DecideSelection(c.facts);
  EXPECT_EQ(d.multiCell, c.multiCell);
  EXPECT_EQ(d.tableContext, c.tableContext);
  EXPECT_EQ(d.exactPath, c.exactPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecisionTable,
    testing::Values(DecisionCase{"ShortRun", {true, 1, false, u"big", {}}, false, false, true},
                    DecisionCase{"ShortRunInCell", {true, 1, true, u"big", {}}, false, false, true},
                    DecisionCase{"AcrossParagraphs", {true, 2, false, u"a\r\nb", {}}, false, false, false},
                    // A whole line: one paragraph holds text, the break is in the range.
                    DecisionCase{"WholeLineByRange", {true, 1, false, u"line", {}, true}, false, false, false},
                    DecisionCase{"TabbedCellsWithNavigation", {true, 1, true, u"a\tb", {}}, true, false, false},
                    DecisionCase{"ParagraphsOfOneCell", {true, 2, true, u"a\r\nb", {}}, false, true, false},
                    DecisionCase{"RowsWithoutScan", {false, 0, true, u"a\r\nb", {}}, true, false, false},
                    DecisionCase{"ProbeFoundCells", {true, 2, false, u"a\r\nb", {u"a", u"b"}}, true, false, false},
                    DecisionCase{"ScanFailed", {false, 0, false, u"big", {}}, false, false, false},
                    DecisionCase{"BlankText", {true, 1, false, u"  ", {}}, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectionAnalysis, CellTextsAreSplitAtTabsAndDelimiters) {
  EXPECT_EQ(TabCellFragments(u"a  b\tc\r\n\td "), (std::vector<std::u16string>{u"a b", u"c", u"d"}));
  EXPECT_EQ(DelimitedFragments(u"x||_HWP_CELL_DELIM_|| y \r\n||_HWP_CELL_DELIM_||"),
            (std::vector<std::u16string>{u"x", u"y"}));
}

// The prompt carries the selection and the language byte for byte: edge spaces of
// the selection are part of what the reply replaces.
TEST(SnippetPrompt, LanguageForm) {
  EXPECT_EQ(BuildSnippetPrompt(u"French", u" ", false, u"ard met "),
            u"Translate the following selected text into French.\r\nOutput ONLY the translated text.\r\nDo not add "
            u"labels, Line-N prefixes, JSON, or commentary.\r\nPreserve symbols/bullets as literal characters.\r\n\r\n"
            u"SELECTED_TEXT:\r\nard met \r\n");
  EXPECT_EQ(BuildSnippetPrompt(u" French ", u"", false, u" big"),
            u"Translate the following selected text into  French .\r\nOutput ONLY the translated text.\r\nDo not add "
            u"labels, Line-N prefixes, JSON, or commentary.\r\nPreserve symbols/bullets as literal characters.\r\n\r\n"
            u"SELECTED_TEXT:\r\n big\r\n");
}

TEST(SnippetPrompt, InstructionFormWithPlaceholderSentence) {
  EXPECT_EQ(BuildSnippetPrompt(u"English", u"Into French\r\n", true, u"{{REDACTED_1}} x"),
            u"Translate the following selected text according to these instructions.\r\nOutput ONLY the translated "
            u"text.\r\nDo not add labels, Line-N prefixes, JSON, or commentary.\r\nDo not translate, reformat, split, or "
            u"alter placeholders like {{REDACTED_1}} / {{REDACTED_EMAIL_1}}. Keep them EXACTLY unchanged.\r\n\r\n"
            u"Into French\r\n\r\nSELECTED_TEXT:\r\n{{REDACTED_1}} x\r\n");
}

TEST(SnippetPrompt, ReplyWithARecordUsesTheRecordText) {
  EXPECT_EQ(SnippetTranslationFromReply(u"plain answer"), u"plain answer");
  EXPECT_EQ(SnippetTranslationFromReply(u"Line-1: grande"), u"grande");
  EXPECT_EQ(SnippetTranslationFromReply(u"Line-1:\r\nLine-2: second"), u"second");
}

struct FakeCase {
  const char* model;
  const char16_t* variable;  // null: unset
  bool fake;
};

TEST(FakeMode, ModelOrEnvironmentSwitchesItOn) {
  for (const FakeCase& c : {FakeCase{"gpt-5.2", nullptr, false}, FakeCase{" __FAKE__ ", nullptr, true},
                            FakeCase{"gpt-5.2", u" On ", true}, FakeCase{"gpt-5.2", u"yes", true},
                            FakeCase{"gpt-5.2", u"1", true}, FakeCase{"gpt-5.2", u"0", false},
                            FakeCase{"gpt-5.2", u"", false}, FakeCase{"gpt-5.2", u"enabled", false}}) {
    lumora_test::ScopedEnvironment env;
    if (c.variable) env.env().variables[u"LUMORA_FAKE_TRANSLATION"] = c.variable;
    OpenAISettings settings;
    settings.model = Widen(c.model);
    EXPECT_EQ(IsFakeTranslationEnabled(settings), c.fake) << c.model << " " << (c.variable ? Utf16ToUtf8(c.variable) : "unset");
  }
}

}  // namespace
