#include "pipeline/line/batch_loop.h"

#include <algorithm>

#include "common/text.h"
#include "pipeline/bounded_tasks.h"

namespace {

constexpr char16_t kTaskException[] = u"Batch task failed: %s";

}  // namespace

int PendingBatches(int batchCount, int inFlight, int done) { return std::max(0, batchCount - inFlight - done); }

bool RunBatchLoop(const std::vector<LineTextMap>& linesMaps, const BatchTask& task, RunProgress& progress,
                  int progressTotal, std::vector<BatchWorkResult>& results, std::atomic<bool>* cancel) {
  IndexedTasks<BatchWorkResult> tasks;
  tasks.work = task;
  tasks.failure = [](std::u16string_view message) {
    BatchWorkResult failed;
    failed.failed = true;
    failed.error = Format16(kTaskException, std::u16string(message).c_str());
    return failed;
  };
  tasks.skip = [&](size_t index, BatchWorkResult& result) {
    if (!linesMaps[index].empty()) return false;
    result.empty = true;
    return true;
  };
  // The run fails with a failed batch; further batches would only cost requests.
  tasks.collected = [](size_t, BatchWorkResult& result) { return !result.failed; };
  tasks.show = [&](const BoundedTaskFigures& f) {
    progress.Stage(std::min(2 * f.done, progressTotal - 1), progressTotal,
                   Format16(kBatchStageFormat, f.done, f.total, f.inFlight, f.Pending()));
  };
  if (cancel) tasks.cancel = [cancel] { cancel->store(true); };
  return RunIndexedTasks(linesMaps.size(), tasks, progress, results, kMaxBatchesInFlight).stopped;
}
