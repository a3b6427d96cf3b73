// The driver's result rules and its by-name lookup.
#include <gtest/gtest.h>

#include "hwp/hwp_object.h"
#include "hwp/selection_scan.h"
#include "support/scripted_host.h"

namespace {

struct SuccessCase {
  HResult hr;
  Variant result;
  bool success;
};

TEST(HostResultRules, SuccessRule) {
  Variant refTrue = Variant::Bool(true);
  const SuccessCase cases[] = {
      {kSOk, Variant::Bool(true), true},          {kSOk, Variant::Bool(false), false},
      {kSOk, Variant::RawBool(1), false},         {kSOk, Variant::I4(0), false},
      {kSOk, Variant::I4(-7), true},              {kSOk, Variant{}, true},
      {kSOk, Variant::Str(u""), true},            {kSOk, Variant::I2(0), true},
      {kEFail, Variant::Bool(true), false},       {kDispEUnknownName, Variant{}, false},
      {kSOk, Variant::Ref(&refTrue), true},
  };
  for (const SuccessCase& c : cases) EXPECT_EQ(IsSuccessResult(c.hr, c.result), c.success);
}

TEST(HostResultRules, ObjectRuleAddsAReferenceAndFollowsReferences) {
  auto set = MakeRef<lumora_test::ScriptedPosSet>(HwpPos{1, 2, 3});
  Variant direct = Variant::Object(set);
  EXPECT_EQ(ObjectFromResult(kSOk, direct).get(), set.get());
  EXPECT_EQ(ObjectFromResult(kSOk, Variant::Ref(&direct)).get(), set.get());
  EXPECT_FALSE(ObjectFromResult(kEFail, direct));
  EXPECT_FALSE(ObjectFromResult(kSOk, Variant::I4(5)));
  DispatchPtr clone = ClonePosSet(set.get());
  ASSERT_TRUE(clone);
  EXPECT_NE(clone.get(), set.get());
}

TEST(CHwpObject, CachesNameLookupsPerObjectAndFailsWithoutOne) {
  auto host = MakeRef<lumora_test::ScriptedHost>();
  CHwpObject hwp(host.get());
  HwpPos start, end;
  GetSelectionRange(hwp, &start, &end, nullptr);
  GetSelectionRange(hwp, &start, &end, nullptr);
  EXPECT_EQ(host->nameLookups[u"GetSelectedPos"], 1);
  DispId id;
  EXPECT_EQ(hwp.LookupName(u"Nope", &id), kDispEUnknownName);

  CHwpObject none;
  std::u16string log;
  EXPECT_FALSE(GetSelectionRange(none, &start, &end, &log));
  EXPECT_EQ(log, u"SelectionScan: hwp.m_lpDispatch was null\r\n");
  HwpPos p;
  EXPECT_FALSE(none.GetPos(&p));
  EXPECT_EQ(p, (HwpPos{-1, -1, -1}));
  EXPECT_EQ(none.GetSelectionMode(), 0);
  EXPECT_EQ(none.GetEditMode(), -1);
  EXPECT_EQ(none.GetText(&log), kScanInitFailed);
}

}  // namespace
