// The translate action end to end on generated documents, against the reference
// service answering every raw request after a fixed 200 ms. Reports wall time
// against the ideal ceil(batches / 5) x 200 ms, peak memory and host calls per line.
// The second argument runs with (1) or without (0) a progress dialog: with one, the
// finished run holds "Completed" on screen for 120 ms, which the ideal leaves out.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "common/text.h"
#include "diag/debuglog.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "pipeline/line/translate_action.h"
#include "service/http.h"
#include "service/json.h"
#include "service/reference_service.h"
#include "settings/settings.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"

namespace {

constexpr int kLatencyMs = 200;
constexpr int kBatchSize = 25;
constexpr int kTasksInFlight = 5;
constexpr double kCompletedHoldMs = 120;

// Pumping really waits, as the platform front ends do.
class WaitingUi : public lumora_test::ScriptedUi {
 public:
  void PumpMessagesFor(uint32_t ms) override {
    ScriptedUi::PumpMessagesFor(ms);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};

std::vector<std::u16string> Paragraphs(int lines) {
  std::vector<std::u16string> texts;
  for (int i = 1; i <= lines; ++i)
    texts.push_back(Format16(u"Paragraph %d: the quick brown fox jumps over the lazy dog near the river bank.", i));
  return texts;
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_TranslateDocument(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const bool dialog = state.range(1) != 0;
  const lumora_test::ServiceInfo& info = lumora_test::ReferenceService();
  if (!info.running) return state.SkipWithError(info.problem.c_str());
  lumora_test::ScopedRegistry registry;
  WaitingUi ui;
  ui.failProgressCreate = !dialog;
  UserInterface* previousUi = SetUiOverride(&ui);
  lumora_test::ResetService();
  lumora_test::Control(u"latency", Format16(u"{\"fixed_ms\":%d,\"paths\":[\"/v1/translate/raw\"]}", kLatencyMs));
  OpenAISettings settings;
  settings.apiBaseUrl = lumora_test::ServiceBaseUrl(lumora_test::Scheme::Http);
  settings.accessToken =
      JsonGetString(lumora_test::Control(u"issue", u"{\"email\":\"user@example.com\"}"), u"access_token");
  settings.batchSize = kBatchSize;
  SaveSettings(settings);
  const int batches = (lines + kBatchSize - 1) / kBatchSize;
  const double idealMs = static_cast<double>((batches + kTasksInFlight - 1) / kTasksInFlight) * kLatencyMs;
  dochost::DocumentHost host;
  int64_t hostCalls = 0;
  double wallMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    host.SetDocument(dochost::MakeDocument(Paragraphs(lines)));
    host.Recorder().Reset();
    DispatchPtr object = host.HwpObject();
    CHwpObject hwp(object.get());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    OnUserActionTranslate(hwp);
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    hostCalls += host.Recorder().Total();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["batches"] = batches;
  state.counters["ideal_ms"] = idealMs;
  state.counters["wall_ms"] = wallMs / runs;
  state.counters["wall_over_ideal"] = wallMs / runs / idealMs;
  state.counters["without_hold_over_ideal"] = (wallMs / runs - (dialog ? kCompletedHoldMs : 0)) / idealMs;
  state.counters["host_calls_per_line"] = static_cast<double>(hostCalls) / runs / lines;
  state.counters["peak_rss_mb"] = PeakRssMb();  // the process's peak so far
  state.counters["requests"] = lumora_test::RequestCount(u"/v1/translate/raw") / runs;
  if (!ui.messages.empty()) state.SkipWithError(Utf16ToUtf8(ui.messages.front().text).c_str());
  SetUiOverride(previousUi);
}
BENCHMARK(BM_TranslateDocument)
    ->ArgsProduct({{250, 1000, 5000}, {0, 1}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
