#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "addin/runtime_stamp.h"
#include "support/test_environment.h"

namespace {

TEST(RequestIdConcurrency, ThreadsNeverShareAnIdentifier) {
  lumora_test::ScopedEnvironment scoped;  // one fixed tick count: only the counter differs
  constexpr int kThreads = 4;
  constexpr int kPerThread = 500;
  std::vector<std::vector<std::u16string>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&made, t] {
      for (int i = 0; i < kPerThread; ++i) made[t].push_back(MakeRequestId());
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<std::u16string> unique;
  for (const auto& ids : made) unique.insert(ids.begin(), ids.end());
  EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kPerThread));
}

}  // namespace
