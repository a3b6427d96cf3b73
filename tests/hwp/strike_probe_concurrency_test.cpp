// The strike-out probe runs once per process even when several threads ask first;
// the rich run state belongs to the thread that set it.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "dochost/document_host.h"
#include "hwp/char_shape_apply.h"
#include "pipeline/rich/rich_run_state.h"

namespace {

TEST(StrikeProbeConcurrency, ConcurrentFirstUseProbesOnce) {
  ResetStrikeOutProbeForTesting();
  constexpr int kThreads = 4;
  std::vector<std::unique_ptr<dochost::DocumentHost>> hosts;
  for (int i = 0; i < kThreads; ++i) hosts.push_back(std::make_unique<dochost::DocumentHost>());
  std::vector<int32_t> values(kThreads, -1);
  std::vector<std::u16string> diagnostics(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      DispatchPtr object = hosts[t]->HwpObject();
      CHwpObject hwp(object.get());
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      ProbeStrikeOutType(hwp, &values[t], &diagnostics[t]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  int64_t asked = 0;
  for (const auto& host : hosts) asked += host->Recorder().Count("StrikeOutTypeValue");
  EXPECT_EQ(asked, 6) << "\"None\" and the five names, asked of one host only";
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(values[t], 1);
    EXPECT_EQ(diagnostics[t], diagnostics[0]);
  }
  ResetStrikeOutProbeForTesting();
}

TEST(RichRunStateConcurrency, EachThreadHasItsOwnState) {
  ScopedRichRun run;
  CurrentRichRunState().selectionMode = true;
  CurrentRichRunState().HwpmlSaveblockExportCallCount = 3;
  bool otherSelection = true;
  int32_t otherCount = -1;
  std::thread([&] {
    otherSelection = CurrentRichRunState().selectionMode;
    otherCount = CurrentRichRunState().HwpmlSaveblockExportCallCount;
  }).join();
  EXPECT_FALSE(otherSelection);
  EXPECT_EQ(otherCount, 0);
  EXPECT_TRUE(CurrentRichRunState().selectionMode);
}

}  // namespace
