#include "pipeline/bounded_tasks.h"

#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <thread>

#include "common/text.h"
#include "ui/ui.h"

namespace {

constexpr uint32_t kIdleSleepMs = 10;
constexpr char16_t kUnknownException[] = u"unknown exception";

struct InFlightTask {
  size_t index = 0;
  std::future<void> pending;
};

class BoundedLoop {
 public:
  BoundedLoop(size_t count, const BoundedTaskHooks& hooks, RunProgress& progress, size_t maxInFlight)
      : count_(count), hooks_(hooks), progress_(progress), maxInFlight_(maxInFlight > 0 ? maxInFlight : 1) {}

  BoundedTaskReport Run() {
    while (done_ < count_) {
      if (progress_.StopRequested()) report_.stopped = true;
      if (report_.stopped) Cancel();
      if (!report_.stopped && !report_.halted) Launch();
      const bool arrived = Poll();
      Show();
      if ((report_.stopped || report_.halted) && inFlight_.empty()) break;
      if (arrived) Ui().PumpMessages();
      else IdleWait();
    }
    return report_;
  }

 private:
  void Launch() {
    while (next_ < count_ && inFlight_.size() < maxInFlight_ && !report_.halted) {
      const size_t index = next_++;
      if (hooks_.skip && hooks_.skip(index)) {
        ++done_;
        continue;
      }
      if (hooks_.launched) hooks_.launched(index);
      ++report_.launched;
      std::future<void> pending;
      try {
        pending = std::async(std::launch::async, [this, index] { hooks_.work(index); });
      } catch (const std::exception& e) {
        // No thread to be had: the task ends as one that threw.
        ++done_;
        Finished(index, Utf8ToUtf16(e.what() ? e.what() : ""));
        continue;
      }
      inFlight_.push_back({index, std::move(pending)});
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
    for (const InFlightTask& t : inFlight_)
      if (t.pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return true;
    return false;
  }

  // Takes every finished task, keeping the order of the others; true when any finished.
  bool Poll() {
    bool arrived = false;
    for (auto it = inFlight_.begin(); it != inFlight_.end();) {
      if (it->pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        ++it;
        continue;
      }
      const size_t index = it->index;
      const std::optional<std::u16string> thrown = Reap(it->pending);
      it = inFlight_.erase(it);
      ++done_;
      arrived = true;
      if (!report_.stopped) Finished(index, thrown);  // after Stop the run uses no result
    }
    return arrived;
  }

  // `thrown`: the message of what the task threw, when it did (empty when it had none).
  void Finished(size_t index, const std::optional<std::u16string>& thrown) {
    if (thrown && hooks_.thrown)
      hooks_.thrown(index, thrown->empty() ? std::u16string_view(kUnknownException) : std::u16string_view(*thrown));
    if (hooks_.collected && !hooks_.collected(index) && !report_.halted) {
      // Further tasks would only cost requests.
      report_.halted = true;
      Cancel();
    }
  }

  // Waits for nothing (the future is ready): nullopt when the task returned, else
  // the message of what it threw.
  static std::optional<std::u16string> Reap(std::future<void>& pending) {
    try {
      pending.get();
      return std::nullopt;
    } catch (const std::exception& e) {
      return Utf8ToUtf16(e.what() ? e.what() : "");
    } catch (...) {
      return std::u16string();
    }
  }

  void Cancel() {
    if (hooks_.cancel) hooks_.cancel();
  }

  void Show() {
    if (!hooks_.show) return;
    BoundedTaskFigures figures;
    figures.total = static_cast<int>(count_);
    figures.done = static_cast<int>(done_);
    figures.inFlight = static_cast<int>(inFlight_.size());
    hooks_.show(figures);
  }

  const size_t count_;
  const BoundedTaskHooks& hooks_;
  RunProgress& progress_;
  const size_t maxInFlight_;
  std::vector<InFlightTask> inFlight_;
  size_t next_ = 0;
  size_t done_ = 0;
  BoundedTaskReport report_;
};

}  // namespace

BoundedTaskReport RunBoundedTasks(size_t count, const BoundedTaskHooks& hooks, RunProgress& progress,
                                  size_t maxInFlight) {
  return BoundedLoop(count, hooks, progress, maxInFlight).Run();
}
