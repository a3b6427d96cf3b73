// Bounded concurrent work of the translation pipelines (line batches, pass-1
// batches, pass-2 requests): at most N worker tasks at once, launched in index
// order, polled from the UI thread with a zero time-out while it pumps messages,
// so the progress dialog repaints and its Stop button is seen. The UI thread never
// blocks on a task; results are stored by index whatever the completion order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/line/run_progress.h"

inline constexpr size_t kMaxTasksInFlight = 5;
// The wait after a polling pass that completed nothing (pumping in 10 ms steps).
inline constexpr uint32_t kIdlePumpMs = 35;

// The figures of a progress text: tasks in all, finished, running, and not started.
struct BoundedTaskFigures {
  int total = 0;
  int done = 0;
  int inFlight = 0;
  int Pending() const { return std::max(0, total - inFlight - done); }
};

// The caller's side of the loop. `work` runs on a worker task and must touch only
// what belongs to its index; every other hook runs on the UI thread.
struct BoundedTaskHooks {
  std::function<void(size_t index)> work;
  // Task `index` threw from `work` (the exception's message).
  std::function<void(size_t index, std::u16string_view message)> thrown;
  // Optional: true when task `index` needs no worker; it counts as done at once.
  std::function<bool(size_t index)> skip;
  // Optional: task `index` is about to start.
  std::function<void(size_t index)> launched;
  // Task `index` finished (not called once Stop was seen). False: launch nothing more.
  std::function<bool(size_t index)> collected;
  // After every polling pass.
  std::function<void(const BoundedTaskFigures& figures)> show;
  // Optional: Stop was seen or a result refused further launches; running tasks
  // should start no further attempt.
  std::function<void()> cancel;
};

struct BoundedTaskReport {
  bool stopped = false;  // Stop was seen: nothing more launched, the running tasks waited for
  bool halted = false;   // a collected result refused further launches
  size_t launched = 0;
};

// Runs tasks 0..count-1 with at most `maxInFlight` at once and returns only when
// every launched task has finished. Stop is polled before every polling pass.
BoundedTaskReport RunBoundedTasks(size_t count, const BoundedTaskHooks& hooks, RunProgress& progress,
                                  size_t maxInFlight = kMaxTasksInFlight);

// The same loop for tasks that return a value: results[index] = work(index).
template <typename Result>
struct IndexedTasks {
  std::function<Result(size_t index)> work;                   // on a worker task
  std::function<Result(std::u16string_view message)> failure;  // what a task that threw yields
  std::function<bool(size_t index, Result& result)> skip;     // optional: fills the result itself
  std::function<void(size_t index)> launched;                 // optional
  std::function<bool(size_t index, Result& result)> collected;  // optional; false: launch nothing more
  std::function<void(const BoundedTaskFigures& figures)> show;
  std::function<void()> cancel;                               // optional
};

// `results` is resized to `count`; a task never launched, or finished after Stop,
// leaves its default value.
template <typename Result>
BoundedTaskReport RunIndexedTasks(size_t count, const IndexedTasks<Result>& tasks, RunProgress& progress,
                                  std::vector<Result>& results, size_t maxInFlight = kMaxTasksInFlight) {
  results.assign(count, Result{});
  // One slot per task, written only by its worker and read once its future is ready.
  std::vector<std::optional<Result>> slots(count);
  BoundedTaskHooks hooks;
  hooks.work = [&](size_t i) { slots[i] = tasks.work(i); };
  hooks.thrown = [&](size_t i, std::u16string_view message) { slots[i] = tasks.failure(message); };
  if (tasks.skip) hooks.skip = [&](size_t i) { return tasks.skip(i, results[i]); };
  hooks.launched = tasks.launched;
  hooks.collected = [&](size_t i) {
    if (slots[i]) results[i] = std::move(*slots[i]);
    slots[i].reset();
    return !tasks.collected || tasks.collected(i, results[i]);
  };
  hooks.show = tasks.show;
  hooks.cancel = tasks.cancel;
  return RunBoundedTasks(count, hooks, progress, maxInFlight);
}
