// The selection of a formatted run: the whole document without one, the units of
// the selected lines with the boundary trim of a partial selection, and the range
// failures with their status, message and trace values.
#include <gtest/gtest.h>

#include "common/text.h"
#include "diag/debuglog.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "hwp/doc_scan.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/rich_selection.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"

namespace lumora_test {
namespace {

// Four lines, seen as units with line numbers 1 to 4 and paragraph indexes 0 to 3.
const std::vector<std::u16string> kLines{u"First line here", u"Second line of text", u"Third line of text",
                                         u"Fourth and last"};

class RichSelectionTest : public testing::Test {
 protected:
  // Run in mode 0 with BeginRun, so trace values land under the LM2 LastRun key that Trace reads.
  void SetUp() override {
    Registry().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    Registry().SetValue(kLm2DebugKey, u"EnableRegistryDebug", RegDword(1));
    ResetDebugLogSwitchForTesting();
    host_.SetDocument(dochost::MakeDocument(kLines));
    object_ = host_.HwpObject();
    hwp_.AttachDispatch(object_.get());
    run_ = std::make_unique<RichRun>(hwp_, 0);
    run_->trace.BeginRun(false);
  }
  // Resetting again keeps the debug switch from carrying into the next test.
  void TearDown() override { ResetDebugLogSwitchForTesting(); }

  // Text values come back as they are and DWORDs as decimal text; a failed read gives "(absent)"
  // and any other type "(other)".
  std::u16string Trace(std::u16string_view name) {
    const RegRead read = Registry().ReadValue(std::u16string(kLm2DebugKey) + u"\\LastRun", name);
    if (read.code != kRegOk) return u"(absent)";
    if (auto text = RegValueText(read.value)) return *text;
    if (auto number = RegValueDword(read.value)) return Format16(u"%u", *number);
    return u"(other)";
  }

  // Classifies the host's selection and filters the collected units to it.
  RichStageResult Filter(std::vector<LineUnit>& units) {
    // The order matters: the host's selection is read first, then the units are collected, then
    // filtered.
    SelectionAnalysis selection;
    ClassifySelection(*run_, selection);
    units = BuildLineMap(hwp_).units;
    return FilterUnitsToSelection(*run_, selection, units);
  }

  // The line numbers of the units, in their order.
  static std::vector<int> Lines(const std::vector<LineUnit>& units) {
    std::vector<int> lines;
    for (const LineUnit& u : units) lines.push_back(u.line);
    return lines;
  }

  ScopedRegistry registry_;
  ScopedEnvironment env_;
  ScopedUi ui_;
  ScopedRichRun state_;
  dochost::DocumentHost host_;
  DispatchPtr object_;
  CHwpObject hwp_;
  std::unique_ptr<RichRun> run_;
};

TEST_F(RichSelectionTest, WithoutASelectionEveryUnitStays) {
  std::vector<LineUnit> units;
  ASSERT_TRUE(Filter(units).Ok());
  EXPECT_EQ(Lines(units), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(Trace(u"SelectionOnlyMode"), u"0");
  EXPECT_EQ(Trace(u"SelectionHandling"), u"WholeDocument");
  EXPECT_FALSE(run_->selectionMode);
  EXPECT_FALSE(CurrentRichRunState().selectionMode);
}

TEST_F(RichSelectionTest, ASelectionInsideOneLineKeepsThatUnitWithItsTrim) {
  ASSERT_TRUE(hwp_.SetPos(0, 2, 6));
  ASSERT_TRUE(hwp_.SelectText(2, 6, 2, 10));  // "line" of "Third line of text"
  std::vector<LineUnit> units;
  ASSERT_TRUE(Filter(units).Ok());
  EXPECT_EQ(Lines(units), (std::vector<int>{3}));
  EXPECT_EQ(units[0].text, kLines[2]);  // the unit keeps its whole text
  EXPECT_TRUE(run_->boundaryTrim.hasPrefix);
  EXPECT_TRUE(run_->boundaryTrim.hasSuffix);
  EXPECT_EQ(run_->boundaryTrim.prefix, u"Third ");
  EXPECT_EQ(run_->boundaryTrim.suffix, u" of text");
  EXPECT_TRUE(run_->selectionMode);
  EXPECT_TRUE(CurrentRichRunState().selectionMode);
  EXPECT_EQ(Trace(u"SelectionOnlyMode"), u"1");
  EXPECT_EQ(Trace(u"SelectionHandling"), u"LM1ParityRangeAndBoundaryTrim");
  EXPECT_EQ(Trace(u"SelectionFirstLine"), u"3");
  EXPECT_EQ(Trace(u"SelectionLastLine"), u"3");
  EXPECT_EQ(Trace(u"FilteredUnitCount"), u"1");
  EXPECT_EQ(Trace(u"SelectionBoundaryTrimHasFirst"), u"1");
  EXPECT_EQ(Trace(u"SelectionBoundaryTrimFirstPrefix"), u"Third ");
}

TEST_F(RichSelectionTest, ASelectionOverTwoLinesKeepsBothWithTheOuterParts) {
  ASSERT_TRUE(hwp_.SetPos(0, 1, 7));
  ASSERT_TRUE(hwp_.SelectText(1, 7, 2, 10));  // "line of text" .. "Third line"
  std::vector<LineUnit> units;
  ASSERT_TRUE(Filter(units).Ok());
  EXPECT_EQ(Lines(units), (std::vector<int>{2, 3}));
  EXPECT_EQ(run_->boundaryTrim.prefix, u"Second ");
  EXPECT_EQ(run_->boundaryTrim.suffix, u" of text");
  EXPECT_EQ(Trace(u"SelectionLineCount"), u"2");
}

TEST_F(RichSelectionTest, ARangeThatCannotBeInferredFailsWithItsStatusAndMessage) {
  // Units out of line order make every window inverted: no strategy can name a range.
  SelectionAnalysis selection;
  // The selection is built by hand rather than read from the host, so the units alone decide the
  // outcome.
  selection.present = true;
  selection.tableContext = true;
  selection.caret = {0, 0, 0};
  std::vector<LineUnit> units(2);
  units[0].line = 5;
  units[0].para = 0;
  units[1].line = 2;
  units[1].para = 1;
  const RichStageResult result = FilterUnitsToSelection(*run_, selection, units);
  // The failure carries no title, and selectionMode stays false.
  EXPECT_EQ(result.outcome, RichStageResult::Outcome::Failed);
  EXPECT_EQ(result.status, u"SelectionRangeFailed");
  EXPECT_EQ(result.message, u"Selection exists but line boundaries could not be inferred.");
  EXPECT_TRUE(result.title.empty());
  EXPECT_EQ(Trace(u"SelectionRangeError"), u"Selection range inference failed.");
  EXPECT_NE(Trace(u"SelectionRangeReason"), u"(absent)");
  EXPECT_FALSE(run_->selectionMode);
}

}  // namespace
}  // namespace lumora_test
