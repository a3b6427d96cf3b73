#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/text.h"
#include "platform/env.h"

namespace {

TEST(Win32Environment, ModulePathIsThisProgram) {
  const auto path = Env().ModulePath();
  ASSERT_TRUE(path.has_value());
  const std::string p = Utf16ToUtf8(*path);
  EXPECT_EQ(p.substr(p.size() - std::string("lumora_wintests.exe").size()), "lumora_wintests.exe");
  EXPECT_EQ(p[1], ':');
}

TEST(Win32Environment, GuidsAreBracedUpperCaseAndFresh) {
  const std::string a = Utf16ToUtf8(Env().NewGuid()), b = Utf16ToUtf8(Env().NewGuid());
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
  EXPECT_TRUE(std::regex_match(a, form)) << a;
  EXPECT_TRUE(std::regex_match(b, form)) << b;
  EXPECT_NE(a, b);
}

TEST(Win32Environment, Variables) {
  ASSERT_TRUE(SetEnvironmentVariableW(L"LUMORA_TEST_VAR", L"값"));
  EXPECT_EQ(Env().GetVariable(u"LUMORA_TEST_VAR"), u"값");
  ASSERT_TRUE(SetEnvironmentVariableW(L"LUMORA_TEST_VAR", L""));
  EXPECT_EQ(Env().GetVariable(u"LUMORA_TEST_VAR"), u"");
  ASSERT_TRUE(SetEnvironmentVariableW(L"LUMORA_TEST_VAR", nullptr));
  EXPECT_EQ(Env().GetVariable(u"LUMORA_TEST_VAR"), std::nullopt);
}

TEST(Win32Environment, AppendsWholeWritesAndRefusesBadPaths) {
  const std::u16string path = u"C:\\Windows\\Temp\\lumora_append_test.txt";
  DeleteFileW(L"C:\\Windows\\Temp\\lumora_append_test.txt");
  EXPECT_TRUE(Env().AppendToFile(path, "one\r\n"));
  EXPECT_TRUE(Env().AppendToFile(path, "two\r\n"));
  EXPECT_FALSE(Env().AppendToFile(path, ""));
  EXPECT_FALSE(Env().AppendToFile(u"C:\\no\\such\\dir\\x.log", "x"));
  std::ifstream in(std::filesystem::path(L"C:\\Windows\\Temp\\lumora_append_test.txt"), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "one\r\ntwo\r\n");
  in.close();
  DeleteFileW(L"C:\\Windows\\Temp\\lumora_append_test.txt");
}

TEST(Win32Environment, ClocksAdvance) {
  const uint64_t before = Env().TickCount64();
  Env().SleepMs(20);
  EXPECT_GE(Env().TickCount64(), before + 10);  // ordering only; no timing bound is asserted
  const LocalTime now = Env().Now();
  EXPECT_GE(now.year, 2000);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_LT(now.milliseconds, 1000);
}

}  // namespace
