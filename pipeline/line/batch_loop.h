// The batch loop of the translate action: the shared bounded loop (at most five
// worker tasks, polled with a zero time-out while the UI thread pumps) over the
// line batches, with the action's stage text and failure rule.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#include "pipeline/bounded_tasks.h"
#include "pipeline/line/batch_work.h"
#include "pipeline/line/run_progress.h"

inline constexpr size_t kMaxBatchesInFlight = kMaxTasksInFlight;
inline constexpr char16_t kBatchStageFormat[] = u"Processing batches (done %d/%d, in-flight %d, pending %d)";

// The work of batch `index`, run on a worker task.
using BatchTask = std::function<BatchWorkResult(size_t index)>;

// Runs `task` for every batch whose lines map is not empty (an empty map gives an
// `empty` result without a task), in index order, with at most five tasks at once.
// Results are stored by index. Returns true when Stop was seen: nothing more was
// launched and the running tasks were waited for (their results are dropped). After
// a `failed` result nothing more is launched either; the running tasks are waited
// for and the unlaunched batches keep an empty result. Either way `cancel`, when
// given, is set so that the running tasks start no further attempt.
bool RunBatchLoop(const std::vector<LineTextMap>& linesMaps, const BatchTask& task, RunProgress& progress,
                  int progressTotal, std::vector<BatchWorkResult>& results, std::atomic<bool>* cancel = nullptr);

// The pending figure of the stage text: batches neither running nor done, never negative.
int PendingBatches(int batchCount, int inFlight, int done);
