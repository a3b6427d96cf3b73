// The run trace against the real registry (Wine's, in the private prefix).
#include "diag/run_trace_cases.h"

namespace {

using run_trace_cases::Case;

class RunTraceWin32 : public testing::TestWithParam<Case> {};

TEST_P(RunTraceWin32, Behaves) {
  auto store = MakePlatformRegistry();
  run_trace_cases::RunCase(*store, GetParam());
}

INSTANTIATE_TEST_SUITE_P(All, RunTraceWin32, testing::ValuesIn(run_trace_cases::All()), run_trace_cases::CaseName);

}  // namespace
