// The redaction engine: user rules and the e-mail detector replace sensitive text by
// numbered placeholders before it leaves the machine; the restore step puts it back.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct RedactionRule {
  std::u16string matchText;       // exact text to hide; empty rules are ignored
  std::u16string translatedTerm;  // what the translation shows instead, may be empty
};

struct RedactionRules {
  bool autoRedactEmail = false;
  std::vector<RedactionRule> rules;  // the user's order is the order of application
};

// (placeholder, restore text) in numbering order.
using RedactionPlaceholders = std::vector<std::pair<std::u16string, std::u16string>>;

struct RedactionResult {
  bool anyRedacted = false;
  std::u16string text;
  std::u16string companionText;
  RedactionPlaceholders placeholders;
  // (placeholder, the text it replaced) in the same order: what source HTML is
  // redacted with, since a restore text may be a translated term instead.
  RedactionPlaceholders replacedTexts;
};

inline constexpr char16_t kRulePlaceholderFormat[] = u"{{REDACTED_%d}}";
inline constexpr char16_t kEmailPlaceholderFormat[] = u"{{REDACTED_EMAIL_%d}}";

// Redacts the contents of the "Line-N: " lines of a batch and the companion text;
// other lines pass through. Fills `lineMap` (N → redacted content) when given.
RedactionResult RedactLines(std::u16string_view batch, std::u16string_view companion, const RedactionRules& rules,
                            std::map<int, std::u16string>* lineMap = nullptr);
// Redacts one text and the companion text.
RedactionResult RedactText(std::u16string_view text, std::u16string_view companion, const RedactionRules& rules);
// Replaces each placeholder by its restore text, in list order.
std::u16string RestorePlaceholders(std::u16string_view text, const RedactionPlaceholders& placeholders);
// Replaces every occurrence of `search` left to right, never rescanning a replacement;
// returns the count. An empty search text replaces nothing.
int ReplaceAllExact(std::u16string& text, std::u16string_view search, std::u16string_view replacement);
// Redacts source HTML with a run's (placeholder, replaced text) list: the HTML-encoded
// replaced text is replaced in text between tags only, in list order, also where
// tags run through it (the placeholder then stands where it began, the rest is cut
// out, the tags stay). Restoring the placeholders with HTML-encoded texts gives the
// HTML back wherever no tag ran through a replaced text.
std::u16string RedactHtml(std::u16string_view html, const RedactionPlaceholders& placeholders);
// "&", "<", ">" as entities; nothing else is encoded.
std::u16string EncodeHtmlText(std::u16string_view text);
