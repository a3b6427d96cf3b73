// The formatted translation ("Translate2 (Lumora)") on generated documents of
// 250, 1,000 and 5,000 lines, half of them with mixed formatting, against the
// reference service answering every pass-1 and pass-2 request after a fixed
// 200 ms. The ideal wall time is (ceil(pass-1 batches / 5) + ceil(pass-2
// requests / 5)) x 200 ms: five requests in flight, nothing else costing time.
//  - BM_RichStagesToPlan: snapshots, pass 1, pass 2 and the plan alone.
//  - BM_Translate2Run: whole runs through the handler with the progress dialog,
//    the 120 ms "Completed" hold left out of the ratio; CPU per line (the
//    service runs in another process, so this is the add-in's own work), host
//    calls per line and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "addin/action_handlers.h"
#include "addin/translate_mode.h"
#include "common/text.h"
#include "dochost/document_host.h"
#include "hwp/doc_scan.h"
#include "pipeline/rich/rich_run_start.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/rich_stages.h"
#include "service/json.h"
#include "service/reference_service.h"
#include "settings/settings.h"
#include "support/formatted_document.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"

namespace {

constexpr int kLatencyMs = 200;
constexpr double kCompletedHoldMs = 120;

class WaitingUi : public lumora_test::ScriptedUi {
 public:
  void PumpMessagesFor(uint32_t ms) override {
    ScriptedUi::PumpMessagesFor(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

int Ceil(int a, int b) { return (a + b - 1) / b; }

double IdealMs(int batches, int pass2Requests) {
  return (Ceil(batches, kPass1BatchMaxConcurrent) + Ceil(pass2Requests, kPass2MaxConcurrent)) * double{kLatencyMs};
}

// The service slowed down, a signed-in account, and a front end that waits.
class BenchSetup {
 public:
  explicit BenchSetup(benchmark::State& state) {
    const lumora_test::ServiceInfo& info = lumora_test::ReferenceService();
    if (!info.running) {
      state.SkipWithError(info.problem.c_str());
      ok_ = false;
      return;
    }
    previousUi_ = SetUiOverride(&ui_);
    lumora_test::ResetService();
    lumora_test::Control(u"latency", Format16(u"{\"fixed_ms\":%d,\"paths\":[\"/v2/translate/pass1\","
                                              u"\"/v2/format/pass2\"]}", kLatencyMs));
    OpenAISettings settings;
    settings.apiBaseUrl = lumora_test::ServiceBaseUrl(lumora_test::Scheme::Http);
    settings.accessToken =
        JsonGetString(lumora_test::Control(u"issue", u"{\"email\":\"user@example.com\"}"), u"access_token");
    SaveSettings(settings);
  }
  ~BenchSetup() {
    if (ok_) SetUiOverride(previousUi_);
  }
  bool ok() const { return ok_; }
  WaitingUi& ui() { return ui_; }

 private:
  lumora_test::ScopedRegistry registry_;
  WaitingUi ui_;
  UserInterface* previousUi_ = nullptr;
  bool ok_ = true;
};

void LoadDocument(dochost::DocumentHost& host, int lines) {
  std::string error;
  if (!host.LoadXml(lumora_test::FormattedDocument({lines, 11}), &error)) std::abort();
}

void BM_RichStagesToPlan(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  BenchSetup setup(state);
  if (!setup.ok()) return;
  dochost::DocumentHost host;
  double wallMs = 0, idealMs = 0;
  int batches = 0, pass2 = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LoadDocument(host, lines);
    DispatchPtr object = host.HwpObject();
    CHwpObject hwp(object.get());
    ScopedRichRun runState;
    RichRun run(hwp, kTranslateModeTranslate2);
    run.settings = LoadSettings();
    for (LineUnit& u : BuildLineMap(hwp).units) {
      RichUnit& unit = run.units.emplace_back();
      unit.unit = std::move(u);
    }
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = TakeUnitSnapshots(run).Ok() && (PrepareUnits(run), RunPass1(run).Ok()) && RunPass2(run).Ok();
    if (ok) PlanUnits(run);
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return state.SkipWithError("a stage failed");
    batches = static_cast<int>(run.pass1BatchCount);
    pass2 = static_cast<int>(run.pass2ExecutedCount);
    idealMs = IdealMs(batches, pass2);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["pass1_batches"] = batches;
  state.counters["pass2_requests"] = pass2;
  state.counters["ideal_ms"] = idealMs;
  state.counters["wall_over_ideal"] = wallMs / runs / idealMs;
}
BENCHMARK(BM_RichStagesToPlan)->Arg(250)->Arg(1000)->Arg(5000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Translate2Run(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  BenchSetup setup(state);
  if (!setup.ok()) return;
  dochost::DocumentHost host;
  double wallMs = 0, cpuMs = 0;
  int64_t hostCalls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    LoadDocument(host, lines);
    host.Recorder().Reset();
    DispatchPtr object = host.HwpObject();
    CHwpObject hwp(object.get());
    state.ResumeTiming();
    const double cpuStart = CpuMs();
    const auto start = std::chrono::steady_clock::now();
    OnUserActionTranslate2(hwp);
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cpuMs += CpuMs() - cpuStart;
    hostCalls += host.Recorder().Total();
  }
  const double runs = static_cast<double>(state.iterations());
  const int batches = lumora_test::RequestCount(u"/v2/translate/pass1") / static_cast<int>(runs);
  const int pass2 = lumora_test::RequestCount(u"/v2/format/pass2") / static_cast<int>(runs);
  const double idealMs = IdealMs(batches, pass2);
  state.counters["pass1_batches"] = batches;
  state.counters["pass2_requests"] = pass2;
  state.counters["ideal_ms"] = idealMs;
  state.counters["without_hold_over_ideal"] = (wallMs / runs - kCompletedHoldMs) / idealMs;
  state.counters["cpu_ms_per_line"] = cpuMs / runs / lines;
  state.counters["host_calls_per_line"] = static_cast<double>(hostCalls) / runs / lines;
  state.counters["peak_rss_mb"] = PeakRssMb();
  if (!setup.ui().messages.empty()) state.SkipWithError(Utf16ToUtf8(setup.ui().messages.front().text).c_str());
}
BENCHMARK(BM_Translate2Run)->Arg(250)->Arg(1000)->Arg(5000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
