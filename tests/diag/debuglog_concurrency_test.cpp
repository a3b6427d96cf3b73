// Threads logging at once: the first use reads the switch while others may be
// reading it too, and every line arrives whole.
#include <thread>
#include <vector>

#include "diag/debuglog.h"
#include "support/test_environment.h"

namespace {

TEST(DebugLogConcurrency, LinesFromManyThreadsArriveWhole) {
  ResetDebugLogSwitchForTesting();
  lumora_test::ScopedRegistry registry;
  lumora_test::ScopedEnvironment env;
  registry.store().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
  constexpr int kThreads = 4, kLines = 50;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < kLines; ++i) DebugLogF(u"thread %d line %d", t, i);
      });
  }
  ResetDebugLogSwitchForTesting();
  const std::string& file = env.env().files[u"/logs/a.log"];
  const std::string stamp = "[2026-03-04 05:06:07.008] ";
  size_t lines = 0;
  for (size_t pos = 0; (pos = file.find(stamp, pos)) != std::string::npos; pos += stamp.size()) ++lines;
  EXPECT_EQ(lines, static_cast<size_t>(kThreads * kLines));
  EXPECT_NE(file.find(stamp + "thread 3 line 49\r\n"), std::string::npos);
  EXPECT_EQ(env.env().debugger.size(), static_cast<size_t>(2 * kThreads * kLines));
}

}  // namespace
