// The document host on a 50,000-paragraph generated document: generate, save,
// load, scan through the automation surface (as the line map does) and save again.
#include <benchmark/benchmark.h>

#include "dochost/doc_generator.h"
#include "dochost/document_host.h"
#include "hwp/dispatch.h"

namespace {

constexpr int32_t kParagraphs = 50000;

dochost::GeneratorOptions Options() {
  dochost::GeneratorOptions o;
  o.seed = 42;
  o.paragraphs = kParagraphs;
  return o;
}

const std::string& SavedDocument() {
  static const std::string xml = [] {
    dochost::DocumentHost host;
    host.SetDocument(dochost::GenerateDocument(Options()));
    return host.SaveXml();
  }();
  return xml;
}

Variant CallByName(DispatchObject* obj, std::u16string_view name, std::vector<Variant> args) {
  DispId id = kDispIdUnknown;
  Variant result;
  if (Succeeded(obj->GetIdOfName(name, &id))) obj->Invoke(id, InvokeKind::Method, args, &result);
  return result;
}

void BM_Generate(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(dochost::GenerateDocument(Options()));
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  const std::string& xml = SavedDocument();
  for (auto _ : state) {
    dochost::DocumentHost host;
    benchmark::DoNotOptimize(host.LoadXml(xml));
  }
  state.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

// Every piece read with GetText, and for each one the scan position fetched with
// MovePos(201) and GetPos, as the line map's walk does.
void BM_Scan(benchmark::State& state) {
  dochost::DocumentHost host;
  host.LoadXml(SavedDocument());
  DispatchPtr hwp = host.HwpObject();
  DispId getText = 0, movePos = 0, getPos = 0;
  hwp->GetIdOfName(u"GetText", &getText);
  hwp->GetIdOfName(u"MovePos", &movePos);
  hwp->GetIdOfName(u"GetPos", &getPos);
  int64_t pieces = 0;
  for (auto _ : state) {
    CallByName(hwp.get(), u"InitScan", {Variant::I4(7), Variant::I4(0x77)});
    for (;;) {
      Variant text = Variant::Str(u"");
      std::vector<Variant> args{Variant::Ref(&text)};
      Variant code;
      hwp->Invoke(getText, InvokeKind::Method, args, &code);
      if (code.number == 0 || code.number >= 100) break;
      ++pieces;
      std::vector<Variant> move{Variant::I4(201), Variant::Missing(), Variant::Missing()};
      Variant ok;
      hwp->Invoke(movePos, InvokeKind::Method, move, &ok);
      Variant l = Variant::I4(0), p = Variant::I4(0), c = Variant::I4(0);
      std::vector<Variant> outs{Variant::Ref(&l), Variant::Ref(&p), Variant::Ref(&c)};
      hwp->Invoke(getPos, InvokeKind::Method, outs, nullptr);
    }
    CallByName(hwp.get(), u"EndScan", {});
  }
  state.counters["pieces"] = static_cast<double>(pieces) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  dochost::DocumentHost host;
  host.LoadXml(SavedDocument());
  for (auto _ : state) benchmark::DoNotOptimize(host.SaveXml());
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

// The whole cycle in one: load, scan, save.
void BM_LoadScanSave(benchmark::State& state) {
  const std::string& xml = SavedDocument();
  for (auto _ : state) {
    dochost::DocumentHost host;
    host.LoadXml(xml);
    DispatchPtr hwp = host.HwpObject();
    CallByName(hwp.get(), u"InitScan", {Variant::I4(7), Variant::I4(0x77)});
    for (;;) {
      Variant text = Variant::Str(u"");
      Variant code = CallByName(hwp.get(), u"GetText", {Variant::Ref(&text)});
      if (code.number == 0 || code.number >= 100) break;
    }
    CallByName(hwp.get(), u"EndScan", {});
    benchmark::DoNotOptimize(host.SaveXml());
  }
}
BENCHMARK(BM_LoadScanSave)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A slow host: every automation call waits 20 µs, as a busy word processor might.
// The scan of 1,000 paragraphs then shows what the per-call cost adds up to.
void BM_ScanSlowHost(benchmark::State& state) {
  dochost::GeneratorOptions o;
  o.paragraphs = 1000;
  dochost::DocumentHost host;
  host.SetDocument(dochost::GenerateDocument(o));
  dochost::Quirks q;
  q.callDelayMicros = static_cast<uint32_t>(state.range(0));
  host.SetQuirks(q);
  DispatchPtr hwp = host.HwpObject();
  for (auto _ : state) {
    CallByName(hwp.get(), u"InitScan", {Variant::I4(7), Variant::I4(0x77)});
    for (;;) {
      Variant text = Variant::Str(u"");
      Variant code = CallByName(hwp.get(), u"GetText", {Variant::Ref(&text)});
      if (code.number == 0 || code.number >= 100) break;
    }
    CallByName(hwp.get(), u"EndScan", {});
  }
  state.counters["calls"] = static_cast<double>(host.Recorder().Total()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScanSlowHost)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
