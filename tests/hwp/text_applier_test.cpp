// The applier's edge cases against the document host, and its registry trace.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/text.h"
#include "diag/apply_trace.h"
#include "diag/debuglog.h"
#include "hwp/doc_scan.h"
#include "hwp/text_applier.h"
#include "host_fixture.h"
#include "support/test_environment.h"

namespace {

using lumora_test::Contains;
using lumora_test::HostDoc;

constexpr char16_t kLastRunKey[] = u"Software\\Lumora\\ApplyDebug\\LastRun";

class TextApplierTest : public testing::Test {
 protected:
  void SetUp() override {
    registry_.store().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    ResetDebugLogSwitchForTesting();
  }
  void TearDown() override { ResetDebugLogSwitchForTesting(); }
  std::u16string Trace() { return ReadApplyChunked(kApplyLastRun, u"Trace"); }
  std::optional<RegValue> Value(std::u16string_view name) { return registry_.store().GetValue(kLastRunKey, name); }

  lumora_test::ScopedRegistry registry_;
  lumora_test::ScopedEnvironment environment_;
};

struct ApplyCase {
  const char* name;
  std::u16string original;
  std::u16string translation;
  std::u16string expected;  // the paragraph afterwards
  int32_t applied;
};

TEST_F(TextApplierTest, ReplacesLinesInPlaceOrSkipsThem) {
  const ApplyCase cases[] = {
      {"plain", u"Hello world", u"Bonjour le monde", u"Bonjour le monde", 1},
      {"identical after preparation", u"Same words", u"  Same\r\nwords ", u"Same words", 0},
      {"empty translation", u"Keep me", u"", u"Keep me", 0},
      {"bullet kept", u"\u2022 Point one", u"Punkt eins", u"\u2022 Punkt eins", 1},
      {"bullet present", u"\u2022 Point one", u"\u2022 Punkt eins", u"\u2022 Punkt eins", 1},
      {"escape decoded", u"Coffee", u"caf\\u00e9", u"caf\u00E9", 1},
  };
  for (const ApplyCase& c : cases) {
    HostDoc doc({u"Before", c.original, u"After"});
    const LineMap map = BuildLineMap(doc.hwp);
    const int32_t applied = HwpTextApplier::Apply(doc.hwp, {{2, c.translation}}, map.units);
    EXPECT_EQ(applied, c.applied) << c.name;
    EXPECT_EQ(doc.Para(0, 1), c.expected) << c.name << "\n" << Utf16ToUtf8(Trace());
    EXPECT_EQ(doc.Para(0, 0), u"Before");
    EXPECT_EQ(doc.Para(0, 2), u"After");
    EXPECT_FALSE(doc.HasSelection()) << c.name;
  }
}

struct QuirkCase {
  const char* name;
  bool reportsFailure, fakesSuccess;
  const char16_t* logPart;
};

TEST_F(TextApplierTest, HostVerdictsOnInsertionAreCheckedAgainstTheDocument) {
  const QuirkCase cases[] = {
      {"failure reported, text written", true, false, u"  insert global verified by post-insert selection state\r\n"},
      {"success reported, nothing written", false, true, u"  insert createAction=1\r\n"},
  };
  for (const QuirkCase& c : cases) {
    HostDoc doc({u"Original line"});
    dochost::Quirks quirks;
    quirks.globalExecuteReportsFailure = c.reportsFailure;
    quirks.globalExecuteFakesSuccess = c.fakesSuccess;
    doc.host.SetQuirks(quirks);
    const LineMap map = BuildLineMap(doc.hwp);
    EXPECT_EQ(HwpTextApplier::Apply(doc.hwp, {{1, u"Translated"}}, map.units), 1) << c.name;
    EXPECT_EQ(doc.Para(0, 0), u"Translated") << c.name;
    EXPECT_TRUE(Contains(Trace(), c.logPart)) << c.name << "\n" << Utf16ToUtf8(Trace());
  }
}

TEST_F(TextApplierTest, NoSpanUnitTakesTheNextTargetInItsParagraphAsItsEnd) {
  HostDoc doc({u"Hello world"});
  LineUnit first;
  first.line = 1;
  first.text = u"Hello";
  LineUnit second = first;
  second.line = 2;
  second.text = u"world";
  second.pos = 6;
  second.endPos = 11;
  dochost::Quirks quirks;
  quirks.scanErrorAfter = 0;  // no live units: the collected ones are used
  doc.host.SetQuirks(quirks);
  const int32_t applied = HwpTextApplier::Apply(doc.hwp, {{1, u"Hallo"}}, {first, second});
  EXPECT_TRUE(Contains(Trace(), u"    inferEndPos: inferred endPos=6 from same-para sibling target\r\n"
                                u"  anchor adjusted=(0,0,0..6)\r\n"))
      << Utf16ToUtf8(Trace());
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(doc.Para(0, 0), u"Halloworld");
}

TEST_F(TextApplierTest, UnknownLinesAndVanishedTextAreRefused) {
  HostDoc doc({u"First", u"Second"});
  const LineMap map = BuildLineMap(doc.hwp);
  doc.host.Doc().lists[0].paras[1].items.clear();
  dochost::AppendText(doc.host.Doc().lists[0].paras[1], u"Changed", 0);
  doc.host.Edited();
  EXPECT_EQ(HwpTextApplier::Apply(doc.hwp, {{2, u"Zweite"}, {7, u"Nowhere"}}, map.units), 0);
  EXPECT_EQ(doc.Para(0, 1), u"Changed");
  const std::u16string trace = Trace();
  EXPECT_TRUE(Contains(trace, u"Line-7\r\n  skip: no unit mapped to this line in live scan or original traversal\r\n"));
  EXPECT_TRUE(Contains(trace, u"  skip: failed to select unit text\r\n")) << Utf16ToUtf8(trace);
  EXPECT_EQ(Value(u"CurrentLineResult"), RegSz(u"(running)"));
  EXPECT_FALSE(doc.HasSelection());
}

TEST_F(TextApplierTest, RecordsTheRunInTheRegistry) {
  HostDoc doc({u"One", u"Two"});
  const LineMap map = BuildLineMap(doc.hwp);
  EXPECT_EQ(HwpTextApplier::Apply(doc.hwp, {{1, u"Eins"}, {2, u"Zwei"}}, map.units), 2);
  EXPECT_EQ(Value(u"ModeTag"), RegSz(u"HwpTextApplier::Apply"));
  EXPECT_EQ(Value(u"PatchTag"), RegSz(u"apply-original-text-selection-v2"));
  EXPECT_EQ(Value(u"Status"), RegSz(u"Completed"));
  EXPECT_EQ(Value(u"UpdatesCount"), RegDword(2));
  EXPECT_EQ(Value(u"UnitCount"), RegDword(2));
  EXPECT_EQ(Value(u"Applied"), RegDword(2));
  EXPECT_EQ(Value(u"AttemptedSoFar"), RegDword(2));
  EXPECT_EQ(Value(u"CurrentLine"), RegDword(2));
  EXPECT_EQ(Value(u"CurrentLineStage"), RegSz(u"Done"));
  EXPECT_EQ(Value(u"CurrentLineResult"), RegSz(u"applied"));
  EXPECT_EQ(Value(u"CurrentLineSelectedBefore"), RegSz(u"Two"));
  EXPECT_EQ(Value(u"CurrentLineUnitAnchor"), RegSz(u"(0,1,0..3) posSet=1"));
  EXPECT_EQ(ReadApplyChunked(kApplyLastRun, u"CurrentLineReplacementFull"), u"Zwei");
  const std::u16string trace = Trace();
  EXPECT_EQ(trace.rfind(u"OpenAI Apply Trace\r\nupdates=2\r\n\r\nApplyPatchTag=apply-original-text-selection-v2\r\n", 0), 0u);
  EXPECT_TRUE(Contains(trace, u"Summary: attempted=2 applied=2 totalUpdates=2 lineExceptions=0\r\n"));
  const auto& debugger = environment_.env().debugger;
  EXPECT_NE(std::find(debugger.begin(), debugger.end(), u"[OpenAI] Apply trace begin\r\n"), debugger.end());
  EXPECT_NE(std::find(debugger.begin(), debugger.end(), u"[OpenAI] Apply complete."), debugger.end());
}

TEST_F(TextApplierTest, ReplaceUnitTextReplacesOneUnitOrRefuses) {
  HostDoc doc({u"Alpha", u"Beta"});
  const LineMap map = BuildLineMap(doc.hwp);
  std::u16string log;
  EXPECT_TRUE(ReplaceUnitText(doc.hwp, map.units[1], u"Bravo", log)) << Utf16ToUtf8(log);
  EXPECT_EQ(doc.Para(0, 1), u"Bravo");
  log.clear();
  EXPECT_FALSE(ReplaceUnitText(doc.hwp, map.units[0], u" \r\n", log));
  EXPECT_EQ(log, u"ReplaceUnitText: normalized replacement is empty.\r\n");
  log.clear();
  EXPECT_FALSE(ReplaceUnitText(doc.hwp, map.units[1], u"Again", log)) << "the unit's text is gone";
  EXPECT_EQ(doc.Para(0, 1), u"Bravo");
  EXPECT_TRUE(Contains(log, u"ReplaceUnitText: selection FAILED.\r\n"));
}

}  // namespace
