// The redaction rules payload and the .env exchange form. Any rules written in
// either form read back as the same rules (empty match texts are dropped), and any
// text that parses gives rules that survive another write and read unchanged.
#include "fuzz/fuzz_input.h"
#include "settings/redaction_rules.h"

namespace {

constexpr std::u16string_view kAlphabet = u"ab=\\#; \t\r\nAUTO_REDACT_EMAILrulversion\xD55C";

bool SameRules(const RedactionRules& a, const RedactionRules& b) {
  if (a.autoRedactEmail != b.autoRedactEmail || a.rules.size() != b.rules.size()) return false;
  for (size_t i = 0; i < a.rules.size(); ++i)
    if (a.rules[i].matchText != b.rules[i].matchText || a.rules[i].translatedTerm != b.rules[i].translatedTerm)
      return false;
  return true;
}

RedactionRules WithoutEmptyMatches(const RedactionRules& rules) {
  RedactionRules kept{rules.autoRedactEmail, {}};
  for (const RedactionRule& r : rules.rules)
    if (!r.matchText.empty()) kept.rules.push_back(r);
  return kept;
}

void CheckRoundTrips(const RedactionRules& rules) {
  const RedactionRules expected = WithoutEmptyMatches(rules);
  RedactionRules read;
  std::u16string error;
  const std::u16string payload = SerializeRulesPayload(rules);
  FuzzRequire(ParseRulesPayload(payload, read, error), "a written payload parses", error, payload);
  FuzzRequire(SameRules(read, expected), "payload round trip keeps the rules", SerializeRulesPayload(read), payload);
  const std::u16string env = ExportRulesEnv(rules);
  read = {};
  FuzzRequire(ImportRulesEnv(env, read, error), "an exported .env imports", error, env);
  FuzzRequire(SameRules(read, expected), ".env round trip keeps the rules", ExportRulesEnv(read), env);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t mode = in.Byte() % 3;
  if (mode == 0) {
    RedactionRules rules;
    rules.autoRedactEmail = in.Bool();
    for (int i = 0, n = in.Below(6); i < n; ++i) {
      RedactionRule rule;
      rule.matchText = in.Text(16, kAlphabet);
      rule.translatedTerm = in.Text(16, kAlphabet);
      rules.rules.push_back(std::move(rule));
    }
    CheckRoundTrips(rules);
    return 0;
  }
  const std::u16string text = in.RestAsUtf8();
  RedactionRules rules{true, {{u"kept", u"on failure"}}};
  std::u16string error;
  const bool ok = mode == 1 ? ParseRulesPayload(text, rules, error) : ImportRulesEnv(text, rules, error);
  if (ok) {
    CheckRoundTrips(rules);
  } else {
    FuzzRequire(!error.empty(), "a refused text says why");
    FuzzRequire(rules.autoRedactEmail && rules.rules.size() == 1 && rules.rules[0].matchText == u"kept",
                "a refused text leaves the rules untouched");
  }
  return 0;
}
