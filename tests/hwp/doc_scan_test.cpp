// The document walk against a scripted scan: numbering, grouping, nesting, limits.
#include <gtest/gtest.h>

#include "hwp/doc_scan.h"
#include "hwp/unit_locate.h"
#include "support/scripted_host.h"

namespace {

using lumora_test::ParagraphSteps;
using lumora_test::ScanStep;
using lumora_test::ScriptedHost;
using lumora_test::ScriptedPosSet;

struct Scan {
  RefPtr<ScriptedHost> host = MakeRef<ScriptedHost>();
  CHwpObject hwp{host.get()};
};

std::vector<std::u16string> Texts(const LineMap& map) {
  std::vector<std::u16string> out;
  for (const LineUnit& u : map.units) out.push_back(u.text);
  return out;
}

TEST(BuildLineMap, NumbersNonEmptyParagraphsAndRendersTheBlock) {
  Scan s;
  s.host->steps = ParagraphSteps({u"First", u"  \r\n ", u"Sec\r\nond", u""});
  const LineMap map = BuildLineMap(s.hwp);
  EXPECT_EQ(map.text, u"[Page 1]\r\nLine-1: First\r\nLine-2: Sec ond\r\n");
  ASSERT_EQ(map.units.size(), 2u);
  EXPECT_EQ(map.units[1].line, 2);
  EXPECT_EQ(map.units[1].para, 2);
  EXPECT_EQ(map.units[1].pos, 0);
  EXPECT_EQ(map.units[1].endPos, 8);
  EXPECT_TRUE(map.units[1].posSet);
  EXPECT_EQ(s.host->endScanCalls, 1);
}

TEST(BuildLineMap, OnlyEmptyParagraphsGiveTheHeaderAlone) {
  Scan s;
  s.host->steps = ParagraphSteps({u"", u" ", u"\r\n"});
  const LineMap map = BuildLineMap(s.hwp);
  EXPECT_EQ(map.text, u"[Page 1]\r\n");
  EXPECT_TRUE(map.units.empty());
  EXPECT_EQ(ScriptedPosSet::live, 0);
}

TEST(BuildLineMap, PiecesOfOneParagraphFormOneUnitEndingAtTheLastPiece) {
  Scan s;
  s.host->steps = {{2, u"Hello ", {0, 0, 6}}, {2, u"big ", {0, 0, 10}}, {2, u"world", {0, 0, 15}}, {3, u"", {0, 0, 15}},
                   {2, u"Next", {0, 1, 4}}, {3, u"", {0, 1, 4}}};
  const LineMap map = BuildLineMap(s.hwp);
  ASSERT_EQ(Texts(map), (std::vector<std::u16string>{u"Hello big world", u"Next"}));
  EXPECT_EQ(map.units[0].pos, 0);
  EXPECT_EQ(map.units[0].endPos, 15);
}

TEST(BuildLineMap, TheClosingPieceBelongsToItsParagraph) {
  Scan s;
  s.host->steps = {{2, u"Hello ", {0, 0, 6}}, {3, u"world", {0, 0, 11}}, {3, u"Next", {0, 1, 4}}};
  const LineMap map = BuildLineMap(s.hwp);
  ASSERT_EQ(Texts(map), (std::vector<std::u16string>{u"Hello world", u"Next"}));
  EXPECT_EQ(map.units[0].endPos, 11);
  EXPECT_EQ(map.units[1].pos, 0);
}

TEST(BuildLineMap, NestedListTextFormsItsOwnDeeperUnits) {
  Scan s;
  s.host->steps = {{2, u"Before", {0, 0, 6}}, {3, u"", {0, 0, 6}},     {4, u"", {0, 1, 0}},
                   {2, u"Cell A", {3, 0, 6}}, {3, u"", {3, 0, 6}},     {2, u"Cell B", {4, 0, 6}},
                   {5, u"", {4, 0, 6}},       {2, u"After", {0, 2, 5}}, {3, u"", {0, 2, 5}}};
  const LineMap map = BuildLineMap(s.hwp);
  ASSERT_EQ(Texts(map), (std::vector<std::u16string>{u"Before", u"Cell A", u"Cell B", u"After"}));
  EXPECT_EQ(map.units[0].depth, 0);
  EXPECT_EQ(map.units[1].depth, 1);
  EXPECT_EQ(map.units[1].list, 3);
  EXPECT_EQ(map.units[2].depth, 1);
  EXPECT_EQ(map.units[3].depth, 0);
}

// A run of terminal codes between two lines: up to 512 are tolerated.
TEST(BuildLineMap, TerminalStreakEndsTheWalkOnlyAbove512AfterTheFirstLine) {
  for (const int streak : {1, 512, 513}) {
    Scan s;
    s.host->steps = ParagraphSteps({u"One"});
    for (int i = 0; i < streak; ++i) s.host->steps.push_back({i % 2, u"", {0, 0, 3}});
    for (const ScanStep& step : ParagraphSteps({u"Two"})) {
      s.host->steps.push_back(step);
      s.host->steps.back().caret.para = 1;
    }
    const LineMap map = BuildLineMap(s.hwp);
    EXPECT_EQ(map.units.size(), streak > 512 ? 1u : 2u) << "streak " << streak;
  }
}

TEST(BuildLineMap, LeadingTerminalCodesAreToleratedUpTo20000) {
  Scan s;
  for (int i = 0; i < 20000; ++i) s.host->steps.push_back({0, u"", {0, 0, 0}});
  for (const ScanStep& step : ParagraphSteps({u"Late"})) s.host->steps.push_back(step);
  EXPECT_EQ(BuildLineMap(s.hwp).units.size(), 1u);
}

TEST(BuildLineMap, FailedStartGivesTheHeaderAndAnErrorKeepsEarlierLines) {
  Scan failed;
  failed.host->initScanResult = false;
  EXPECT_EQ(BuildLineMap(failed.hwp).text, u"[Page 1]\r\n");
  EXPECT_EQ(failed.host->getTextCalls, 0);

  Scan broken;
  broken.host->steps = ParagraphSteps({u"Kept"});
  broken.host->steps.push_back({101, u"", {0, 0, 0}});
  broken.host->steps.push_back({2, u"Never", {0, 1, 5}});
  EXPECT_EQ(Texts(BuildLineMap(broken.hwp)), std::vector<std::u16string>{u"Kept"});
}

TEST(LiveScan, CapturesOnlyTargetsAndStopsAfterTheLastOne) {
  Scan s;
  s.host->steps = ParagraphSteps({u"a1", u"b2", u"c3", u"d4", u"e5"});
  LineTextMap targets{{2, u"x"}, {3, u"y"}};
  LineUnitMap units;
  std::u16string log;
  ASSERT_TRUE(LiveScan(s.hwp, targets, units, log));
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[2].text, u"b2");
  EXPECT_EQ(units[3].para, 2);
  EXPECT_NE(log.find(u"LiveScan: target line range=2..3\r\n"), std::u16string::npos);
  EXPECT_NE(log.find(u"LiveScan: captured Line-3 at (0,2,0..2) posSet=1\r\n"), std::u16string::npos);
  EXPECT_NE(log.find(u"LiveScan summary: captured=2 target=2 seenNonEmpty=4\r\n"), std::u16string::npos) << "ends after line 4";
  units.clear();
  EXPECT_EQ(ScriptedPosSet::live, 0);
}

TEST(LiveScan, NoTargetsAndFailedStart) {
  Scan s;
  LineUnitMap units;
  std::u16string log;
  EXPECT_TRUE(LiveScan(s.hwp, {}, units, log));
  EXPECT_EQ(log, u"LiveScan: no updates.\r\n");
  s.host->initScanResult = false;
  log.clear();
  EXPECT_FALSE(LiveScan(s.hwp, {{1, u"x"}}, units, log));
  EXPECT_EQ(log, u"LiveScan: target line range=1..1\r\nLiveScan: InitScan failed.\r\n");
}

TEST(LiveScan, ScanMoveFailuresFallBackToTheCaretThenStopAbove256) {
  Scan once;
  once.host->steps = ParagraphSteps({u"alpha"});
  once.host->moveScanFailures = 4;  // the four forms of one move
  LineUnitMap units;
  std::u16string log;
  EXPECT_TRUE(LiveScan(once.hwp, {{1, u"x"}}, units, log));
  EXPECT_NE(log.find(u"LiveScan: MovePos(201) fallback using current caret (0,0,0)\r\n"), std::u16string::npos);

  Scan always;
  for (int i = 0; i < 300; ++i) always.host->steps.push_back({2, u"p", {0, i, 1}});
  always.host->moveScanFailures = 1 << 30;
  log.clear();
  LiveScan(always.hwp, {{1000, u"x"}}, units, log);
  EXPECT_NE(log.find(u"LiveScan: MovePos(201) failed streak=257\r\n"), std::u16string::npos);
  EXPECT_EQ(always.host->getTextCalls, 257);
}

TEST(LocateLineByScan, FindsTheLineAndRestoresTheCaretByItsPositionSet) {
  Scan s;
  s.host->steps = ParagraphSteps({u"one", u"", u"two", u"three"});
  LineUnit unit;
  std::u16string log;
  ASSERT_TRUE(LocateLineByScan(s.hwp, 2, unit, log));
  EXPECT_EQ(unit.text, u"two");
  EXPECT_EQ(s.host->caret, (HwpPos{0, 2, 0}));
  EXPECT_NE(log.find(u"    located by scan: line=2 at (0,2,0)\r\n    captured posSet=1\r\n"), std::u16string::npos);
  EXPECT_NE(log.find(u"    restore by captured SetPosBySet ret=1 cur=(0,2,0) matchExpected=1\r\n"), std::u16string::npos);

  log.clear();
  EXPECT_FALSE(LocateLineByScan(s.hwp, 9, unit, log));
  EXPECT_NE(log.find(u"    locate by scan failed: target=9 seen=3\r\n"), std::u16string::npos);
  log.clear();
  EXPECT_FALSE(LocateLineByScan(s.hwp, 0, unit, log));
  EXPECT_EQ(log, u"    invalid target line\r\n");
}

}  // namespace
