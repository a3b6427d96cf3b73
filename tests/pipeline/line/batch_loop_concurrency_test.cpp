// The batch loop's scheduling: at most five tasks, results by index, stage texts, Stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "common/text.h"
#include "pipeline/line/batch_loop.h"
#include "pipeline/line/line_path.h"
#include "support/scripted_ui.h"

namespace {

using lumora_test::ProgressEventKind;
using lumora_test::ScriptedUi;

// A pump that yields the processor, so the loop does not spin while tasks run.
// `onPump`, when set, runs at every pump.
class YieldingUi : public ScriptedUi {
 public:
  bool PumpMessages() override {
    const bool quit = ScriptedUi::PumpMessages();
    if (onPump) onPump();
    return quit;
  }
  void PumpMessagesFor(uint32_t ms) override {
    ScriptedUi::PumpMessagesFor(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::function<void()> onPump;
};

// The in-flight figure of the loop's last stage text, or -1.
int LastInFlight(const ScriptedUi& ui) {
  for (auto e = ui.progress.rbegin(); e != ui.progress.rend(); ++e) {
    int done = 0, count = 0, inFlight = -1, pending = 0;
    if (std::sscanf(Utf16ToUtf8(e->status).c_str(), "Processing batches (done %d/%d, in-flight %d, pending %d)", &done,
                    &count, &inFlight, &pending) == 4)
      return inFlight;
  }
  return -1;
}

class BatchLoopTest : public testing::Test {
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

  YieldingUi ui_;
  RunProgress progress_;
  UserInterface* previous_ = nullptr;
};

// Tasks where the first `gate` wait until `gate` of them run together, so a loop
// that launched more would show it in the peak. A loop that launched fewer would
// leave them waiting for ever: they give up once the loop, pumping, reports fewer
// than `gate` in flight (it has launched all it will launch before it pumps).
struct GatedTasks {
  explicit GatedTasks(int gateSize) : gate(gateSize) {}

  const int gate;
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int peak = 0;
  int started = 0;
  bool together = false;  // `gate` tasks have run at once
  bool launchedTooFew = false;
  std::vector<size_t> order;

  BatchWorkResult Run(size_t index) {
    std::unique_lock<std::mutex> lock(mutex);
    ++running;
    ++started;
    const bool gated = started <= gate;
    order.push_back(index);
    peak = std::max(peak, running);
    if (running >= gate) together = true;
    changed.notify_all();
    if (gated) changed.wait(lock, [&] { return together || launchedTooFew; });
    --running;
    BatchWorkResult r;
    r.ok = true;
    r.updates[static_cast<int>(index) + 1] = Format16(u"done %d", static_cast<int>(index));
    return r;
  }

  // Called at the loop's pumps with the in-flight figure it last reported.
  void LoopReports(int inFlight) {
    std::lock_guard<std::mutex> lock(mutex);
    if (started < gate && inFlight >= 0 && inFlight < gate) {
      launchedTooFew = true;
      changed.notify_all();
    }
  }
};

TEST_F(BatchLoopTest, TwelveBatchesRunAtMostFiveAtOnceAndLandByIndex) {
  const std::vector<LineTextMap> maps = Maps(12);
  GatedTasks tasks(5);
  ui_.onPump = [&] { tasks.LoopReports(LastInFlight(ui_)); };
  const BatchTask task = [&](size_t i) { return tasks.Run(i); };
  std::vector<BatchWorkResult> results;
  EXPECT_FALSE(RunBatchLoop(maps, task, progress_, 25, results));
  ui_.onPump = nullptr;  // the tasks go out of scope before the dialog's last pumps
  EXPECT_FALSE(tasks.launchedTooFew);
  EXPECT_EQ(tasks.peak, 5);
  EXPECT_EQ(tasks.started, 12);
  ASSERT_EQ(results.size(), 12u);
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_TRUE(results[i].ok);
    EXPECT_EQ(results[i].updates.at(static_cast<int>(i) + 1), Format16(u"done %d", static_cast<int>(i)));
  }
  std::vector<size_t> firstFive(tasks.order.begin(), tasks.order.begin() + 5);
  std::sort(firstFive.begin(), firstFive.end());
  EXPECT_EQ(firstFive, (std::vector<size_t>{0, 1, 2, 3, 4}));
}

TEST_F(BatchLoopTest, StageTextCountsPendingAsBatchesMinusInFlightMinusDone) {
  const std::vector<LineTextMap> maps = Maps(12);
  GatedTasks tasks(1);
  const BatchTask task = [&](size_t i) { return tasks.Run(i); };
  std::vector<BatchWorkResult> results;
  RunBatchLoop(maps, task, progress_, 25, results);
  int stages = 0;
  for (const auto& e : ui_.progress) {
    if (e.kind != ProgressEventKind::Progress) continue;
    int done = -1, count = -1, inFlight = -1, pending = -1;
    const std::string status = Utf16ToUtf8(e.status);
    if (std::sscanf(status.c_str(), "Processing batches (done %d/%d, in-flight %d, pending %d)", &done, &count,
                    &inFlight, &pending) != 4)
      continue;
    ++stages;
    EXPECT_EQ(count, 12);
    EXPECT_LE(inFlight, 5);
    EXPECT_EQ(pending, std::max(0, 12 - inFlight - done));
    EXPECT_EQ(e.position, std::min(2 * done, 24));
    EXPECT_EQ(e.total, 25);
  }
  EXPECT_GT(stages, 0);
}

TEST_F(BatchLoopTest, EmptyBatchesAreDoneWithoutATask) {
  std::vector<LineTextMap> maps = Maps(4);
  maps[1].clear();
  maps[3].clear();
  std::atomic<int> calls{0};
  const BatchTask task = [&](size_t) {
    ++calls;
    BatchWorkResult r;
    r.ok = true;
    return r;
  };
  std::vector<BatchWorkResult> results;
  EXPECT_FALSE(RunBatchLoop(maps, task, progress_, 9, results));
  EXPECT_EQ(calls.load(), 2);
  EXPECT_TRUE(results[1].empty);
  EXPECT_TRUE(results[3].empty);
  EXPECT_TRUE(results[0].ok);
}

TEST_F(BatchLoopTest, StopLaunchesNothingMoreAndWaitsForRunningTasks) {
  const std::vector<LineTextMap> maps = Maps(12);
  std::atomic<int> started{0}, finished{0};
  const BatchTask task = [&](size_t) {
    ++started;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ++finished;
    return BatchWorkResult{};
  };
  ui_.stopAtPump = ui_.pumpCount + 1;  // Stop at the loop's first pump
  std::vector<BatchWorkResult> results;
  EXPECT_TRUE(RunBatchLoop(maps, task, progress_, 25, results));
  EXPECT_EQ(started.load(), 5);
  EXPECT_EQ(finished.load(), 5);
}

TEST_F(BatchLoopTest, ThrowingTaskBecomesAFailedResult) {
  const std::vector<LineTextMap> maps = Maps(2);
  const BatchTask task = [](size_t i) -> BatchWorkResult {
    if (i == 1) throw std::runtime_error("task broke");
    BatchWorkResult r;
    r.ok = true;
    return r;
  };
  std::vector<BatchWorkResult> results;
  RunBatchLoop(maps, task, progress_, 5, results);
  EXPECT_TRUE(results[0].ok);
  EXPECT_TRUE(results[1].failed);
  EXPECT_NE(results[1].error.find(u"task broke"), std::u16string::npos);
}

struct CountCase {
  int batches, inFlight, done, pending;
};

TEST(BatchLoopFigures, PendingNeverNegative) {
  for (const CountCase& c : {CountCase{12, 5, 0, 7}, CountCase{12, 5, 7, 0}, CountCase{12, 2, 10, 0},
                             CountCase{12, 0, 12, 0}, CountCase{3, 5, 0, 0}})
    EXPECT_EQ(PendingBatches(c.batches, c.inFlight, c.done), c.pending) << c.batches << "/" << c.inFlight << "/" << c.done;
}

TEST(BatchLoopFigures, BatchSizeIsClamped) {
  for (const auto& [configured, effective] :
       std::vector<std::pair<uint32_t, int>>{{0, 25}, {1, 1}, {25, 25}, {1000, 1000}, {1001, 1000}, {70000, 1000}})
    EXPECT_EQ(EffectiveBatchSize(configured), effective) << configured;
}

}  // namespace
