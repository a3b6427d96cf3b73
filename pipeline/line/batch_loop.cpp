#include "pipeline/line/batch_loop.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <thread>

#include "common/text.h"

namespace {

constexpr char16_t kTaskException[] = u"Batch task failed: %S";
constexpr uint32_t kIdleSleepMs = 10;

struct InFlightBatch {
  size_t index = 0;
  std::future<BatchWorkResult> pending;
  bool valid = true;
};

class BatchLoop {
 public:
  BatchLoop(const std::vector<LineTextMap>& linesMaps, const BatchTask& task, RunProgress& progress, int total,
            std::vector<BatchWorkResult>& results, std::atomic<bool>* cancel)
      : maps_(linesMaps), task_(task), progress_(progress), total_(total), results_(results), cancel_(cancel) {
    results_.assign(maps_.size(), BatchWorkResult{});
  }

  bool Run() {
    while (done_ < maps_.size()) {
      if (progress_.StopRequested()) stopped_ = true;
      if (stopped_) Cancel();
      if (!stopped_ && !failed_) Launch();
      const bool arrived = Poll();
      ShowStage();
      if ((stopped_ || failed_) && inFlight_.empty()) break;
      if (arrived) Ui().PumpMessages();
      else IdleWait();
    }
    return stopped_;
  }

 private:
  void Launch() {
    while (next_ < maps_.size() && inFlight_.size() < kMaxBatchesInFlight) {
      const size_t index = next_++;
      if (maps_[index].empty()) {
        results_[index].empty = true;
        ++done_;
        continue;
      }
      inFlight_.push_back({index, std::async(std::launch::async, [this, index] { return Guarded(index); }), true});
    }
  }

  // Pumps with 10 ms sleeps for up to 35 ms, ending early once a task has finished:
  // the loop neither spins nor leaves a free slot idle for the whole wait.
  void IdleWait() {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      Ui().PumpMessages();
      if (AnyReady() || std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kIdlePumpMs)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
    }
  }

  bool AnyReady() const {
    for (const InFlightBatch& f : inFlight_)
      if (f.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return true;
    return false;
  }

  BatchWorkResult Guarded(size_t index) const {
    try {
      return task_(index);
    } catch (const std::exception& e) {
      BatchWorkResult failed;
      failed.failed = true;
      failed.error = Format16(kTaskException, e.what());
      return failed;
    }
  }

  // Takes every finished result, keeping the order of the others; true when any arrived.
  bool Poll() {
    bool arrived = false;
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
      if (!it->valid || it->pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ++it;
        continue;
      }
      BatchWorkResult result = it->pending.get();
      if (result.failed && !failed_) {
        // The run fails with this result; further batches would only cost requests.
        failed_ = true;
        Cancel();
      }
      if (!stopped_) results_[it->index] = std::move(result);
      it = inFlight_.erase(it);
      ++done_;
      arrived = true;
    }
    return arrived;
  }

  void Cancel() {
    if (cancel_) cancel_->store(true);
  }

  void ShowStage() {
    const int count = static_cast<int>(maps_.size());
    const int running = static_cast<int>(inFlight_.size());
    const int done = static_cast<int>(done_);
    progress_.Stage(std::min(2 * done, total_ - 1), total_,
                    Format16(kBatchStageFormat, done, count, running, PendingBatches(count, running, done)));
  }

  const std::vector<LineTextMap>& maps_;
  const BatchTask& task_;
  RunProgress& progress_;
  const int total_;
  std::vector<BatchWorkResult>& results_;
  std::atomic<bool>* const cancel_;
  std::vector<InFlightBatch> inFlight_;
  size_t next_ = 0;
  size_t done_ = 0;
  bool stopped_ = false;
  bool failed_ = false;
};

}  // namespace

int PendingBatches(int batchCount, int inFlight, int done) { return std::max(0, batchCount - inFlight - done); }

bool RunBatchLoop(const std::vector<LineTextMap>& linesMaps, const BatchTask& task, RunProgress& progress,
                  int progressTotal, std::vector<BatchWorkResult>& results, std::atomic<bool>* cancel) {
  return BatchLoop(linesMaps, task, progress, progressTotal, results, cancel).Run();
}
