// The built LumoraHWP.dll as the host sees it: loaded with LoadLibrary, reached
// through its two exports and the module object's virtual slots.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "addin/module_win32.h"
#include "support/addin_dll_win32.h"
#include "support/recording_dispatch_win32.h"

namespace {

using lumora_test::RecordingDispatch;

const char* const kIds[16] = {
    "{B91A2981-A001-44a9-933F-5BF70A747967}", "{3E4DC866-051C-4989-820E-DADC1E6264B9}",
    "{752C9DDE-6AB6-40EA-8C3F-DB18D2779482}", "{64B5DAFA-F5E2-4035-9ACF-522946227C80}",
    "{2E0C3F8A-06AB-4A73-8D5F-66EE94D63E5C}", "{5A305A5A-C38E-4ED8-B4D7-1A31C82C8D4E}",
    "{260D7A9E-794F-480E-BFD1-64C4FD36CDD2}", "{81362152-E7F7-489E-B593-E4E3E11808FC}",
    "{7BE8DCA4-9FE3-460D-9E50-4F85F671AA4B}", "{49F68A3A-95B5-4F88-B30B-6D3E8CE04A4A}",
    "{2C37E401-4B1D-4E12-8A45-6AE1C1A99CA1}", "{D7D78999-5228-43D4-B09B-876A72A28E0A}",
    "{A8B33B7A-DC14-4A5F-9972-17C55EE6410A}", "{A6471B3C-2A66-4E93-8DC4-BB0A75A2DE31}",
    "{FE9D41D8-5A45-49C0-8B95-0CA4D1B4532E}", "{1546F6CD-17F2-45A8-B95E-1142794470E7}",
};

HBITMAP const kUntouchedImage = reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(0x1234));
constexpr int kUntouchedIndex = -77;

class ModuleTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dll_ = lumora_test::LoadAddinDllBesideTestProgram();
  }
  static void TearDownTestSuite() {
    if (dll_) FreeLibrary(dll_);
    dll_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(dll_, nullptr) << "LumoraHWP.dll did not load";
    auto query = reinterpret_cast<QueryUserActionInterfaceFn>(Export("QueryUserActionInterface"));
    ASSERT_NE(query, nullptr);
    module_ = query();
    ASSERT_NE(module_, nullptr);
  }
  static void* Export(const char* name) { return reinterpret_cast<void*>(GetProcAddress(dll_, name)); }

  struct Image {
    int result;
    HBITMAP bitmap;
    int index;
  };
  Image AskImage(const char* id, unsigned flags) {
    Image got{0, kUntouchedImage, kUntouchedIndex};
    got.result = module_->GetActionImage(id, flags, &got.bitmap, &got.index);
    return got;
  }

  static HMODULE dll_;
  ILumoraHWPModule* module_ = nullptr;
};

HMODULE ModuleTest::dll_ = nullptr;

// The pixels of one strip cell, read from the DIB section, rows top-down, BGRA.
std::vector<RGBQUAD> Cell(HBITMAP strip, int cell, int size) {
  DIBSECTION dib{};
  std::vector<RGBQUAD> out;
  if (GetObjectW(strip, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) return out;
  const auto* bits = static_cast<const RGBQUAD*>(dib.dsBm.bmBits);
  const int width = dib.dsBm.bmWidth, height = dib.dsBm.bmHeight;
  const int x0 = (cell % 60) * size, y0 = (cell / 60) * size;
  for (int y = y0; y < y0 + size; ++y)
    for (int x = x0; x < x0 + size; ++x) out.push_back(bits[(height - 1 - y) * width + x]);  // bottom-up DIB
  return out;
}

TEST_F(ModuleTest, ExportsAnswerAsTheHostExpects) {
  auto query = reinterpret_cast<QueryUserActionInterfaceFn>(Export("QueryUserActionInterface"));
  EXPECT_EQ(query(), module_);  // one object for the life of the library
  auto accessible = reinterpret_cast<IsAccessiblePathFn>(Export("IsAccessiblePath"));
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible(0, 0, 0, 0), 1);
  EXPECT_EQ(accessible(-1, 123, 0x7FFFFFFF, 5), 1);
  EXPECT_EQ(Export("_IsAccessiblePath@16"), nullptr);
}

TEST_F(ModuleTest, EnumeratesSixteenActions) {
  EXPECT_EQ(module_->GetActionId(-1), nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(module_->GetActionId(i), kIds[i]) << i;
  EXPECT_EQ(module_->GetActionId(16), nullptr);
}

TEST_F(ModuleTest, VirtualSlotsAreInTheHostsOrder) {
  // Call through the raw table, as a host compiled elsewhere does.
  void** vtable = *reinterpret_cast<void***>(module_);
  using GetId = const char*(__attribute__((thiscall)) *)(void*, int);
  using GetImage = int(__attribute__((thiscall)) *)(void*, const char*, unsigned, HBITMAP*, int*);
  using QueryState = int(__attribute__((thiscall)) *)(void*, const char*, IDispatch*, int*);
  using Perform = int(__attribute__((thiscall)) *)(void*, const char*, IDispatch*);
  using Destroy = void*(__attribute__((thiscall)) *)(void*, unsigned);
  EXPECT_STREQ(reinterpret_cast<GetId>(vtable[0])(module_, 15), kIds[15]);
  HBITMAP image = nullptr;
  int index = 0;
  EXPECT_EQ(reinterpret_cast<GetImage>(vtable[1])(module_, kIds[2], 0, &image, &index), 1);
  EXPECT_EQ(index, 64);
  int state = 9;
  EXPECT_EQ(reinterpret_cast<QueryState>(vtable[2])(module_, kIds[1], nullptr, &state), 1);
  EXPECT_EQ(state, 0);
  RecordingDispatch host;
  EXPECT_EQ(reinterpret_cast<Perform>(vtable[3])(module_, kIds[0], &host), 1);
  // Slot 4 is the destructor slot; the library's object outlives any such call.
  EXPECT_EQ(reinterpret_cast<Destroy>(vtable[4])(module_, 0), module_);
  EXPECT_STREQ(module_->GetActionId(0), kIds[0]);
}

TEST_F(ModuleTest, ImagesOfTheActions) {
  enum Expect { kRefused, kNoStrip, kSmall, kSmallGrey, kLarge, kLargeGrey };
  const struct {
    const char* id;
    unsigned flags;
    Expect expect;
  } cases[] = {
      {kIds[0], 0, kNoStrip},        {kIds[1], 0x100, kNoStrip},     {kIds[2], 0, kSmall},
      {kIds[2], 0x100, kSmallGrey},  {kIds[3], 0, kLarge},           {kIds[3], 0x100, kLargeGrey},
      {kIds[4], 0x1FF, kSmallGrey},  {kIds[5], 0xFF, kLarge},        {kIds[6], 0, kSmall},
      {kIds[7], 0x100, kLargeGrey},  {kIds[12], 0, kSmall},          {kIds[13], 0, kLarge},
      {kIds[14], 0x100, kSmallGrey}, {kIds[15], 0x100, kLargeGrey},  {kIds[8], 0, kRefused},
      {kIds[9], 0x100, kRefused},    {kIds[10], 0, kRefused},        {kIds[11], 0, kRefused},
      {"{64b5dafa-f5e2-4035-9acf-522946227c80}", 0, kRefused},       {"", 0, kRefused},
  };
  const HBITMAP small = AskImage(kIds[2], 0).bitmap, smallGrey = AskImage(kIds[2], 0x100).bitmap;
  const HBITMAP large = AskImage(kIds[3], 0).bitmap, largeGrey = AskImage(kIds[3], 0x100).bitmap;
  const HBITMAP strips[] = {small, smallGrey, large, largeGrey};
  for (HBITMAP s : strips) EXPECT_NE(s, nullptr);
  EXPECT_NE(small, smallGrey);
  EXPECT_NE(large, largeGrey);
  EXPECT_NE(small, large);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " flags " + std::to_string(c.flags));
    const Image got = AskImage(c.id, c.flags);
    if (c.expect == kRefused) {
      EXPECT_EQ(got.result, 0);
      EXPECT_EQ(got.bitmap, kUntouchedImage);
      EXPECT_EQ(got.index, kUntouchedIndex);
      continue;
    }
    EXPECT_EQ(got.result, 1);
    if (c.expect == kNoStrip) {
      EXPECT_EQ(got.bitmap, kUntouchedImage);
      EXPECT_EQ(got.index, 0);
    } else {
      EXPECT_EQ(got.bitmap, strips[c.expect - kSmall]);
      EXPECT_EQ(got.index, 64);
    }
  }
}

TEST_F(ModuleTest, StripsHaveTheirSizesAndArtwork) {
  const struct {
    const char* id;
    unsigned flags;
    LONG width, height;
    int cell;
    bool grey;
  } strips[] = {
      {kIds[2], 0, 960, 176, 16, false},
      {kIds[2], 0x100, 960, 176, 16, true},
      {kIds[3], 0, 1560, 572, 26, false},
      {kIds[3], 0x100, 1560, 572, 26, true},
  };
  for (const auto& s : strips) {
    SCOPED_TRACE(std::to_string(s.width) + (s.grey ? " grey" : " normal"));
    const HBITMAP bitmap = AskImage(s.id, s.flags).bitmap;
    BITMAP info{};
    ASSERT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, s.width);
    EXPECT_EQ(info.bmHeight, s.height);
    EXPECT_EQ(info.bmBitsPixel, 32);
    int opaque = 0, coloured = 0;
    for (const RGBQUAD& p : Cell(bitmap, 64, s.cell)) {
      opaque += p.rgbReserved > 128;
      coloured += p.rgbRed != p.rgbGreen || p.rgbGreen != p.rgbBlue;
    }
    EXPECT_GT(opaque, s.cell * s.cell / 4);  // the icon covers its cell (the grey one is a little translucent)
    if (s.grey) EXPECT_EQ(coloured, 0);
    else EXPECT_GT(coloured, 0);
    for (const RGBQUAD& p : Cell(bitmap, 0, s.cell)) ASSERT_EQ(p.rgbReserved, 0);  // unused cells are clear
  }
  int inked = 0;
  for (const RGBQUAD& p : Cell(AskImage(kIds[2], 0).bitmap, 194, 16)) inked += p.rgbReserved > 0;
  EXPECT_GT(inked, 20);  // the font-size-up cell
}

TEST_F(ModuleTest, StateIsKnownForEveryActionAndZero) {
  RecordingDispatch host;
  for (const char* id : kIds) {
    int state = 5;
    EXPECT_EQ(module_->QueryActionState(id, &host, &state), 1) << id;
    EXPECT_EQ(state, 0) << id;
  }
  int state = 5;
  EXPECT_EQ(module_->QueryActionState("{b91a2981-a001-44a9-933f-5bf70a747967}", &host, &state), 0);
  EXPECT_EQ(state, 5);
  EXPECT_EQ(host.refs, 1u);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ModuleTest, PerformActionBorrowsTheHostObject) {
  RecordingDispatch host;
  EXPECT_EQ(module_->PerformAction(kIds[0], &host), 1);
  EXPECT_EQ(host.refs, 1u);  // neither AddRef nor Release
  EXPECT_TRUE(host.calls.empty());
  EXPECT_TRUE(host.askedNames.empty());
  EXPECT_EQ(module_->PerformAction(kIds[0], nullptr), 0);
  EXPECT_EQ(module_->PerformAction("{B91A2981-A001-44A9-933F-5BF70A747967}", &host), 0);
  EXPECT_EQ(host.refs, 1u);
}

}  // namespace
