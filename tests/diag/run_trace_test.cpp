#include "diag/run_trace_cases.h"
#include "platform/registry_sqlite.h"
#include "support/test_environment.h"

namespace {

using run_trace_cases::Case;

class RunTraceMemory : public testing::TestWithParam<Case> {};

TEST_P(RunTraceMemory, Behaves) {
  auto store = MakeMemoryRegistry();
  run_trace_cases::RunCase(*store, GetParam());
}

INSTANTIATE_TEST_SUITE_P(All, RunTraceMemory, testing::ValuesIn(run_trace_cases::All()), run_trace_cases::CaseName);

class RunTraceSqlite : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override { lumora_test::RemoveTree(dir_); }
  std::string dir_ = lumora_test::MakeTempDir();
};

TEST_P(RunTraceSqlite, Behaves) {
  auto store = MakeSqliteRegistry(dir_ + "/registry.sqlite3");
  run_trace_cases::RunCase(*store, GetParam());
}

INSTANTIATE_TEST_SUITE_P(All, RunTraceSqlite, testing::ValuesIn(run_trace_cases::All()), run_trace_cases::CaseName);

TEST(TracePreview, CutsAt512UnitsAndCountsTheRest) {
  EXPECT_EQ(TracePreview(u""), u"");
  EXPECT_EQ(TracePreview(std::u16string(512, u'a')), std::u16string(512, u'a'));
  EXPECT_EQ(TracePreview(std::u16string(513, u'a')), std::u16string(512, u'a') + u"... [truncated 1 chars]");
}

}  // namespace
