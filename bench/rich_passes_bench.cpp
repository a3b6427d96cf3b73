// Pass 1 and pass 2 of the formatted translation on hand-built units, half of them
// with mixed formatting, against the reference service answering every pass
// request after a fixed 200 ms. Reports wall time against the ideal
// (ceil(batches / 5) + ceil(eligible / 5)) x 200 ms: what the bounded loop loses
// to polling, pumping and the work around the requests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "common/text.h"
#include "dochost/document_host.h"
#include "markup/line_html.h"
#include "pipeline/rich/pass2_format.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/rich_stages.h"
#include "service/json.h"
#include "service/reference_service.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"

namespace {

constexpr int kLatencyMs = 200;
constexpr int kInFlight = 5;

std::vector<RichUnit> Units(int count) {
  std::vector<RichUnit> units(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    RichUnit& u = units[static_cast<size_t>(i)];
    u.unit.line = i + 1;
    u.pass1InputText = Format16(u"Paragraph %d: the quick brown fox jumps over the lazy dog.", i + 1);
    if (i % 2 != 0) continue;
    HtmlSpanStyle plain, bold;
    bold.bold = 1;
    const int32_t size = static_cast<int32_t>(u.pass1InputText.size());
    AppendSpan(u.sourceStyleSpans, 0, 10, bold);
    AppendSpan(u.sourceStyleSpans, 10, size, plain);
    u.sourceReferenceHtml = BuildLineHtml(u.pass1InputText, u.sourceStyleSpans, u.sourceBaseStyle);
    u.pass2Eligible = IsPass2Eligible(u.sourceStyleSpans, u.sourceBaseStyle, u.sourceReferenceHtml);
  }
  return units;
}

void BM_RichPasses(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const lumora_test::ServiceInfo& info = lumora_test::ReferenceService();
  if (!info.running) return state.SkipWithError(info.problem.c_str());
  lumora_test::ScopedRegistry registry;
  lumora_test::ScopedUi ui;
  lumora_test::ResetService();
  lumora_test::Control(u"latency", Format16(uR"({"fixed_ms":%d,"paths":["/v2/translate/pass1","/v2/format/pass2"]})",
                                            kLatencyMs));
  const std::u16string token =
      JsonGetString(lumora_test::Control(u"issue", u"{\"email\":\"user@example.com\"}"), u"access_token");
  dochost::DocumentHost host;
  DispatchPtr object = host.HwpObject();
  CHwpObject hwp(object.get());
  const std::vector<RichUnit> units = Units(count);
  const int batches = (count + kPass1BatchSize - 1) / kPass1BatchSize;
  const int eligible = (count + 1) / 2;
  const double idealMs =
      static_cast<double>((batches + kInFlight - 1) / kInFlight + (eligible + kInFlight - 1) / kInFlight) * kLatencyMs;
  double wallMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetRichRunState();
    auto run = std::make_unique<RichRun>(hwp, 0);
    run->settings.apiBaseUrl = lumora_test::ServiceBaseUrl(lumora_test::Scheme::Http);
    run->settings.accessToken = token;
    run->targetLanguage = u"Korean";
    run->units = units;
    run->progress.Open();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = RunPass1(*run).Ok() && RunPass2(*run).Ok();
    wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!ok || run->pass2ExecutedCount != static_cast<uint32_t>(eligible)) state.SkipWithError("a pass failed");
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["wall_ms"] = wallMs / runs;
  state.counters["ideal_ms"] = idealMs;
  state.counters["wall_over_ideal"] = wallMs / runs / idealMs;
}

BENCHMARK(BM_RichPasses)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
