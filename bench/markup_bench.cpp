// Whole-document parse throughput of both HWPML2X engines next to pugixml's bare
// load of the same bytes, and the cost of slicing every unit out of the
// document cache as the document grows.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <time.h>

#include <map>

#include "common/text.h"
#include "markup/doc_cache.h"
#include "markup/hwpml_parse.h"
#include "support/hwpml_generator.h"

namespace {

constexpr size_t kDocumentBytes = 10u << 20;

struct Fixture {
  lumora_test::GeneratedHwpml generated;
  std::string utf8;
};

const Fixture& Document(size_t bytes) {
  static std::map<size_t, Fixture> cache;
  auto it = cache.find(bytes);
  if (it == cache.end()) {
    Fixture f{lumora_test::GenerateHwpmlDocument(bytes, 42), {}};
    f.utf8 = Utf16ToUtf8(f.generated.document);
    it = cache.emplace(bytes, std::move(f)).first;
  }
  return it->second;
}

void BareLoad(const std::string& utf8) {
  pugi::xml_document doc;
  benchmark::DoNotOptimize(doc.load_buffer(utf8.data(), utf8.size()));
}

void BM_PugixmlLoadBuffer(benchmark::State& state) {
  const Fixture& f = Document(kDocumentBytes);
  for (auto _ : state) BareLoad(f.utf8);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.utf8.size()));
}

template <HwpmlEngine kEngine>
void BM_EngineParse(benchmark::State& state) {
  const Fixture& f = Document(kDocumentBytes);
  for (auto _ : state) {
    HwpmlParseResult r;
    benchmark::DoNotOptimize(ParseHwpmlFragment(kEngine, f.generated.document, u"", r));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.utf8.size()));
}

// CPU time of this thread: the machine may be shared, wall time is not comparable.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The three parses side by side in every iteration, so the ratios come from one run.
void BM_EngineRatios(benchmark::State& state) {
  const Fixture& f = Document(kDocumentBytes);
  double load = 0, dom = 0, scan = 0;
  {
    // One untimed round, so that every parse meets the allocator in the same state.
    HwpmlParseResult a, b;
    BareLoad(f.utf8);
    ParseHwpmlFragmentDom(f.generated.document, u"", a);
    ParseHwpmlFragmentScanner(f.generated.document, u"", b);
  }
  for (auto _ : state) {
    const double t0 = CpuSeconds();
    BareLoad(f.utf8);
    const double t1 = CpuSeconds();
    HwpmlParseResult a, b;
    ParseHwpmlFragmentDom(f.generated.document, u"", a);
    const double t2 = CpuSeconds();
    ParseHwpmlFragmentScanner(f.generated.document, u"", b);
    const double t3 = CpuSeconds();
    load += t1 - t0;
    dom += t2 - t1;
    scan += t3 - t2;
  }
  const double mb = static_cast<double>(f.utf8.size()) * static_cast<double>(state.iterations()) / 1e6;
  state.counters["load_MBps"] = mb / load;
  state.counters["dom_MBps"] = mb / dom;
  state.counters["scan_MBps"] = mb / scan;
  state.counters["dom_over_load"] = dom / load;
  state.counters["scan_over_dom"] = scan / dom;
}

void BM_SliceAllUnits(benchmark::State& state) {
  const Fixture& f = Document(static_cast<size_t>(state.range(0)));
  Lm3DocCache cache;
  std::u16string warning;
  cache.EnsureReady(true, true, [&f](std::u16string& t) { t = f.generated.document; return true; }, warning);
  for (auto _ : state) {
    cache.RestartSearch();
    for (const std::u16string& unit : f.generated.units) {
      HwpmlParseResult slice;
      benchmark::DoNotOptimize(cache.TakeSlice(unit, slice, warning));
    }
  }
  state.counters["units"] = static_cast<double>(f.generated.units.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.utf8.size()));
  state.SetComplexityN(static_cast<int64_t>(f.utf8.size()));
}

}  // namespace

BENCHMARK(BM_PugixmlLoadBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineParse<HwpmlEngine::kDom>)->Name("BM_DomEngineParse")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineParse<HwpmlEngine::kScanner>)->Name("BM_ScannerEngineParse")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRatios)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceAllUnits)->RangeMultiplier(2)->Range(1 << 20, 8 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
