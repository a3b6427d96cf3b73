#include <gtest/gtest.h>

#include "common/text.h"
#include "diag/apply_trace.h"
#include "diag/debuglog.h"
#include "support/test_environment.h"

namespace {

constexpr char16_t kLastRunKey[] = u"Software\\Lumora\\ApplyDebug\\LastRun";

// An in-memory registry with the diagnostics switch set as given.
class ApplyTraceTest : public testing::Test {
 protected:
  void Enable(bool on) {
    registry_.store().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(on ? 1 : 0));
    ResetDebugLogSwitchForTesting();
  }
  void TearDown() override { ResetDebugLogSwitchForTesting(); }
  std::optional<RegValue> Value(std::u16string_view name) { return registry_.store().GetValue(kLastRunKey, name); }
  uint32_t Dword(std::u16string_view name) { return RegValueDword(Value(name).value_or(RegValue{})).value_or(99999); }

  lumora_test::ScopedRegistry registry_;
  lumora_test::ScopedEnvironment environment_;
};

struct ChunkCase {
  size_t length;
  uint32_t chunks;
  size_t lastPiece;
};

TEST_F(ApplyTraceTest, LongTextsAreStoredInPiecesOf30000) {
  Enable(true);
  const ChunkCase cases[] = {{0, 0, 0}, {1, 1, 1}, {30000, 1, 30000}, {30001, 2, 1}, {65000, 3, 5000}};
  for (const ChunkCase& c : cases) {
    registry_.store().DeleteTree(kLastRunKey);
    std::u16string text(c.length, u'a');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
    WriteApplyChunked(kApplyLastRun, u"Trace", text);
    EXPECT_EQ(Dword(u"Trace.Len"), c.length);
    EXPECT_EQ(Dword(u"Trace.ChunkCount"), c.chunks);
    EXPECT_FALSE(Value(u"Trace"));
    EXPECT_FALSE(Value(Format16(u"Trace.%03d", static_cast<int>(c.chunks))));
    if (c.chunks > 0) {
      const auto last = Value(Format16(u"Trace.%03d", static_cast<int>(c.chunks - 1)));
      ASSERT_TRUE(last);
      EXPECT_EQ(last->data.size(), 2 * (c.lastPiece + 1)) << "stored with its terminating zero";
    }
    EXPECT_EQ(ReadApplyChunked(kApplyLastRun, u"Trace"), text);
  }
}

TEST_F(ApplyTraceTest, CountersAreDwordsAndNegativeOnesStoreZero) {
  Enable(true);
  WriteApplyDword(kApplyLastRun, u"Applied", 7);
  WriteApplyDword(kApplyLastRun, u"LineExceptions", -3);
  EXPECT_EQ(Value(u"Applied"), RegDword(7));
  EXPECT_EQ(Value(u"LineExceptions"), RegDword(0));
}

TEST_F(ApplyTraceTest, NothingIsWrittenWhileDiagnosticsAreOff) {
  Enable(false);
  StartApplyRun(u"HwpTextApplier::Apply", 3);
  WriteApplyString(kApplyLastRun, u"Status", u"Running");
  WriteApplyChunked(kApplyLastRun, u"Trace", u"abc");
  EXPECT_FALSE(registry_.store().KeyExists(u"Software\\Lumora\\ApplyDebug"));
}

TEST_F(ApplyTraceTest, StartReplacesThePreviousRun) {
  Enable(true);
  registry_.store().SetValue(std::u16string(kLastRunKey) + u"\\Old", u"x", RegDword(1));
  WriteApplyDword(kApplyLastRun, u"CurrentLine", 40);
  StartApplyRun(u"HwpTextApplier::Apply", 5);
  EXPECT_FALSE(Value(u"CurrentLine"));
  EXPECT_TRUE(registry_.store().SubkeyNames(kLastRunKey).empty());
  EXPECT_EQ(Value(u"StartedAt"), RegSz(u"2026-03-04 05:06:07.008"));
  EXPECT_EQ(Value(u"ModeTag"), RegSz(u"HwpTextApplier::Apply"));
  EXPECT_EQ(Value(u"UpdatesCount"), RegDword(5));
  EXPECT_EQ(Value(u"Status"), RegSz(u"Running"));
}

TEST_F(ApplyTraceTest, ProgressIsRewrittenOnlyWhenTheAttemptedCountMoves) {
  Enable(true);
  std::u16string trace = u"first";
  ApplyProgress progress;
  progress.trace = &trace;
  progress.attempted = 1;
  progress.applied = 1;
  WriteApplyProgress(progress, false);
  EXPECT_EQ(ReadApplyChunked(kApplyLastRun, u"Trace"), u"first");
  trace = u"second";
  progress.applied = 2;
  WriteApplyProgress(progress, false);
  EXPECT_EQ(ReadApplyChunked(kApplyLastRun, u"Trace"), u"first");
  EXPECT_EQ(Dword(u"AppliedSoFar"), 1u);
  WriteApplyProgress(progress, true);
  EXPECT_EQ(ReadApplyChunked(kApplyLastRun, u"Trace"), u"second");
  EXPECT_EQ(Dword(u"AppliedSoFar"), 2u);
  progress.attempted = 2;
  progress.lineExceptions = 1;
  WriteApplyProgress(progress, false);
  EXPECT_EQ(Dword(u"AttemptedSoFar"), 2u);
  EXPECT_EQ(Dword(u"LineExceptionsSoFar"), 1u);
}

}  // namespace
