// Rules run in the user's order over text that already holds earlier placeholders;
// e-mail detection runs last. Placeholders placed in a call are never cut into.
#include "settings/redaction.h"

#include <unordered_map>

#include "common/text.h"
#include "settings/email_matcher.h"
#include "settings/redaction_pieces.h"
#include "settings/text_util.h"

namespace {

// The texts of one call as they came in: a number whose placeholder already occurs
// in them is skipped, so restoring never replaces text that redaction did not put in.
struct CallTexts {
  std::vector<std::u16string_view> texts;
  std::u16string_view companion;

  bool Contains(std::u16string_view needle) const {
    if (companion.find(needle) != std::u16string_view::npos) return true;
    for (std::u16string_view t : texts)
      if (t.find(needle) != std::u16string_view::npos) return true;
    return false;
  }
  // The placeholder of `format` with the next free number, advancing `counter` past it.
  std::u16string NextPlaceholder(const char16_t* format, int& counter) const {
    std::u16string placeholder = Format16(format, counter++);
    while (Contains(placeholder)) placeholder = Format16(format, counter++);
    return placeholder;
  }
};

struct CoreOutcome {
  std::vector<RedactionPieces> texts;
  RedactionPieces companion;
  RedactionPlaceholders placeholders;
  RedactionPlaceholders replaced;
  bool any = false;
};

const std::u16string& RestoreText(const RedactionRule& rule) {
  return rule.translatedTerm.empty() ? rule.matchText : rule.translatedTerm;
}

void RedactEmails(RedactionPieces& pieces, std::unordered_map<std::u16string, std::u16string>& seen, int& counter,
                  const CallTexts& call, CoreOutcome& out) {
  RedactionPieces result;
  for (RedactionPiece& piece : pieces) {
    if (piece.placeholder) {
      result.push_back(std::move(piece));
      continue;
    }
    size_t done = 0;
    for (const EmailMatch& m : FindAllEmails(piece.text)) {
      const std::u16string address = piece.text.substr(m.start, m.length);
      std::u16string& placeholder = seen[AsciiLowerText(address)];
      if (placeholder.empty()) {
        placeholder = call.NextPlaceholder(kEmailPlaceholderFormat, counter);
        out.placeholders.emplace_back(placeholder, address);
        out.replaced.emplace_back(placeholder, address);
      }
      if (m.start > done) result.push_back({piece.text.substr(done, m.start - done), false});
      result.push_back({placeholder, true});
      done = m.start + m.length;
      out.any = true;
    }
    if (done < piece.text.size()) result.push_back({piece.text.substr(done), false});
  }
  pieces = std::move(result);
}

CoreOutcome RedactCore(const std::vector<std::u16string_view>& texts, std::u16string_view companion,
                       const RedactionRules& rules) {
  CoreOutcome out;
  const CallTexts call{texts, companion};
  for (std::u16string_view t : texts) out.texts.push_back(OpenPieces(t));
  out.companion = OpenPieces(companion);
  int counter = 1;
  std::vector<bool> used(rules.rules.size(), false);
  for (size_t i = 0; i < rules.rules.size(); ++i) {
    const RedactionRule& rule = rules.rules[i];
    bool found = false;
    for (const RedactionPieces& t : out.texts) found = found || PiecesContain(t, rule.matchText);
    if (!found) continue;
    const std::u16string placeholder = call.NextPlaceholder(kRulePlaceholderFormat, counter);
    for (RedactionPieces& t : out.texts) ReplaceInPieces(t, rule.matchText, placeholder);
    ReplaceInPieces(out.companion, rule.matchText, placeholder);
    out.placeholders.emplace_back(placeholder, RestoreText(rule));
    out.replaced.emplace_back(placeholder, rule.matchText);
    used[i] = out.any = true;
  }
  for (size_t i = 0; i < rules.rules.size(); ++i) {
    const RedactionRule& rule = rules.rules[i];
    if (used[i] || !PiecesContain(out.companion, rule.matchText)) continue;
    const std::u16string placeholder = call.NextPlaceholder(kRulePlaceholderFormat, counter);
    ReplaceInPieces(out.companion, rule.matchText, placeholder);
    out.placeholders.emplace_back(placeholder, RestoreText(rule));
    out.replaced.emplace_back(placeholder, rule.matchText);
    out.any = true;
  }
  if (rules.autoRedactEmail) {
    std::unordered_map<std::u16string, std::u16string> seen;
    int emailCounter = 1;
    for (RedactionPieces& t : out.texts) RedactEmails(t, seen, emailCounter, call, out);
    RedactEmails(out.companion, seen, emailCounter, call, out);
  }
  return out;
}

bool NothingToDo(const RedactionRules& rules) {
  if (rules.autoRedactEmail) return false;
  for (const RedactionRule& r : rules.rules) {
    if (!r.matchText.empty()) return false;
  }
  return true;
}

struct BatchLine {
  std::u16string_view line;
  size_t prefixLength = 0;  // through ": "; 0 when the line has no Line-N prefix
  int number = 0;
};

BatchLine ParseBatchLine(std::u16string_view line) {
  BatchLine parsed{line};
  if (line.size() < 5 || !EqualsIgnoreAsciiCase(line.substr(0, 5), u"Line-")) return parsed;
  const size_t colon = line.find(u": ", 5);
  if (colon == std::u16string_view::npos || colon == 5) return parsed;
  int64_t n = 0;
  for (size_t i = 5; i < colon; ++i) {
    if (line[i] < u'0' || line[i] > u'9') return parsed;
    n = n * 10 + (line[i] - u'0');
    if (n > 0x7FFFFFFF) return parsed;
  }
  if (n <= 0) return parsed;
  parsed.prefixLength = colon + 2;
  parsed.number = static_cast<int>(n);
  return parsed;
}

std::vector<std::u16string_view> SplitBatchLines(std::u16string& normalized) {
  ReplaceAllExact(normalized, u"\r\n", u"\n");
  ReplaceAllExact(normalized, u"\r", u"\n");
  std::vector<std::u16string_view> lines;
  const std::u16string_view all = normalized;
  size_t start = 0;
  for (size_t nl = all.find(u'\n'); nl != std::u16string_view::npos; nl = all.find(u'\n', start)) {
    lines.push_back(all.substr(start, nl - start));
    start = nl + 1;
  }
  lines.push_back(all.substr(start));
  return lines;
}

}  // namespace

int ReplaceAllExact(std::u16string& text, std::u16string_view search, std::u16string_view replacement) {
  if (search.empty()) return 0;
  size_t at = text.find(search);
  if (at == std::u16string::npos) return 0;
  std::u16string out;
  out.reserve(text.size());
  int count = 0;
  size_t done = 0;
  for (; at != std::u16string::npos; at = text.find(search, done)) {
    out.append(text, done, at - done);
    out += replacement;
    done = at + search.size();
    ++count;
  }
  out.append(text, done);
  text = std::move(out);
  return count;
}

RedactionResult RedactLines(std::u16string_view batch, std::u16string_view companion, const RedactionRules& rules,
                            std::map<int, std::u16string>* lineMap) {
  RedactionResult result{false, std::u16string(batch), std::u16string(companion), {}, {}};
  if (lineMap) lineMap->clear();
  if (NothingToDo(rules)) return result;
  std::u16string normalized(batch);
  std::vector<BatchLine> lines;
  std::vector<std::u16string_view> contents;
  for (std::u16string_view line : SplitBatchLines(normalized)) {
    lines.push_back(ParseBatchLine(line));
    if (lines.back().prefixLength) contents.push_back(line.substr(lines.back().prefixLength));
  }
  CoreOutcome core = RedactCore(contents, companion, rules);
  result.text.clear();
  size_t next = 0;
  for (const BatchLine& line : lines) {
    if (line.prefixLength) {
      std::u16string content = JoinPieces(core.texts[next++]);
      result.text.append(line.line.substr(0, line.prefixLength)).append(content);
      if (lineMap) (*lineMap)[line.number] = std::move(content);
    } else {
      result.text.append(line.line);
    }
    result.text += u"\r\n";
  }
  result.companionText = JoinPieces(core.companion);
  result.placeholders = std::move(core.placeholders);
  result.replacedTexts = std::move(core.replaced);
  result.anyRedacted = core.any;
  return result;
}

RedactionResult RedactText(std::u16string_view text, std::u16string_view companion, const RedactionRules& rules) {
  RedactionResult result{false, std::u16string(text), std::u16string(companion), {}, {}};
  if (NothingToDo(rules)) return result;
  CoreOutcome core = RedactCore({text}, companion, rules);
  result.text = JoinPieces(core.texts[0]);
  result.companionText = JoinPieces(core.companion);
  result.placeholders = std::move(core.placeholders);
  result.replacedTexts = std::move(core.replaced);
  result.anyRedacted = core.any;
  return result;
}

std::u16string RestorePlaceholders(std::u16string_view text, const RedactionPlaceholders& placeholders) {
  std::u16string out(text);
  for (const auto& [placeholder, restore] : placeholders) {
    if (!placeholder.empty()) ReplaceAllExact(out, placeholder, restore);
  }
  return out;
}
