// The debug log against the real registry and real files (Wine's prefix).
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/debuglog_switch_cases.h"
#include "platform/env.h"

namespace {

using debuglog_cases::SwitchCase;

std::string ReadFile(const std::u16string& path) {
  std::ifstream in(std::filesystem::path(std::wstring(path.begin(), path.end())), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class DebugLogWin32 : public testing::TestWithParam<SwitchCase> {
 protected:
  void SetUp() override {
    ResetDebugLogSwitchForTesting();
    files_ = Env().DebugLogFiles();
    for (const auto& f : files_) DeleteFileW(std::wstring(f.begin(), f.end()).c_str());
  }
  void TearDown() override {
    Registry().DeleteTree(kDebugSwitchKey);
    ResetDebugLogSwitchForTesting();
  }
  std::vector<std::u16string> files_;
};

TEST_P(DebugLogWin32, SwitchDecidesWhatReachesBothFiles) {
  debuglog_cases::Apply(Registry(), GetParam());
  DebugLogF(u"case %S: %s", GetParam().name, u"한글");
  const std::string expected = std::string("] case ") + GetParam().name + ": \xED\x95\x9C\xEA\xB8\x80\r\n";
  ASSERT_EQ(files_.size(), 2u);
  for (const auto& f : files_) {
    SCOPED_TRACE(Utf16ToUtf8(f));
    const std::string text = ReadFile(f);
    if (!GetParam().expectOn) {
      EXPECT_EQ(text, "");
      continue;
    }
    // "[YYYY-MM-DD hh:mm:ss.mmm] " then the message, UTF-8 without a byte-order mark.
    ASSERT_EQ(text.size(), 24 + expected.size()) << text;
    EXPECT_EQ(text[0], '[');
    EXPECT_EQ(text.substr(24), expected);
    for (int i : {1, 2, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 23})
      EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugLogWin32, testing::ValuesIn(debuglog_cases::SwitchCases()),
                         debuglog_cases::CaseName);

// The code is linked into this test program, so its log lands beside the program.
TEST(DebugLogFiles, LineReachesTheFileBesideTheModuleAndTheWindowsTemp) {
  wchar_t program[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  const std::filesystem::path beside = std::filesystem::path(program).parent_path() / L"OpenAI_debug.log";
  const std::wstring besideWide = beside.wstring();
  const std::u16string besidePath(besideWide.begin(), besideWide.end());
  const std::u16string fixedPath = u"C:\\Windows\\Temp\\OpenAI_debug.log";
  for (const std::u16string& path : {besidePath, fixedPath}) DeleteFileW(std::wstring(path.begin(), path.end()).c_str());
  ResetDebugLogSwitchForTesting();
  Registry().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
  DebugLog(u"where does this go \u00e9");
  Registry().DeleteTree(kDebugSwitchKey);
  ResetDebugLogSwitchForTesting();
  for (const std::u16string& path : {besidePath, fixedPath}) {
    const std::string text = ReadFile(path);
    EXPECT_TRUE(text.ends_with("] where does this go \xC3\xA9\r\n")) << Utf16ToUtf8(path) << ": " << text;
  }
}

}  // namespace
