#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "addin/runtime_stamp.h"
#include "addin/translate_mode.h"
#include "common/text.h"
#include "diag/debuglog.h"
#include "support/test_environment.h"

namespace {

TEST(TranslateMode, DerivedNamesFollowTheMode) {
  struct Case {
    int mode;
    std::u16string_view name, logTag, pipelineTag;
  };
  const Case cases[] = {
      {1, u"Vela Translate", u"[Lumora3]", u"LM3-HWPML2X-DOM"},
      {0, u"Translate2 (Lumora)", u"[Lumora2]", u"HWPML2XPass1Pass2Pass3"},
      {2, u"Translate2 (Lumora)", u"[Lumora2]", u"HWPML2XPass1Pass2Pass3"},
      {-1, u"Translate2 (Lumora)", u"[Lumora2]", u"HWPML2XPass1Pass2Pass3"},
  };
  for (const Case& c : cases) {
    ScopedTranslateMode scoped(c.mode);
    EXPECT_EQ(TranslateActionName(), c.name) << c.mode;
    EXPECT_EQ(TranslateLogTag(), c.logTag) << c.mode;
    EXPECT_EQ(TranslatePipelineTag(), c.pipelineTag) << c.mode;
  }
}

TEST(TranslateMode, UnsetOnAFreshThreadAndRestoredAfterAThrow) {
  std::u16string_view fresh;
  std::thread([&] { fresh = TranslateActionName(); }).join();
  EXPECT_EQ(fresh, u"Translate2 (Lumora)");

  TranslateMode = 7;
  try {
    ScopedTranslateMode vela(kTranslateModeVela);
    EXPECT_EQ(TranslateActionName(), u"Vela Translate");
    throw std::runtime_error("run failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(TranslateMode, 7);
  TranslateMode = kTranslateModeTranslate2;
}

TEST(RequestId, CarriesTicksAndConsecutiveCounters) {
  lumora_test::ScopedEnvironment scoped;
  scoped.env().ticks = 123456789012ULL;
  const std::u16string first = MakeRequestId();
  const std::u16string second = MakeRequestId();
  const std::u16string prefix = u"hwp-123456789012-";
  ASSERT_TRUE(first.starts_with(prefix));
  ASSERT_TRUE(second.starts_with(prefix));
  const long a = std::stol(NarrowAscii(first.substr(prefix.size())));
  const long b = std::stol(NarrowAscii(second.substr(prefix.size())));
  EXPECT_GE(a, 1);
  EXPECT_EQ(b, a + 1);
}

class RuntimeStamp : public testing::Test {
 protected:
  void SetUp() override {
    ResetRuntimeStampForTesting();
    ResetDebugLogSwitchForTesting();
  }
  void TearDown() override {
    ResetRuntimeStampForTesting();
    ResetDebugLogSwitchForTesting();
  }
  void SwitchLogging(bool on) {
    registry_.store().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(on ? 1 : 0));
    ResetDebugLogSwitchForTesting();
  }
  std::string LoggedBytes() { return scoped_.env().files[u"/logs/a.log"]; }

  lumora_test::ScopedRegistry registry_;
  lumora_test::ScopedEnvironment scoped_;
};

TEST_F(RuntimeStamp, LogsOnlyAtTheFirstCall) {
  SwitchLogging(true);
  LogRuntimeStampOnce();
  LogRuntimeStampOnce();
  const std::string expected = Utf16ToUtf8(
      u"OpenAI translator runtime stamp\r\n\r\nVersion: "
      u"HWP-API-CONCURRENT-v2026.02.28-r100-lm3dom-pass-retry-fallback\r\nBuild: " +
      BuildStamp() + u"\r\nLoaded DLL: /opt/lumora/LumoraHWP.dll");
  const std::string log = LoggedBytes();
  const size_t at = log.find(expected);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find("runtime stamp", at + expected.size()), std::string::npos);
}

TEST_F(RuntimeStamp, FirstCallWithLoggingOffUsesUpTheStamp) {
  SwitchLogging(false);
  LogRuntimeStampOnce();
  SwitchLogging(true);
  LogRuntimeStampOnce();
  EXPECT_EQ(LoggedBytes(), "");
}

TEST(ModulePathForLog, FallsBackWhenUnknown) {
  lumora_test::ScopedEnvironment scoped;
  EXPECT_EQ(GetModulePathForLog(), u"/opt/lumora/LumoraHWP.dll");
  scoped.env().modulePath = std::nullopt;
  EXPECT_EQ(GetModulePathForLog(), u"(module path unavailable)");
  scoped.env().modulePath = u"";
  EXPECT_EQ(GetModulePathForLog(), u"(module path unavailable)");
}

TEST(BuildStamp, IsDateSpaceTime) {
  const std::u16string stamp = BuildStamp();
  ASSERT_EQ(stamp.size(), 20u);  // "Mmm dd yyyy hh:mm:ss"
  EXPECT_EQ(stamp[11], u' ');
  EXPECT_EQ(stamp[14], u':');
  EXPECT_EQ(stamp[17], u':');
}

}  // namespace
