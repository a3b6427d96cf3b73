#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "addin/action_table.h"
#include "hwp/dispatch.h"

namespace {

// The host-visible identifiers and image cells, exactly as the host knows them.
const struct {
  const char* id;
  int image;
} kExpected[kUserActionCount] = {
    {"{B91A2981-A001-44a9-933F-5BF70A747967}", 0},  {"{3E4DC866-051C-4989-820E-DADC1E6264B9}", 0},
    {"{752C9DDE-6AB6-40EA-8C3F-DB18D2779482}", 64}, {"{64B5DAFA-F5E2-4035-9ACF-522946227C80}", 64},
    {"{2E0C3F8A-06AB-4A73-8D5F-66EE94D63E5C}", 64}, {"{5A305A5A-C38E-4ED8-B4D7-1A31C82C8D4E}", 64},
    {"{260D7A9E-794F-480E-BFD1-64C4FD36CDD2}", 64}, {"{81362152-E7F7-489E-B593-E4E3E11808FC}", 64},
    {"{7BE8DCA4-9FE3-460D-9E50-4F85F671AA4B}", 194}, {"{49F68A3A-95B5-4F88-B30B-6D3E8CE04A4A}", 194},
    {"{2C37E401-4B1D-4E12-8A45-6AE1C1A99CA1}", 202}, {"{D7D78999-5228-43D4-B09B-876A72A28E0A}", 202},
    {"{A8B33B7A-DC14-4A5F-9972-17C55EE6410A}", 64}, {"{A6471B3C-2A66-4E93-8DC4-BB0A75A2DE31}", 64},
    {"{FE9D41D8-5A45-49C0-8B95-0CA4D1B4532E}", 64}, {"{1546F6CD-17F2-45A8-B95E-1142794470E7}", 64},
};

// Counts every call the module makes on the host's object.
class CountingDispatch final : public DispatchObject {
 public:
  void AddRef() override { ++calls; }
  void Release() override { ++calls; }
  HResult GetIdOfName(std::u16string_view, DispId*) override { ++calls; return kDispEUnknownName; }
  HResult Invoke(DispId, InvokeKind, std::span<Variant>, Variant*) override { ++calls; return kENotImpl; }
  int calls = 0;
};

TEST(ActionTable, HoldsTheSixteenActionsByteForByte) {
  for (int i = 0; i < kUserActionCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(kUserActionTable[i].id, kExpected[i].id);
    EXPECT_EQ(kUserActionTable[i].imageIndex, kExpected[i].image);
    EXPECT_NE(kUserActionTable[i].perform, nullptr);
    EXPECT_EQ(kUserActionTable[i].queryState, nullptr);
  }
  // Both identifiers of a command run the same handler.
  for (int i = 2; i < kUserActionCount; i += 2)
    EXPECT_EQ(kUserActionTable[i].perform, kUserActionTable[i + 1].perform) << i;
  EXPECT_NE(kUserActionTable[0].perform, kUserActionTable[1].perform);
}

TEST(ActionTable, IdentifiersByIndex) {
  const struct {
    int index;
    const char* id;
  } cases[] = {{INT_MIN, nullptr}, {-1, nullptr},         {0, kExpected[0].id}, {7, kExpected[7].id},
               {15, "{1546F6CD-17F2-45A8-B95E-1142794470E7}"}, {16, nullptr}, {INT_MAX, nullptr}};
  for (const auto& c : cases) {
    if (c.id) EXPECT_STREQ(UserActionId(c.index), c.id) << c.index;
    else EXPECT_EQ(UserActionId(c.index), nullptr) << c.index;
  }
}

TEST(ActionTable, LookupIsExactAndCaseSensitive) {
  const struct {
    const char* id;
    int entry;  // -1: unknown
  } cases[] = {
      {"{B91A2981-A001-44a9-933F-5BF70A747967}", 0},
      {"{B91A2981-A001-44A9-933F-5BF70A747967}", -1},  // the table spells "a9" in lower case
      {"{1546f6cd-17f2-45a8-b95e-1142794470e7}", -1},
      {"{1546F6CD-17F2-45A8-B95E-1142794470E7}", 15},
      {"{1546F6CD-17F2-45A8-B95E-1142794470E7} ", -1},
      {"1546F6CD-17F2-45A8-B95E-1142794470E7", -1},
      {"", -1},
      {nullptr, -1},
  };
  for (const auto& c : cases) {
    const UserActionEntry* found = FindUserAction(c.id);
    EXPECT_EQ(found, c.entry < 0 ? nullptr : &kUserActionTable[c.entry]) << (c.id ? c.id : "(null)");
  }
}

TEST(ActionTable, ImageAnswers) {
  using S = ActionImageStrip;
  const struct {
    int entry;  // -1: the id below
    const char* id;
    unsigned flags;
    bool answered;
    S strip;
    int image;
  } cases[] = {
      {0, nullptr, 0, true, S::kNone, 0},
      {1, nullptr, 0x100, true, S::kNone, 0},
      {2, nullptr, 0, true, S::kSmallNormal, 64},
      {2, nullptr, 0x100, true, S::kSmallGrey, 64},
      {3, nullptr, 0, true, S::kLargeNormal, 64},
      {3, nullptr, 0x100, true, S::kLargeGrey, 64},
      {3, nullptr, 0xFF, true, S::kLargeNormal, 64},   // only bit 0x100 selects grey
      {3, nullptr, 0xFFFFFFFF, true, S::kLargeGrey, 64},
      {4, nullptr, 0, true, S::kSmallNormal, 64},
      {5, nullptr, 0, true, S::kLargeNormal, 64},
      {6, nullptr, 0x100, true, S::kSmallGrey, 64},
      {7, nullptr, 0x100, true, S::kLargeGrey, 64},
      {8, nullptr, 0, false, S::kNone, 0},
      {9, nullptr, 0x100, false, S::kNone, 0},
      {10, nullptr, 0, false, S::kNone, 0},
      {11, nullptr, 0, false, S::kNone, 0},
      {12, nullptr, 0, true, S::kSmallNormal, 64},
      {13, nullptr, 0x100, true, S::kLargeGrey, 64},
      {14, nullptr, 0x100, true, S::kSmallGrey, 64},
      {15, nullptr, 0, true, S::kLargeNormal, 64},
      {-1, "{7be8dca4-9fe3-460d-9e50-4f85f671aa4b}", 0, false, S::kNone, 0},
      {-1, "{00000000-0000-0000-0000-000000000000}", 0, false, S::kNone, 0},
      {-1, nullptr, 0, false, S::kNone, 0},
  };
  for (const auto& c : cases) {
    const char* id = c.entry >= 0 ? kExpected[c.entry].id : c.id;
    SCOPED_TRACE(std::string(id ? id : "(null)") + " flags " + std::to_string(c.flags));
    const ActionImageAnswer answer = ResolveActionImage(id, c.flags);
    EXPECT_EQ(answer.answered, c.answered);
    EXPECT_EQ(answer.strip, c.strip);
    EXPECT_EQ(answer.imageIndex, c.image);
  }
}

TEST(ActionTable, FontSizeIdentifiers) {
  for (int i = 0; i < kUserActionCount; ++i) EXPECT_EQ(IsFontSizeActionId(kExpected[i].id), i >= 8 && i <= 11) << i;
  EXPECT_FALSE(IsFontSizeActionId(nullptr));
}

TEST(ActionTable, StateIsZeroForEveryKnownAction) {
  CountingDispatch host;
  for (int i = 0; i < kUserActionCount; ++i) {
    int state = 7;
    EXPECT_TRUE(QueryUserActionState(kExpected[i].id, &host, &state)) << i;
    EXPECT_EQ(state, 0) << i;
    state = 7;
    EXPECT_TRUE(QueryUserActionState(kExpected[i].id, nullptr, &state)) << i;
    EXPECT_EQ(state, 0) << i;
  }
  int state = 7;
  EXPECT_FALSE(QueryUserActionState("{B91A2981-A001-44A9-933F-5BF70A747967}", &host, &state));
  EXPECT_EQ(state, 7);
  EXPECT_TRUE(QueryUserActionState(kExpected[0].id, &host, nullptr));
  EXPECT_EQ(host.calls, 0);
}

TEST(ActionTable, PerformRunsTheEntryOnlyWithAnObject) {
  CountingDispatch host;
  EXPECT_EQ(PerformUserAction(kExpected[0].id, &host), 1);
  EXPECT_EQ(host.calls, 0);  // no reference taken, nothing invoked
  EXPECT_EQ(PerformUserAction(kExpected[0].id, nullptr), 0);
  EXPECT_EQ(PerformUserAction("{b91a2981-a001-44a9-933f-5bf70a747967}", &host), 0);
  EXPECT_EQ(PerformUserAction(nullptr, &host), 0);
  EXPECT_EQ(host.calls, 0);
}

}  // namespace
