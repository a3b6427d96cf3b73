// The shared bounded loop on its own: results by index when tasks finish in
// reverse order, a refused result launches nothing more, launches in index order,
// and a task that throws becomes its failure value. Tasks wait on each other
// through events, never on the clock.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "pipeline/bounded_tasks.h"
#include "support/scripted_ui.h"

namespace {

class BoundedTasksTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetUiOverride(&ui_);
    ASSERT_TRUE(progress_.Open());
  }
  void TearDown() override {
    progress_.Close();
    SetUiOverride(previous_);
  }

  lumora_test::ScriptedUi ui_;
  RunProgress progress_;
  UserInterface* previous_ = nullptr;
};

// Task k finishes only after the loop has collected task k+1: with all five in
// flight, they finish, and are collected, in reverse order.
struct ReverseFinish {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> collected;
  explicit ReverseFinish(size_t count) : collected(count, false) {}

  std::u16string Run(size_t index) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return index + 1 == collected.size() || collected[index + 1]; });
    return u"result " + std::u16string(1, static_cast<char16_t>(u'0' + index));
  }
  void Collected(size_t index) {
    std::lock_guard<std::mutex> lock(mutex);
    collected[index] = true;
    changed.notify_all();
  }
};

TEST_F(BoundedTasksTest, ResultsLandByIndexWhenTasksFinishInReverse) {
  ReverseFinish tasks(5);
  std::vector<size_t> launched, collected;
  IndexedTasks<std::u16string> spec;
  spec.work = [&](size_t i) { return tasks.Run(i); };
  spec.failure = [](std::u16string_view m) { return std::u16string(m); };
  spec.launched = [&](size_t i) { launched.push_back(i); };
  spec.collected = [&](size_t i, std::u16string&) {
    collected.push_back(i);
    tasks.Collected(i);
    return true;
  };
  int lastDone = -1;
  spec.show = [&](const BoundedTaskFigures& f) {
    EXPECT_LE(f.inFlight, 5);
    EXPECT_EQ(f.Pending(), std::max(0, f.total - f.inFlight - f.done));
    lastDone = f.done;
  };
  std::vector<std::u16string> results;
  const BoundedTaskReport report = RunIndexedTasks(5, spec, progress_, results);
  EXPECT_FALSE(report.stopped);
  EXPECT_FALSE(report.halted);
  EXPECT_EQ(report.launched, 5u);
  EXPECT_EQ(results, (std::vector<std::u16string>{u"result 0", u"result 1", u"result 2", u"result 3", u"result 4"}));
  EXPECT_EQ(launched, (std::vector<size_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(collected, (std::vector<size_t>{4, 3, 2, 1, 0}));
  EXPECT_EQ(lastDone, 5);
}

TEST_F(BoundedTasksTest, ARefusedResultLaunchesNothingMore) {
  std::mutex mutex;
  std::condition_variable changed;
  bool canceled = false;
  std::vector<size_t> launched;
  IndexedTasks<int> spec;
  // Task 0 refuses at once; the others hold their slots until the loop cancels,
  // so a later launch could only come from ignoring the refusal.
  spec.work = [&](size_t i) {
    std::unique_lock<std::mutex> lock(mutex);
    if (i > 0) changed.wait(lock, [&] { return canceled; });
    return i == 0 ? -5 : static_cast<int>(i);
  };
  spec.failure = [](std::u16string_view) { return -1; };
  spec.launched = [&](size_t i) { launched.push_back(i); };
  spec.collected = [](size_t, int& value) { return value >= 0; };
  spec.cancel = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    canceled = true;
    changed.notify_all();
  };
  std::vector<int> results;
  const BoundedTaskReport report = RunIndexedTasks(20, spec, progress_, results, 3);
  EXPECT_TRUE(report.halted);
  EXPECT_FALSE(report.stopped);
  EXPECT_EQ(launched, (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(results[0], -5);
  EXPECT_EQ(results[2], 2) << "a task running at the refusal is waited for and kept";
  EXPECT_EQ(results[19], 0) << "never launched: the default value";
}

TEST_F(BoundedTasksTest, ThrowingTasksAndSkippedOnesBecomeValues) {
  IndexedTasks<std::u16string> spec;
  spec.work = [](size_t i) -> std::u16string {
    if (i == 1) throw std::runtime_error("task broke");
    if (i == 2) throw 7;
    return u"ok";
  };
  spec.failure = [](std::u16string_view m) { return u"failed: " + std::u16string(m); };
  spec.skip = [](size_t i, std::u16string& r) {
    if (i != 3) return false;
    r = u"skipped";
    return true;
  };
  std::vector<std::u16string> results;
  const BoundedTaskReport report = RunIndexedTasks(4, spec, progress_, results);
  EXPECT_EQ(report.launched, 3u);
  EXPECT_EQ(results, (std::vector<std::u16string>{u"ok", u"failed: task broke", u"failed: unknown exception",
                                                  u"skipped"}));
}

TEST_F(BoundedTasksTest, StopWaitsForTheRunningTasksAndUsesNoResult) {
  std::mutex mutex;
  std::condition_variable changed;
  bool stopSeen = false;
  int started = 0;
  IndexedTasks<int> spec;
  spec.work = [&](size_t) {
    std::unique_lock<std::mutex> lock(mutex);
    ++started;
    changed.wait(lock, [&] { return stopSeen; });  // all running until Stop has been seen
    return 1;
  };
  spec.failure = [](std::u16string_view) { return -1; };
  spec.cancel = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    stopSeen = true;
    changed.notify_all();
  };
  ui_.stopAtPump = ui_.pumpCount + 1;
  std::vector<int> results;
  const BoundedTaskReport report = RunIndexedTasks(12, spec, progress_, results);
  EXPECT_TRUE(report.stopped);
  EXPECT_EQ(report.launched, 5u);
  EXPECT_EQ(started, 5);
  for (int r : results) EXPECT_EQ(r, 0) << "results after Stop are not used";
}

}  // namespace
