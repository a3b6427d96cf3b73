// Seeded random calls with random arguments: the host never crashes (run under
// ASan/UBSan) and keeps a consistent document: a valid caret and an export that
// reads back to the same export.
#include <gtest/gtest.h>

#include <random>

#include "dochost/doc_generator.h"
#include "dochost/document_host.h"
#include "dochost/document_model.h"
#include "host_calls.h"

using namespace dochost;
using namespace dochost_test;

namespace {

const char16_t* const kMembers[] = {
    u"SetPos", u"SelectText", u"MovePos", u"InitScan", u"GetText", u"EndScan", u"Run", u"GetTextFile",
    u"CreateAction", u"GetSelectedPos", u"GetPos", u"IsActionAvailable", u"SelectionMode", u"GetPosBySet",
};
const char16_t* const kRuns[] = {u"Cancel", u"MoveRootList", u"MoveSelParaEnd", u"MoveRight", u"Undo",
                                 u"TableRightCell", u"TableLowerCell", u"Copy"};
const char16_t* const kActions[] = {u"InsertText", u"ForwardFind", u"CharShape", u"MarkPenShape",
                                    u"Hyperlink", u"TableTableToString", u"BackwardFind"};

class RandomCalls : public testing::TestWithParam<uint32_t> {};

TEST_P(RandomCalls, NeverCorruptTheDocument) {
  GeneratorOptions o;
  o.seed = GetParam();
  o.paragraphs = 40;
  DocumentHost host;
  host.SetDocument(GenerateDocument(o));
  Quirks q;
  q.seed = GetParam();
  q.marksOccupyPosition = GetParam() % 2 == 0;
  q.movePosScanFailPercent = 20;
  host.SetQuirks(q);
  DispatchPtr hwp = host.HwpObject();
  std::mt19937 rng(GetParam());
  auto num = [&](int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1)); };
  auto anyArg = [&]() -> Variant {
    switch (num(0, 5)) {
      case 0: return Variant::Missing();
      case 1: return Str(u"x");
      case 2: return Variant::Object(nullptr);
      default: return I4(num(-2, 12));
    }
  };
  for (int step = 0; step < 1500; ++step) {
    std::u16string member = kMembers[num(0, static_cast<int32_t>(std::size(kMembers)) - 1)];
    std::vector<Variant> args;
    Variant outs[6];
    if (member == u"Run") {
      args.push_back(Str(kRuns[num(0, static_cast<int32_t>(std::size(kRuns)) - 1)]));
    } else if (member == u"CreateAction") {
      std::u16string action = kActions[num(0, static_cast<int32_t>(std::size(kActions)) - 1)];
      DispatchPtr a = Call(hwp.get(), u"CreateAction", {Str(action)}).value.object;
      ASSERT_TRUE(a);
      DispatchPtr set = Call(a.get(), u"CreateSet").value.object;
      Call(a.get(), u"GetDefault", {Variant::Object(set)});
      for (const char16_t* item : {u"Text", u"FindString", u"Bold", u"Color", u"Command", u"UserDefine"}) {
        if (num(0, 2) == 0) Call(set.get(), u"SetItem", {Str(item), num(0, 1) ? Str(u"ab\r\nc") : I4(num(0, 3))});
      }
      Call(a.get(), u"Execute", {Variant::Object(set)});
      continue;
    } else if (member == u"GetSelectedPos" || member == u"GetPos" || member == u"GetText") {
      for (auto& v : outs) args.push_back(num(0, 4) ? Variant::Ref(&v) : anyArg());
    } else {
      int32_t count = num(0, 6);
      for (int32_t i = 0; i < count; ++i) args.push_back(anyArg());
    }
    Call(hwp.get(), member, args);
    ASSERT_TRUE(IsValidPosition(host.Doc(), host.Caret(), Layout{q.marksOccupyPosition})) << "step " << step;
  }
  std::string saved = host.SaveXml();
  DocumentHost reread;
  ASSERT_TRUE(reread.LoadXml(saved));
  EXPECT_EQ(reread.SaveXml(), saved);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomCalls, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
