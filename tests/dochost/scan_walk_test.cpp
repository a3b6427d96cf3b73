// The scan as the module walks it: every piece located with MovePos(201) and
// GetPos must select back exactly the text the scan delivered, in the root list
// and in nested lists, with marks taking no position or one.
#include <gtest/gtest.h>

#include "common/text.h"
#include "dochost/doc_generator.h"
#include "dochost/document_host.h"
#include "host_calls.h"

using namespace dochost;
using namespace dochost_test;

namespace {

struct Unit {
  Pos3 at;
  int32_t endPos;
  std::u16string text;
  int32_t depth;
};

// Pieces of one paragraph are joined while they stay in the same list and para.
std::vector<Unit> WalkUnits(DispatchObject* hwp) {
  std::vector<Unit> units;
  Call(hwp, u"MovePos", {I4(2)});
  if (!IsTrue(Call(hwp, u"InitScan", {I4(7), I4(0x77), Variant::Missing(), Variant::Missing(),
                                      Variant::Missing(), Variant::Missing()}))) {
    return units;
  }
  int32_t depth = 0;
  bool open = false;
  for (int guard = 0; guard < 1000000; ++guard) {
    Variant text = Str(u"");
    int32_t code = static_cast<int32_t>(Call(hwp, u"GetText", {Variant::Ref(&text)}).value.number);
    if (code == 0 || code == 1 || code >= 100) break;
    if (code == 4) { ++depth; open = false; }
    if (code == 5 && depth > 0) --depth;
    if (!text.text.empty()) {
      Call(hwp, u"MovePos", {I4(201), Variant::Missing(), Variant::Missing()});
      Pos3 caret = CaretOf(hwp);
      int32_t start = std::max(0, caret.pos - static_cast<int32_t>(text.text.size()));
      if (open && units.back().at.list == caret.list && units.back().at.para == caret.para && code != 4) {
        units.back().text += text.text;
        units.back().endPos = std::max(caret.pos, start);
      } else {
        units.push_back({{caret.list, caret.para, start}, std::max(caret.pos, start), text.text, depth});
        open = true;
      }
    }
    if (code == 3 || code == 5) open = false;
  }
  Call(hwp, u"EndScan");
  return units;
}

class ScanWalk : public testing::TestWithParam<std::tuple<uint32_t, bool>> {};

TEST_P(ScanWalk, EveryUnitSelectsBackToItsText) {
  GeneratorOptions o;
  o.seed = std::get<0>(GetParam());
  o.paragraphs = 120;
  DocumentHost host;
  host.SetDocument(GenerateDocument(o));
  Quirks q;
  q.marksOccupyPosition = std::get<1>(GetParam());
  host.SetQuirks(q);
  DispatchPtr hwp = host.HwpObject();
  std::vector<Unit> units = WalkUnits(hwp.get());
  ASSERT_GT(units.size(), 50u);
  bool nested = false;
  for (const Unit& u : units) {
    nested = nested || u.depth > 0;
    ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SetPos", {I4(u.at.list), I4(u.at.para), I4(u.at.pos)})));
    ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SelectText", {I4(u.at.para), I4(u.at.pos), I4(u.at.para), I4(u.endPos)})));
    EXPECT_EQ(Utf16ToUtf8(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"saveblock")}).value.text),
              Utf16ToUtf8(u.text))
        << u.at.list << "," << u.at.para << "," << u.at.pos << ".." << u.endPos;
    EXPECT_EQ(u.depth > 0, u.at.list > 0);
  }
  EXPECT_TRUE(nested) << "the generated document holds tables and text boxes";
}

INSTANTIATE_TEST_SUITE_P(SeedsAndLayouts, ScanWalk,
                         testing::Combine(testing::Values(1u, 5u, 9u), testing::Bool()));

}  // namespace
