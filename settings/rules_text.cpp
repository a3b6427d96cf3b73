// The payload and .env text forms of the redaction rules.
#include <algorithm>
#include <cstdint>

#include "common/text.h"
#include "settings/redaction_rules.h"
#include "settings/text_util.h"

namespace {

constexpr char16_t kInvalidLine[] = u"Invalid redaction payload line %d.";
constexpr char16_t kUnsupportedVersion[] = u"Unsupported redaction payload version: %d.";
constexpr char16_t kInvalidEmailSwitch[] = u"Invalid autoRedactEmail value at line %d.";
constexpr char16_t kInvalidRule[] = u"Invalid redaction rule payload at line %d.";
constexpr char16_t kVersionMissing[] = u"Redaction payload version metadata is missing.";
constexpr char16_t kImportMissingEquals[] = u"Import parse error at line %d: missing '='.";
constexpr char16_t kImportInvalidEmail[] = u"Import parse error at line %d: invalid AUTO_REDACT_EMAIL value.";
constexpr char16_t kImportEmptyMatch[] = u"Import parse error at line %d: empty match text.";
constexpr char16_t kEnvEmailKey[] = u"AUTO_REDACT_EMAIL";
constexpr char16_t kEnvVersionKey[] = u"LMHWP_REDACT_VERSION";

// Splits at "\r\n", "\r" or "\n"; a trailing break yields a final empty line.
std::vector<std::u16string_view> SplitRuleLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool IsSkipped(std::u16string_view line) {
  const std::u16string trimmed = TrimBlanks(line);
  return trimmed.empty() || trimmed[0] == u'#' || trimmed[0] == u';';
}

// The first "=" not made plain by a backslash.
size_t FindUnescapedEquals(std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\') {
      ++i;
    } else if (text[i] == u'=') {
      return i;
    }
  }
  return std::u16string_view::npos;
}

// A leading-blanks decimal with optional sign, stopping at the first non-digit, saturated.
int ParseLeadingInt(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = std::min<int64_t>(value * 10 + (text[i] - u'0'), int64_t{1} << 31);
  }
  value = negative ? -value : value;
  return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::u16string BoolText(bool value) { return value ? u"true" : u"false"; }

// A .env key that would read as a comment or a keyword gets a backslash in front of
// its first visible character, which the import removes again.
std::u16string EnvKey(std::u16string_view matchText) {
  std::u16string key = EscapeRuleField(matchText);
  const std::u16string trimmed = TrimBlanks(key);
  const bool comment = !trimmed.empty() && (trimmed[0] == u'#' || trimmed[0] == u';');
  const bool keyword = EqualsIgnoreAsciiCase(trimmed, kEnvEmailKey) || EqualsIgnoreAsciiCase(trimmed, kEnvVersionKey);
  if (comment || keyword) key.insert(key.find(trimmed[0]), 1, u'\\');
  return key;
}

}  // namespace

std::u16string EscapeRuleField(std::u16string_view field) {
  std::u16string out;
  out.reserve(field.size());
  for (char16_t c : field) {
    switch (c) {
      case u'\n': out += u"\\n"; break;
      case u'\r': out += u"\\r"; break;
      case u'=': out += u"\\="; break;
      case u'\\': out += u"\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

std::u16string UnescapeRuleField(std::u16string_view field) {
  std::u16string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != u'\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char16_t next = field[++i];
    out += next == u'n' ? u'\n' : next == u'r' ? u'\r' : next;
  }
  return out;
}

bool ParseRuleBool(std::u16string_view text, bool& value) {
  const std::u16string t = TrimBlanks(text);
  for (const char16_t* yes : {u"1", u"true", u"yes", u"on"}) {
    if (EqualsIgnoreAsciiCase(t, yes)) return value = true, true;
  }
  for (const char16_t* no : {u"0", u"false", u"no", u"off"}) {
    if (EqualsIgnoreAsciiCase(t, no)) return value = false, true;
  }
  return false;
}

std::u16string SerializeRulesPayload(const RedactionRules& rules) {
  std::u16string out = Format16(u"%s=%d\r\n", u"version", 1);
  out += u"autoRedactEmail=" + BoolText(rules.autoRedactEmail) + u"\r\n";
  for (const RedactionRule& r : rules.rules) {
    if (r.matchText.empty()) continue;
    out += u"rule=" + EscapeRuleField(r.matchText) + u"=" + EscapeRuleField(r.translatedTerm) + u"\r\n";
  }
  return out;
}

bool ParseRulesPayload(std::u16string_view payload, RedactionRules& rules, std::u16string& error) {
  RedactionRules parsed;
  bool versionSeen = false;
  int number = 0;
  for (std::u16string_view line : SplitRuleLines(payload)) {
    ++number;
    if (IsSkipped(line)) continue;
    const size_t eq = line.find(u'=');
    if (eq == std::u16string_view::npos) return error = Format16(kInvalidLine, number), false;
    const std::u16string key = TrimBlanks(line.substr(0, eq));
    const std::u16string_view value = line.substr(eq + 1);
    if (EqualsIgnoreAsciiCase(key, u"version")) {
      const int version = ParseLeadingInt(value);
      if (version != 1) return error = Format16(kUnsupportedVersion, version), false;
      versionSeen = true;
    } else if (EqualsIgnoreAsciiCase(key, u"autoRedactEmail")) {
      if (!ParseRuleBool(value, parsed.autoRedactEmail)) return error = Format16(kInvalidEmailSwitch, number), false;
    } else if (EqualsIgnoreAsciiCase(key, u"rule")) {
      const size_t split = FindUnescapedEquals(value);
      if (value.empty() || split == std::u16string_view::npos) return error = Format16(kInvalidRule, number), false;
      RedactionRule rule{UnescapeRuleField(value.substr(0, split)), UnescapeRuleField(value.substr(split + 1))};
      if (!rule.matchText.empty()) parsed.rules.push_back(std::move(rule));
    }
  }
  if (!versionSeen) return error = kVersionMissing, false;
  rules = std::move(parsed);
  return true;
}

std::u16string ExportRulesEnv(const RedactionRules& rules) {
  std::u16string out = std::u16string(kEnvEmailKey) + u"=" + BoolText(rules.autoRedactEmail) + u"\r\n";
  for (const RedactionRule& r : rules.rules) {
    if (r.matchText.empty()) continue;
    out += EnvKey(r.matchText) + u"=" + EscapeRuleField(r.translatedTerm) + u"\r\n";
  }
  return out;
}

bool ImportRulesEnv(std::u16string_view text, RedactionRules& rules, std::u16string& error) {
  RedactionRules parsed;
  int number = 0;
  for (std::u16string_view line : SplitRuleLines(text)) {
    ++number;
    if (IsSkipped(line)) continue;
    const size_t eq = FindUnescapedEquals(line);
    if (eq == std::u16string_view::npos) return error = Format16(kImportMissingEquals, number), false;
    // Keywords are recognised in the text as written, so an escaped key is always a rule.
    const std::u16string keyword = TrimBlanks(line.substr(0, eq));
    std::u16string key = UnescapeRuleField(line.substr(0, eq));
    std::u16string value = UnescapeRuleField(line.substr(eq + 1));
    if (EqualsIgnoreAsciiCase(keyword, kEnvEmailKey)) {
      if (!ParseRuleBool(value, parsed.autoRedactEmail)) return error = Format16(kImportInvalidEmail, number), false;
    } else if (EqualsIgnoreAsciiCase(keyword, kEnvVersionKey)) {
      continue;
    } else if (key.empty()) {
      return error = Format16(kImportEmptyMatch, number), false;
    } else {
      parsed.rules.push_back({std::move(key), std::move(value)});
    }
  }
  rules = std::move(parsed);
  error.clear();
  return true;
}
