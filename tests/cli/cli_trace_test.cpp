// lumora trace: the switches it stores and the record it prints.
#include <gtest/gtest.h>

#include "cli/cli_runner.h"
#include "diag/debuglog.h"
#include "diag/run_trace.h"
#include "platform/registry_sqlite.h"

namespace {

using lumora_test::CliResult;
using lumora_test::CliRunner;

class CliTraceTest : public testing::Test {
 protected:
  // The tool's own store, opened the way the tool opens it.
  std::unique_ptr<RegistryStore> Store() { return MakeSqliteRegistry(cli.Path("config/registry.sqlite3")); }
  CliRunner cli;
};

TEST_F(CliTraceTest, OnAndOffSetTheSwitchesOfTheChosenMode) {
  ASSERT_EQ(cli.Run({"trace", "on", "--mode", "lm3", "--capture"}).exitCode, 0);
  {
    auto store = Store();
    EXPECT_EQ(store->GetValue(kLm3DebugKey, u"EnableRegistryDebug"), RegDword(1));
    EXPECT_EQ(store->GetValue(kLm3DebugKey, u"CaptureContent"), RegDword(1));
    EXPECT_EQ(store->GetValue(kDebugSwitchKey, u"EnableDebug"), RegDword(1));
    EXPECT_FALSE(store->GetValue(kLm2DebugKey, u"EnableRegistryDebug"));
  }
  ASSERT_EQ(cli.Run({"trace", "off", "--mode", "lm3"}).exitCode, 0);
  auto store = Store();
  EXPECT_EQ(store->GetValue(kLm3DebugKey, u"EnableRegistryDebug"), RegDword(0));
  EXPECT_EQ(store->GetValue(kLm3DebugKey, u"CaptureContent"), RegDword(0));
}

TEST_F(CliTraceTest, ShowPrintsTheRunAndOneLineWithItsLinks) {
  EXPECT_EQ(cli.Run({"trace", "show"}).exitCode, 1) << "nothing traced yet";
  ASSERT_EQ(cli.Run({"trace", "on", "--capture"}).exitCode, 0);
  {
    auto store = Store();
    RegistryStore* previous = SetRegistryOverride(store.get());
    ResetDebugLogSwitchForTesting();
    RunTrace trace(0);
    trace.BeginRun(false);
    trace.RunString(u"LMAction", u"Translate2 (Lumora)");
    trace.RunContent(u"Pass1RequestLineBlock", u"[Line-1]: one\r\n[Line-2]: two");
    trace.UnitNumber(2, u"Pass2Eligible", 1);
    trace.KeyString(RunTrace::UnitKey(2) + u"\\Pass3Hyperlink00", u"InputUrl", u"https://example.com/");
    trace.FinishRun(u"Completed");
    SetRegistryOverride(previous);
    ResetDebugLogSwitchForTesting();
  }
  const CliResult run = cli.Run({"trace", "show"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("LMAction = Translate2 (Lumora)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Pass1RequestLineBlock = [Line-1]: one\n    [Line-2]: two\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Status = Completed\n"), std::string::npos);
  EXPECT_NE(run.out.find("1 line record(s)"), std::string::npos);
  const CliResult unit = cli.Run({"trace", "show", "--unit", "2"});
  ASSERT_EQ(unit.exitCode, 0) << unit.err;
  EXPECT_NE(unit.out.find("Pass2Eligible = 1\n"), std::string::npos) << unit.out;
  EXPECT_NE(unit.out.find("[Pass3Hyperlink00]\nInputUrl = https://example.com/\n"), std::string::npos) << unit.out;
  EXPECT_EQ(cli.Run({"trace", "show", "--unit", "7"}).exitCode, 1);
  EXPECT_EQ(cli.Run({"trace", "show", "--unit", "x"}).exitCode, 2);
  EXPECT_EQ(cli.Run({"trace", "show", "--mode", "lm4"}).exitCode, 2);
}

}  // namespace
