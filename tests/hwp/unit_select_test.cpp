// Selecting a unit's text exactly, and the refusals that protect other text.
#include <gtest/gtest.h>

#include "common/text.h"
#include "hwp/selection_scan.h"
#include "hwp/unit_select.h"
#include "host_fixture.h"

namespace {

using lumora_test::Contains;
using lumora_test::HostDoc;

LineUnit Unit(std::u16string text, int32_t list, int32_t para, int32_t pos, int32_t endPos) {
  LineUnit u;
  u.line = 1;
  u.text = std::move(text);
  u.list = list;
  u.para = para;
  u.pos = pos;
  u.endPos = endPos;
  return u;
}

struct NoSpanCase {
  std::u16string paragraph;
  std::u16string unitText;
  bool selected;
  const char16_t* logPart;
};

TEST(SelectStrategy, NoSpanUnitsAreSelectedByParagraphOnlyWhenItHoldsExactlyTheirText) {
  const NoSpanCase cases[] = {
      {u"Exactly this", u"Exactly this", true, u"SelectStrategy: paragraph-first exact matched"},
      {u"12 and more", u"12", false, u"find fallback refused for ambiguous no-span token"},
      {u"Longer words here", u"Longer words", true, u"paragraph-first failed; trying span/find fallback"},
  };
  for (const NoSpanCase& c : cases) {
    HostDoc doc({c.paragraph});
    doc.hwp.SetPos(0, 0, 0);
    std::u16string log;
    EXPECT_EQ(SelectStrategy(doc.hwp, Unit(c.unitText, 0, 0, 0, 0), log), c.selected) << Utf16ToUtf8(log);
    EXPECT_TRUE(Contains(log, c.logPart)) << Utf16ToUtf8(log);
    EXPECT_EQ(doc.HasSelection(), c.selected) << "a refusal leaves no selection";
  }
}

TEST(SelectSpan, SelectsTheSpanAndRefusesBadOnes) {
  HostDoc doc({u"Hello big world"});
  std::u16string log;
  EXPECT_TRUE(SelectSpanWithFind(doc.hwp, Unit(u"big", 0, 0, 6, 9), log));
  dochost::Position s, e;
  ASSERT_TRUE(doc.host.Selection(&s, &e));
  EXPECT_EQ(s.pos, 6);
  EXPECT_EQ(e.pos, 9);
  log.clear();
  EXPECT_FALSE(SelectSpan(doc.hwp, Unit(u"x", 0, 0, 5, 5), log));
  EXPECT_EQ(log, u"    SelectSpan: missing/invalid span endPos=5 startPos=5\r\n");
  log.clear();
  EXPECT_FALSE(SelectSpan(doc.hwp, Unit(u"x", 0, 7, 0, 3), log));
  EXPECT_TRUE(Contains(log, u"    SelectSpan: align FAILED; refusing span select\r\n"));
}

struct FindCase {
  const char* name;
  std::u16string paragraph;
  std::u16string findText;
  int32_t caret, pos, endPos;
  bool accepted;
  const char16_t* logPart;
};

TEST(FindFallback, AcceptsAMatchOnlyWhereTheUnitIs) {
  const FindCase cases[] = {
      {"overlap by one", u"abc abc abc", u"abc", 0, 2, 5, true, u"expectedSpan=(0,0,2..5)"},
      {"near", u"xx abc", u"abc", 0, 1, 4, true, u"selectedRange=(0,0,3)..(0,0,6)"},
      {"remote span", u"abc abc abc", u"abc", 0, 8, 11, false,
       u"selected range mismatch/remote (overlap=0 near=0 ds=8 de=8); refusing replace"},
      {"remote no-span", u"Words and Words", u"Words", 0, 10, 10, false,
       u"no-span start mismatch/remote (selectedStart=0 expectedStart=10 ds=10); refusing replace"},
      {"near no-span", u"a Words", u"Words", 0, 1, 1, true, u"selected=\"Words\""},
      {"absent", u"nothing here", u"Words", 0, 0, 5, false, u"ForwardFind Execute ret="},
  };
  for (const FindCase& c : cases) {
    HostDoc doc({c.paragraph});
    doc.hwp.SetPos(0, 0, c.caret);
    std::u16string log;
    const bool ok = FindFallback(doc.hwp, u"ForwardFind", c.findText, Unit(c.findText, 0, 0, c.pos, c.endPos), log);
    EXPECT_EQ(ok, c.accepted) << c.name << "\n" << Utf16ToUtf8(log);
    EXPECT_TRUE(Contains(log, c.logPart)) << c.name << "\n" << Utf16ToUtf8(log);
    EXPECT_EQ(doc.HasSelection(), c.accepted) << c.name;
  }
}

TEST(FindFallback, FindInAnotherParagraphIsRefused) {
  HostDoc doc({u"first line", u"Target text"});
  doc.hwp.SetPos(0, 0, 0);
  std::u16string log;
  EXPECT_FALSE(FindFallback(doc.hwp, u"ForwardFind", u"Target text", Unit(u"Target text", 0, 0, 0, 10), log));
  EXPECT_TRUE(Contains(log, u"expected=(0,0,*) matchExpected=0"));
  EXPECT_FALSE(doc.HasSelection());
}

struct ScanDecidesCase {
  std::u16string second;
  bool accepted;
  const char16_t* logPart;
};

// Without GetSelectedPos the selection scan checks the match; the host's scan drops
// the selection, so the find runs again and must land on the same text.
TEST(FindFallback, WithoutTheHostRangeTheSelectionScanDecides) {
  const ScanDecidesCase cases[] = {
      {u"nothing more", true, u"    FindFallback: re-exec selected=\"Words\"\r\n"},
      {u"Words elsewhere", false, u"    FindFallback: re-exec cursor mismatch cur=(0,1,5) expected=(0,0,*)\r\n"},
  };
  for (const ScanDecidesCase& c : cases) {
    HostDoc doc({u"alpha Words", c.second});
    dochost::Quirks quirks;
    quirks.noGetSelectedPos = true;
    quirks.findWraps = true;
    doc.host.SetQuirks(quirks);
    doc.hwp.SetPos(0, 0, 0);
    std::u16string log;
    EXPECT_EQ(FindFallback(doc.hwp, u"ForwardFind", u"Words", Unit(u"Words", 0, 0, 6, 11), log), c.accepted)
        << Utf16ToUtf8(log);
    EXPECT_TRUE(Contains(log, u"    FindFallback: selection-scan ok=1 units=1\r\n"));
    EXPECT_TRUE(Contains(log, c.logPart)) << Utf16ToUtf8(log);
    EXPECT_EQ(doc.HasSelection(), c.accepted);
  }
}

TEST(VerifySelectedExact, RefusesAndCancelsOnAMismatch) {
  HostDoc doc({u"Hello world"});
  doc.hwp.SelectText(0, 0, 0, 5);
  std::u16string log;
  EXPECT_FALSE(VerifySelectedExact(doc.hwp, Unit(u"Hello world", 0, 0, 0, 0), u"SelectPara", log));
  EXPECT_EQ(log, u"    SelectPara: selected=\"Hello\"\r\n"
                 u"    SelectPara: selected text mismatch (not exact); refusing broad replace\r\n");
  EXPECT_FALSE(doc.HasSelection());
}

struct RangeCase {
  HwpPos start, end;
  bool swapped;
};

TEST(OrderRange, ReversedRangesOfOneListAreSwapped) {
  const RangeCase cases[] = {
      {{0, 2, 5}, {0, 1, 9}, true},  {{0, 1, 9}, {0, 1, 3}, true},  {{0, 1, 3}, {0, 1, 9}, false},
      {{0, 1, 3}, {0, 1, 3}, false}, {{4, 2, 0}, {0, 1, 0}, false},
  };
  for (const RangeCase& c : cases) {
    HwpPos s = c.start, e = c.end;
    EXPECT_EQ(OrderRange(s, e), c.swapped);
    EXPECT_EQ(s, c.swapped ? c.end : c.start);
  }
}

TEST(SelectionScan, CollectsTheSelectedParagraphsFromTheLeftEnd) {
  HostDoc doc({u"one", u"two words", u"three"});
  doc.hwp.SetPos(0, 2, 2);
  doc.hwp.SelectText(2, 2, 1, 4);  // right to left
  std::vector<LineUnit> units;
  std::u16string log;
  ASSERT_TRUE(SelectionScan(doc.hwp, units, &log)) << Utf16ToUtf8(log);
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].text, u"words");
  EXPECT_EQ(units[0].pos, 4);
  EXPECT_EQ(units[0].endPos, 9);
  EXPECT_EQ(units[1].text, u"th");
  EXPECT_FALSE(units[0].posSet);
  EXPECT_TRUE(Contains(log, u"SelectionScan: summary") || Contains(log, u"SelectionScan summary: captured=2\r\n"));
}

TEST(SelectionScan, WithoutASelectionNoScanStarts) {
  HostDoc doc({u"one"});
  doc.host.Recorder().Reset();
  std::vector<LineUnit> units;
  std::u16string log;
  EXPECT_FALSE(SelectionScan(doc.hwp, units, &log));
  EXPECT_EQ(log, u"SelectionScan: SelectionMode=0\r\nSelectionScan: capturePosSet=0\r\nSelectionScan: no active selection.\r\n");
  EXPECT_EQ(doc.host.Recorder().Count("InitScan"), 0);
}

}  // namespace
