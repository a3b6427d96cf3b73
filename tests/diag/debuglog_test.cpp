#include <fstream>
#include <sstream>

#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/debuglog_switch_cases.h"
#include "platform/paths.h"
#include "support/test_environment.h"

namespace {

using debuglog_cases::SwitchCase;
using lumora_test::ScopedEnvironment;
using lumora_test::ScopedRegistry;

// A fresh registry and fake environment, with the cached switch forgotten.
class DebugLogTest : public testing::Test {
 protected:
  DebugLogTest() { ResetDebugLogSwitchForTesting(); }
  ~DebugLogTest() override { ResetDebugLogSwitchForTesting(); }
  void SwitchOn() { registry_.store().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1)); }
  const std::string& File(const char16_t* path) { return env_.env().files[path]; }

  ScopedRegistry registry_;
  ScopedEnvironment env_;
};

class DebugLogSwitch : public DebugLogTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(DebugLogSwitch, DecidesWhetherAnythingIsWritten) {
  debuglog_cases::Apply(registry_.store(), GetParam());
  EXPECT_EQ(IsDebugLogEnabled(), GetParam().expectOn);
  DebugLog(u"hello");
  DebugLogF(u"n=%d", 5);
  auto& fake = env_.env();
  if (GetParam().expectOn) {
    EXPECT_EQ(fake.files.size(), 2u);
    EXPECT_EQ(fake.debugger.size(), 4u);
  } else {
    EXPECT_TRUE(fake.files.empty());
    EXPECT_TRUE(fake.debugger.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugLogSwitch, testing::ValuesIn(debuglog_cases::SwitchCases()),
                         debuglog_cases::CaseName);

TEST_F(DebugLogTest, SwitchIsReadOncePerProcess) {
  EXPECT_FALSE(IsDebugLogEnabled());
  SwitchOn();
  EXPECT_FALSE(IsDebugLogEnabled());
  DebugLog(u"not written");
  EXPECT_TRUE(env_.env().files.empty());
}

TEST_F(DebugLogTest, WritesOneStampedUtf8LineToEachFileAndTheBareMessageToTheDebugger) {
  SwitchOn();
  env_.env().now = LocalTime{2026, 1, 2, 3, 4, 5, 6};
  DebugLog(u"번역 ok");
  const std::string expected = "[2026-01-02 03:04:05.006] \xEB\xB2\x88\xEC\x97\xAD ok\r\n";
  EXPECT_EQ(File(u"/logs/a.log"), expected);
  EXPECT_EQ(File(u"/logs/b.log"), expected);
  EXPECT_EQ(env_.env().debugger, (std::vector<std::u16string>{u"번역 ok", u"\r\n"}));
}

TEST_F(DebugLogTest, TimeStampIsZeroPadded) {
  SwitchOn();
  const struct {
    LocalTime time;
    const char* stamp;
  } cases[] = {
      {{987, 1, 1, 0, 0, 0, 0}, "[0987-01-01 00:00:00.000] "},
      {{2026, 12, 31, 23, 59, 59, 999}, "[2026-12-31 23:59:59.999] "},
  };
  for (const auto& c : cases) {
    env_.env().files.clear();
    env_.env().now = c.time;
    DebugLog(u"");
    EXPECT_EQ(File(u"/logs/a.log"), std::string(c.stamp) + "\r\n");
  }
}

TEST_F(DebugLogTest, FormattedMessagesAreCutTo2047Units) {
  SwitchOn();
  const std::u16string longText(3000, u'x');
  const struct {
    void (*log)(const std::u16string&);
    size_t units;
  } cases[] = {
      {[](const std::u16string& t) { DebugLogF(u"%s", t.c_str()); }, 2047},
      {[](const std::u16string& t) { DebugLogAlwaysFormat(u"%s", t.c_str()); }, 2047},
      {[](const std::u16string& t) { DebugLog(t); }, 3000},
  };
  for (const auto& c : cases) {
    env_.env().debugger.clear();
    c.log(longText);
    ASSERT_EQ(env_.env().debugger.size(), 2u);
    EXPECT_EQ(env_.env().debugger[0].size(), c.units);
  }
  const std::string& line = File(u"/logs/a.log");
  EXPECT_NE(line.find("] " + std::string(2047, 'x') + "\r\n"), std::string::npos);
}

TEST_F(DebugLogTest, WriteLogLineWritesFilesOnly) {
  WriteLogLine(u"file part");  // independent of the switch
  EXPECT_EQ(File(u"/logs/a.log"), "[2026-03-04 05:06:07.008] file part\r\n");
  EXPECT_TRUE(env_.env().debugger.empty());
}

TEST_F(DebugLogTest, EmptyPathsAreSkipped) {
  env_.env().logFiles = {u"", u"/logs/only.log"};
  WriteLogLine(u"x");
  EXPECT_EQ(env_.env().files.size(), 1u);
  EXPECT_EQ(File(u"/logs/only.log"), "[2026-03-04 05:06:07.008] x\r\n");
}

TEST(DebugLogFiles, BesideTheModuleThenTheFixedOne) {
  const std::u16string fixed = u"C:\\Windows\\Temp\\OpenAI_debug.log";
  const struct {
    std::optional<std::u16string> module;
    std::vector<std::u16string> files;
  } cases[] = {
      {u"C:\\Program Files\\Hnc\\Addins\\LumoraHWP.dll",
       {u"C:\\Program Files\\Hnc\\Addins\\OpenAI_debug.log", fixed}},
      {u"C:\\Windows\\Temp\\LumoraHWP.dll", {fixed, fixed}},
      {u"LumoraHWP.dll", {fixed}},
      {u"\\LumoraHWP.dll", {fixed}},
      {std::nullopt, {fixed}},
  };
  for (const auto& c : cases) EXPECT_EQ(Win32DebugLogFiles(c.module), c.files) << Utf16ToUtf8(c.module.value_or(u"-"));
}

TEST_F(DebugLogTest, ModuleInTheFixedDirectoryGetsEveryLineTwice) {
  env_.env().logFiles = Win32DebugLogFiles(u"C:\\Windows\\Temp\\LumoraHWP.dll");
  WriteLogLine(u"x");
  EXPECT_EQ(env_.env().files.size(), 1u);
  EXPECT_EQ(File(u"C:\\Windows\\Temp\\OpenAI_debug.log"),
            "[2026-03-04 05:06:07.008] x\r\n[2026-03-04 05:06:07.008] x\r\n");
}

TEST(DebugLogLinux, GoesToTheStateDirectoryOnly) {
  // The real POSIX environment, with the private state directory of the test run.
  ResetDebugLogSwitchForTesting();
  ScopedRegistry registry;
  registry.store().SetValue(kDebugSwitchKey, u"DebugTrace", RegDword(1));
  const std::string path = StateDir() + "/OpenAI_debug.log";
  std::remove(path.c_str());
  DebugLog(u"linux line");
  DebugLog(u"second");
  ResetDebugLogSwitchForTesting();
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  ASSERT_EQ(text.size(), 2 * 26 + std::string("linux line\r\nsecond\r\n").size()) << text;
  EXPECT_EQ(text.substr(26, 12), "linux line\r\n");
  EXPECT_EQ(text[0], '[');  // no byte-order mark
}

}  // namespace
