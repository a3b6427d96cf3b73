// The text scan: pieces, codes and the scan position, over the automation surface.
#include <gtest/gtest.h>

#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "dochost/quirks.h"
#include "host_calls.h"

using namespace dochost;
using namespace dochost_test;

namespace {

struct ScanCase {
  const char* name;
  Document (*make)();
  std::vector<Piece> expected;
};

Document TwoParas() { return MakeDocument({u"Hello", u"World"}); }
Document EmptyParas() { return MakeDocument({u"", u""}); }
Document MixedShapes() {
  Document d = MakeDocument({u"ab"});
  CharShapeChange bold;
  bold.bold = true;
  AppendText(d.lists[0].paras[0], u"cd", d.charShapes.Derive(0, bold));
  return d;
}
Document WithTable() {
  Document d = MakeDocument({u"abc"});
  AppendTable(d, 0, 0, {{u"c1", u"c2"}});
  AppendText(d.lists[0].paras[0], u"efg", 0);
  return d;
}
Document WithLinkAndTab() {
  Document d = MakeDocument({u"go "});
  AppendLink(d.lists[0].paras[0], u"here", "http\\://x.org;1;0;0;");
  AppendTab(d.lists[0].paras[0]);
  AppendText(d.lists[0].paras[0], u"한글\U0001F600", 0);
  return d;
}

class ScanTable : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanTable, DeliversPiecesInDocumentOrder) {
  DocumentHost host;
  host.SetDocument(GetParam().make());
  DispatchPtr hwp = host.HwpObject();
  std::vector<Piece> expected = GetParam().expected;
  expected.push_back({0, u""});
  EXPECT_EQ(ScanPieces(hwp.get()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ScanTable,
    testing::Values(
        ScanCase{"two_paragraphs", TwoParas, {{3, u"Hello"}, {3, u"World"}}},
        ScanCase{"empty_paragraphs", EmptyParas, {{3, u""}, {3, u""}}},
        ScanCase{"shape_change_splits", MixedShapes, {{2, u"ab"}, {3, u"cd"}}},
        ScanCase{"table_cells_nested", WithTable,
                 {{2, u"abc"}, {4, u""}, {3, u"c1"}, {5, u""}, {4, u""}, {3, u"c2"}, {5, u""}, {3, u"efg"}}},
        ScanCase{"link_and_tab", WithLinkAndTab, {{2, u"go "}, {2, u"here"}, {3, u"\t한글\U0001F600"}}}),
    [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

TEST(Scan, ScanPositionFollowsEachPiece) {
  DocumentHost host;
  host.SetDocument(WithTable());
  DispatchPtr hwp = host.HwpObject();
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"InitScan", {I4(7), I4(0x77)})));
  std::vector<Pos3> seen;
  for (int i = 0; i < 8; ++i) {
    Variant text = Str(u"");
    Call(hwp.get(), u"GetText", {Variant::Ref(&text)});
    ASSERT_TRUE(IsTrue(Call(hwp.get(), u"MovePos", {I4(201), Variant::Missing(), Variant::Missing()})));
    seen.push_back(CaretOf(hwp.get()));
  }
  std::vector<Pos3> expected = {{0, 0, 3}, {1, 0, 0}, {1, 0, 2}, {0, 0, 3},
                                {2, 0, 0}, {2, 0, 2}, {0, 0, 3}, {0, 0, 6}};
  EXPECT_EQ(seen, expected);
}

TEST(Scan, RangesLimitThePieces) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"first line", u"second", u"third"}));
  DispatchPtr hwp = host.HwpObject();
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(6)})));
  // From the caret to (1, 3).
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"InitScan", {I4(7), I4(1), Variant::Missing(), Variant::Missing(), I4(1), I4(3)})));
  std::vector<Piece> got;
  for (int i = 0; i < 3; ++i) {
    Variant text = Str(u"");
    CallResult r = Call(hwp.get(), u"GetText", {Variant::Ref(&text)});
    got.push_back({static_cast<int32_t>(r.value.number), text.text});
  }
  EXPECT_EQ(got, (std::vector<Piece>{{3, u"line"}, {3, u"sec"}, {0, u""}}));
  // Within the selection.
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SelectText", {I4(1), I4(2), I4(2), I4(2)})));
  EXPECT_EQ(ScanPieces(hwp.get(), 255), (std::vector<Piece>{{3, u"cond"}, {3, u"th"}, {0, u""}}));
}

TEST(Scan, ErrorsAndRefusals) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"a", u"b", u"c"}));
  DispatchPtr hwp = host.HwpObject();
  Variant text = Str(u"");
  EXPECT_EQ(Call(hwp.get(), u"GetText", {Variant::Ref(&text)}).value.number, 102) << "no scan started";
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"InitScan", {I4(7), I4(255)}))) << "no selection to scan";
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"InitScan", {I4(7), I4(3)}))) << "unknown range";
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"MovePos", {I4(201)}))) << "no scan position";
  EXPECT_EQ(Call(hwp.get(), u"InitScan", {Str(u"x"), I4(0x77)}).hr, kDispETypeMismatch);
  EXPECT_EQ(Call(hwp.get(), u"GetText", {Variant::I4(0)}).hr, kDispETypeMismatch) << "out argument by value";

  Quirks q;
  q.scanErrorAfter = 1;
  host.SetQuirks(q);
  EXPECT_EQ(ScanPieces(hwp.get()), (std::vector<Piece>{{3, u"a"}, {101, u""}}));
}

TEST(Scan, FlakyScanPositionIsSeeded) {
  auto failures = [](uint32_t seed) {
    DocumentHost host;
    host.SetDocument(MakeDocument(std::vector<std::u16string>(50, u"x")));
    Quirks q;
    q.seed = seed;
    q.movePosScanFailPercent = 30;
    host.SetQuirks(q);
    DispatchPtr hwp = host.HwpObject();
    Call(hwp.get(), u"InitScan", {I4(7), I4(0x77)});
    std::vector<bool> failed;
    for (int i = 0; i < 50; ++i) {
      Variant text = Str(u"");
      Call(hwp.get(), u"GetText", {Variant::Ref(&text)});
      failed.push_back(!IsTrue(Call(hwp.get(), u"MovePos", {I4(201), I4(0), I4(0)})));
    }
    return failed;
  };
  std::vector<bool> a = failures(7);
  EXPECT_EQ(a, failures(7));
  int count = static_cast<int>(std::count(a.begin(), a.end(), true));
  EXPECT_GT(count, 0);
  EXPECT_LT(count, 50);
}

}  // namespace
