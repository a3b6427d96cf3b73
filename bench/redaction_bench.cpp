// Redaction and rule parsing speed. The e-mail matcher runs side by side with the
// std::regex form of its pattern on the same text, so their ratio can be read off.
#include <benchmark/benchmark.h>

#include <regex>

#include "common/text.h"
#include "settings/email_matcher.h"
#include "settings/redaction.h"
#include "settings/redaction_rules.h"

namespace {

std::string SampleText(size_t lines) {
  std::string out;
  for (size_t i = 0; i < lines; ++i) {
    out += "Line-" + std::to_string(i + 1) + ": Contact kim.minsu" + std::to_string(i % 7) +
           "@example.co.kr about Project Nebula, invoice 2026-" + std::to_string(i) + " (a.b-c_d%e+f)\r\n";
  }
  return out;
}

void BM_EmailLinear(benchmark::State& state) {
  const std::u16string text = Widen(SampleText(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FindAllEmails(text));
  state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_EmailLinear)->Arg(25)->Arg(400);

void BM_EmailStdRegex(benchmark::State& state) {
  const std::string text = SampleText(state.range(0));
  const std::regex pattern("[A-Z0-9._%+\\-]+@[A-Z0-9.\\-]+\\.[A-Z]{2,}", std::regex::ECMAScript | std::regex::icase);
  for (auto _ : state) {
    size_t n = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) ++n;
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_EmailStdRegex)->Arg(25)->Arg(400);

void BM_RedactLines(benchmark::State& state) {
  const std::u16string batch = Widen(SampleText(25));
  RedactionRules rules{true, {}};
  for (int i = 0; i < state.range(0); ++i) rules.rules.push_back({Format16(u"term-%d", i), u""});
  rules.rules.push_back({u"Project Nebula", u""});
  for (auto _ : state) benchmark::DoNotOptimize(RedactLines(batch, u"Translate into English.", rules));
}
BENCHMARK(BM_RedactLines)->Arg(10)->Arg(1000);

RedactionRules ManyRules(int count) {
  RedactionRules rules{true, {}};
  for (int i = 0; i < count; ++i) rules.rules.push_back({Format16(u"term=%d\\x", i), u"\uD55C\uAE00 term"});
  return rules;
}

void BM_ParseRulesPayload(benchmark::State& state) {
  const std::u16string payload = SerializeRulesPayload(ManyRules(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    RedactionRules rules;
    std::u16string error;
    benchmark::DoNotOptimize(ParseRulesPayload(payload, rules, error));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseRulesPayload)->Arg(100000);

void BM_ImportRulesEnv(benchmark::State& state) {
  const std::u16string text = ExportRulesEnv(ManyRules(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    RedactionRules rules;
    std::u16string error;
    benchmark::DoNotOptimize(ImportRulesEnv(text, rules, error));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportRulesEnv)->Arg(100000);

}  // namespace
