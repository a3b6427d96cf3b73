// Caret positions, selection and cursor moves through the automation surface.
#include <gtest/gtest.h>

#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "host_calls.h"

using namespace dochost;
using namespace dochost_test;

namespace {

class Positions : public testing::Test {
 protected:
  void SetUp() override {
    Document d = MakeDocument({u"Hello world", u"", u"tail"});
    AppendTable(d, 0, 1, {{u"a1", u"b1"}, {u"a2", u"b2"}});
    host.SetDocument(std::move(d));
    hwp = host.HwpObject();
  }
  DocumentHost host;
  DispatchPtr hwp;
};

struct SetPosCase {
  Pos3 at;
  bool valid;
};

TEST_F(Positions, SetPosAcceptsOnlyPositionsInsideAParagraph) {
  const SetPosCase cases[] = {
      {{0, 0, 0}, true},   {{0, 0, 11}, true}, {{0, 0, 12}, false}, {{0, 2, 4}, true},
      {{0, 3, 0}, false},  {{0, -1, 0}, false}, {{0, 0, -1}, false}, {{1, 0, 2}, true},
      {{4, 0, 2}, true},   {{5, 0, 0}, false}, {{-1, 0, 0}, false}, {{1, 1, 0}, false},
  };
  for (const auto& c : cases) {
    Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(5)});
    bool ok = IsTrue(Call(hwp.get(), u"SetPos", {I4(c.at.list), I4(c.at.para), I4(c.at.pos)}));
    EXPECT_EQ(ok, c.valid) << c.at.list << "," << c.at.para << "," << c.at.pos;
    EXPECT_EQ(CaretOf(hwp.get()), (c.valid ? c.at : Pos3{0, 0, 5}));
  }
}

TEST_F(Positions, SelectTextSelectsWithinTheCaretList) {
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SelectText", {I4(0), I4(6), I4(0), I4(11)})));
  EXPECT_EQ(Get(hwp.get(), u"SelectionMode").value.number, 1);
  EXPECT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"saveblock")}).value.text, u"world");
  EXPECT_EQ(CaretOf(hwp.get()), (Pos3{0, 0, 11}));

  // Right to left: GetSelectedPos reports the ends in the order they were made.
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SelectText", {I4(2), I4(2), I4(0), I4(6)})));
  Variant out[6];
  std::vector<Variant> refs;
  for (auto& v : out) { v = I4(-9); refs.push_back(Variant::Ref(&v)); }
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"GetSelectedPos", refs)));
  const int64_t want[6] = {0, 2, 2, 0, 0, 6};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(out[i].number, want[i]) << i;
    EXPECT_EQ(out[i].type, VarType::I4);
  }
  EXPECT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"saveblock")}).value.text,
            u"world\r\na1\tb1\r\na2\tb2\r\n\r\nta");

  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"SelectText", {I4(0), I4(0), I4(0), I4(99)})));
  EXPECT_TRUE(IsTrue(Call(hwp.get(), u"Run", {Str(u"Cancel")})));
  EXPECT_EQ(Get(hwp.get(), u"SelectionMode").value.number, 0);
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"GetSelectedPos", refs)));
}

TEST_F(Positions, MovesAndCellNavigation) {
  struct Step {
    const char16_t* run;
    bool ok;
    Pos3 after;
  };
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SetPos", {I4(1), I4(0), I4(1)})));
  EXPECT_TRUE(IsTrue(Call(hwp.get(), u"IsActionAvailable", {Str(u"TableRightCell")})));
  const Step steps[] = {
      {u"TableRightCell", true, {2, 0, 0}}, {u"TableRightCell", true, {3, 0, 0}},
      {u"TableUpperCell", true, {1, 0, 0}}, {u"TableUpperCell", false, {1, 0, 0}},
      {u"TableLowerCell", true, {3, 0, 0}}, {u"TableLeftCell", true, {2, 0, 0}},
      {u"MoveParaEnd", true, {2, 0, 2}},    {u"MoveRootList", true, {0, 1, 0}},
      {u"MoveRight", true, {0, 2, 0}},      {u"MoveParaEnd", true, {0, 2, 4}},
      {u"MoveRight", false, {0, 2, 4}},     {u"MoveDocBegin", true, {0, 0, 0}},
      {u"NoSuchCommand", false, {0, 0, 0}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(IsTrue(Call(hwp.get(), u"Run", {Str(s.run)})), s.ok) << NarrowForTest(s.run);
    EXPECT_EQ(CaretOf(hwp.get()), s.after) << NarrowForTest(s.run);
  }
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"IsActionAvailable", {Str(u"TableRightCell")})));
}

TEST_F(Positions, MovePosIdsAndOmittedArguments) {
  Call(hwp.get(), u"SetPos", {I4(4), I4(0), I4(1)});
  EXPECT_TRUE(IsTrue(Call(hwp.get(), u"MovePos", {I4(26), Variant::Missing(), Variant::Missing()})));
  EXPECT_EQ(CaretOf(hwp.get()), (Pos3{0, 1, 0}));
  Call(hwp.get(), u"SetPos", {I4(0), I4(2), I4(3)});
  EXPECT_TRUE(IsTrue(Call(hwp.get(), u"MovePos", {I4(2)})));
  EXPECT_EQ(CaretOf(hwp.get()), (Pos3{0, 0, 0}));
  EXPECT_TRUE(IsTrue(Call(hwp.get(), u"MovePos", {I4(1), I4(2), I4(1)})));
  EXPECT_EQ(CaretOf(hwp.get()), (Pos3{0, 2, 1}));
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"MovePos", {I4(999)})));
  EXPECT_EQ(Call(hwp.get(), u"MovePos", {I4(1), Str(u"x"), I4(0)}).hr, kDispETypeMismatch);
}

TEST_F(Positions, PositionSetsCloneAndRestore) {
  Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(4)});
  CallResult set = Call(hwp.get(), u"GetPosBySet");
  ASSERT_EQ(set.value.type, VarType::Dispatch);
  CallResult clone = Call(set.value.object.get(), u"Clone");
  ASSERT_EQ(clone.value.type, VarType::Dispatch);
  EXPECT_NE(clone.value.object.get(), set.value.object.get());
  EXPECT_EQ(Call(clone.value.object.get(), u"Item", {Str(u"Pos")}).value.number, 4);
  Call(hwp.get(), u"MovePos", {I4(2)});
  EXPECT_TRUE(IsTrue(Call(hwp.get(), u"SetPosBySet", {Variant::Object(clone.value.object)})));
  EXPECT_EQ(CaretOf(hwp.get()), (Pos3{0, 0, 4}));
  EXPECT_EQ(Call(hwp.get(), u"SetPosBySet", {I4(3)}).hr, kDispETypeMismatch);
}

TEST_F(Positions, WrongArgumentsFailWithoutEffect) {
  struct BadCall {
    const char16_t* member;
    std::vector<Variant> args;
  };
  const BadCall calls[] = {
      {u"SetPos", {Str(u"0"), I4(0), I4(0)}},
      {u"SetPos", {I4(0)}},
      {u"SelectText", {I4(0), I4(0), Variant::Object(nullptr), I4(1)}},
      {u"GetPos", {I4(0), I4(0), I4(0)}},
      {u"GetSelectedPos", {I4(0)}},
      {u"GetTextFile", {I4(1), I4(2)}},
      {u"SetTextFile", {I4(1), Str(u"HWPML2X"), Str(u"")}},
      {u"Run", {}},
      {u"CreateAction", {I4(5)}},
      {u"MakeRgbColor", {I4(1)}},
      {u"LineTypeValue", {I4(1)}},
      {u"IsActionAvailable", {}},
  };
  Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(3)});
  std::string before = host.SaveXml();
  for (const BadCall& c : calls) {
    std::vector<Variant> args = c.args;
    CallResult r = Call(hwp.get(), c.member, args);
    EXPECT_FALSE(r.ok()) << NarrowForTest(c.member);
  }
  EXPECT_EQ(CaretOf(hwp.get()), (Pos3{0, 0, 3}));
  EXPECT_EQ(host.SaveXml(), before);
  DispId id = 0;
  EXPECT_EQ(hwp->GetIdOfName(u"NoSuchMember", &id), kDispEUnknownName);
  Variant r;
  EXPECT_EQ(hwp->Invoke(424242, InvokeKind::Method, {}, &r), kDispEMemberNotFound);
}

}  // namespace
