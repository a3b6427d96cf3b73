// Once Stop is pressed or a batch has failed, the run starts nothing more: no new
// batch and no new attempt of a running one. Shared by the native and Windows programs.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "pipeline/line/batch_loop.h"
#include "pipeline/line/batch_work.h"
#include "support/scripted_ui.h"

namespace batch_cancel_cases {

// A pump that yields the processor, so the loop does not spin while tasks run.
class YieldingUi : public lumora_test::ScriptedUi {
 public:
  void PumpMessagesFor(uint32_t ms) override {
    ScriptedUi::PumpMessagesFor(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

class BatchCancelTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetUiOverride(&ui_);
    ASSERT_TRUE(progress_.Open());
  }
  void TearDown() override {
    progress_.Close();
    SetUiOverride(previous_);
  }
  static std::vector<LineTextMap> Maps(int count) {
    std::vector<LineTextMap> maps(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) maps[static_cast<size_t>(i)][i + 1] = u"text";
    return maps;
  }
  // Waits (bounded) until the run cancels; true when it did.
  static bool AwaitCancel(const std::atomic<bool>& cancel) {
    for (int i = 0; i < 5000 && !cancel.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return cancel.load();
  }

  YieldingUi ui_;
  RunProgress progress_;
  UserInterface* previous_ = nullptr;
};

TEST_F(BatchCancelTest, AFailedBatchLaunchesNoFurtherBatches) {
  const std::vector<LineTextMap> maps = Maps(12);
  std::atomic<bool> cancel{false};
  std::atomic<int> started{0}, sawCancel{0};
  // Batch 0 fails at once; the other running ones hold their slots until the loop
  // cancels, so a later launch could only come from ignoring the failure.
  const BatchTask task = [&](size_t index) {
    ++started;
    BatchWorkResult r;
    if (index == 0) {
      r.failed = true;
      r.error = u"HTTP 500: broken";
      return r;
    }
    if (AwaitCancel(cancel)) ++sawCancel;
    r.ok = true;
    r.updates[static_cast<int>(index) + 1] = u"t";
    return r;
  };
  std::vector<BatchWorkResult> results;
  EXPECT_FALSE(RunBatchLoop(maps, task, progress_, 25, results, &cancel));
  EXPECT_EQ(started.load(), 5);
  EXPECT_EQ(sawCancel.load(), 4);
  ASSERT_EQ(results.size(), maps.size());
  EXPECT_TRUE(results[0].failed);
  for (size_t i = 5; i < results.size(); ++i) EXPECT_FALSE(results[i].ok || results[i].failed) << i;
}

TEST_F(BatchCancelTest, StopCancelsTheRunningTasks) {
  const std::vector<LineTextMap> maps = Maps(8);
  std::atomic<bool> cancel{false};
  std::atomic<int> started{0}, sawCancel{0};
  const BatchTask task = [&](size_t) {
    ++started;
    if (AwaitCancel(cancel)) ++sawCancel;
    return BatchWorkResult{};
  };
  ui_.stopAtPump = ui_.pumpCount + 1;
  std::vector<BatchWorkResult> results;
  EXPECT_TRUE(RunBatchLoop(maps, task, progress_, 17, results, &cancel));
  EXPECT_EQ(started.load(), 5);
  EXPECT_EQ(sawCancel.load(), 5);
}

// A batch whose requests time out makes no further attempt once the run is cancelled.
TEST(BatchCancelWorkTest, NoAttemptStartsAfterCancel) {
  const std::vector<NumberedLine> units{{1, u"a"}, {2, u"b"}};
  const LineBatch batch = BuildLineBatches(units, u"", 25).front();
  for (const bool cancelDuringFirst : {false, true}) {
    SCOPED_TRACE(cancelDuringFirst ? "cancelled" : "not cancelled");
    std::atomic<bool> cancel{false};
    int calls = 0;
    BatchTaskContext context;
    context.prompt.basePrompt = u"Translate.";
    context.cancel = &cancel;
    context.translate = [&](std::u16string_view) {
      ++calls;
      if (cancelDuringFirst) cancel = true;  // Stop pressed while the request stalls
      OpenAIResponseResult timedOut;
      timedOut.timedOut = true;
      return timedOut;
    };
    const BatchWorkResult result = TranslateBatchWithRetry(context, batch, batch.lines);
    EXPECT_EQ(calls, cancelDuringFirst ? 1 : kMaxBatchAttempts);
    EXPECT_TRUE(result.empty);
    EXPECT_FALSE(result.failed);
  }
}

}  // namespace batch_cancel_cases
