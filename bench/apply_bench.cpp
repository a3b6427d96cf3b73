// Writing back every line of generated documents of 100, 1,000 and 10,000 lines:
// host calls per line (from the host's call recorder, deterministic) and wall time
// per line. The calls per line stay flat when no step walks the whole document.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "hwp/doc_scan.h"
#include "hwp/text_applier.h"

namespace {

dochost::Document LinesDocument(int lines) {
  std::vector<std::u16string> texts;
  texts.reserve(lines);
  for (int i = 0; i < lines; ++i) texts.push_back(u"Paragraph number " + std::u16string(1, u'A' + i % 26) + u" of the text");
  return dochost::MakeDocument(texts);
}

void BM_ApplyEveryLine(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  int64_t calls = 0, applied = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    dochost::DocumentHost host;
    host.SetDocument(LinesDocument(lines));
    DispatchPtr object = host.HwpObject();
    CHwpObject hwp(object.get());
    const LineMap map = BuildLineMap(hwp);
    LineTextMap updates;
    for (const LineUnit& u : map.units) updates[u.line] = u"Translated " + u.text;
    host.Recorder().Reset();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    applied = HwpTextApplier::Apply(hwp, updates, map.units);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    calls = host.Recorder().Total();
  }
  state.counters["lines"] = lines;
  state.counters["applied"] = static_cast<double>(applied);
  state.counters["host_calls_per_line"] = static_cast<double>(calls) / lines;
  state.counters["us_per_line"] = seconds * 1e6 / lines;
}

BENCHMARK(BM_ApplyEveryLine)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
