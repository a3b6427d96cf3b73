// Redaction: for a text (and companion) holding no placeholder-shaped text,
// putting back what each placeholder replaced gives the input back, for single
// texts and for Line-N batches; nothing a rule matches is left in the open; and the
// restore list names the same placeholders in the same order. One address written
// in several letter cases shares a placeholder and comes back as first written, so
// with e-mail detection on the text comes back equal but for ASCII letter case.
#include "fuzz/fuzz_input.h"
#include "settings/redaction.h"

namespace {

constexpr std::u16string_view kAlphabet = u"ab@.x-_ {}\r\nLine-1: e.com\xD55C&;";

bool PlaceholderShaped(std::u16string_view text) { return text.find(u"REDACTED") != std::u16string_view::npos; }

// The batch as RedactLines writes it: every line ending in CR LF.
std::u16string NormalizedBatch(std::u16string_view batch) {
  std::u16string out;
  for (size_t i = 0; i < batch.size(); ++i) {
    if (batch[i] == u'\r' || batch[i] == u'\n') {
      out += u"\r\n";
      if (batch[i] == u'\r' && i + 1 < batch.size() && batch[i + 1] == u'\n') ++i;
    } else {
      out += batch[i];
    }
  }
  return out + u"\r\n";
}

bool Restored(std::u16string_view got, std::u16string_view want, bool emailOn) {
  return emailOn ? EqualsIgnoreAsciiCase(got, want) : got == want;
}

void CheckLists(const RedactionResult& r) {
  FuzzRequire(r.placeholders.size() == r.replacedTexts.size(), "restore and replaced lists pair up");
  for (size_t i = 0; i < r.placeholders.size(); ++i)
    FuzzRequire(r.placeholders[i].first == r.replacedTexts[i].first, "restore and replaced lists pair up",
                r.placeholders[i].first, r.replacedTexts[i].first);
  FuzzRequire(r.anyRedacted == !r.placeholders.empty(), "anyRedacted says whether something was replaced");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  RedactionRules rules;
  rules.autoRedactEmail = in.Bool();
  for (int i = 0, n = in.Below(5); i < n; ++i) {
    RedactionRule rule;
    rule.matchText = in.Text(6, kAlphabet);
    if (in.Bool()) rule.translatedTerm = in.Text(6, kAlphabet);
    rules.rules.push_back(std::move(rule));
  }
  const std::u16string companion = in.Text(40, kAlphabet);
  const std::u16string text = in.Text(200, kAlphabet);
  if (PlaceholderShaped(text) || PlaceholderShaped(companion)) return 0;

  const RedactionResult single = RedactText(text, companion, rules);
  CheckLists(single);
  const bool emailOn = rules.autoRedactEmail;
  FuzzRequire(Restored(RestorePlaceholders(single.text, single.replacedTexts), text, emailOn),
              "redact then restore gives the text",
              RestorePlaceholders(single.text, single.replacedTexts), text);
  FuzzRequire(Restored(RestorePlaceholders(single.companionText, single.replacedTexts), companion, emailOn),
              "redact then restore gives the companion", RestorePlaceholders(single.companionText, single.replacedTexts),
              companion);
  for (const RedactionRule& rule : rules.rules) {
    if (rule.matchText.empty() || rule.matchText.find(u'\xFFFF') != std::u16string::npos) continue;
    // A match may still appear across a placeholder's edge, never inside open text alone.
    std::u16string open = single.text;
    for (const auto& entry : single.replacedTexts) ReplaceAllExact(open, entry.first, u"\xFFFF");
    FuzzRequire(open.find(rule.matchText) == std::u16string::npos, "no rule match is left in the open", open,
                rule.matchText);
  }

  std::map<int, std::u16string> lineMap;
  const RedactionResult lines = RedactLines(text, companion, rules, &lineMap);
  CheckLists(lines);
  const std::u16string expected = lines.anyRedacted || lines.text != text ? NormalizedBatch(text) : text;
  FuzzRequire(Restored(RestorePlaceholders(lines.text, lines.replacedTexts), expected, emailOn),
              "redact then restore gives the batch", RestorePlaceholders(lines.text, lines.replacedTexts), expected);
  return 0;
}
