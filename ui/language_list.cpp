#include "ui/language_list.h"

#include <optional>

#include "common/text.h"
#include "settings/text_util.h"

const std::array<std::u16string_view, kLanguageCount> kLanguageNames = {
    u"Korean",     u"English",   u"Chinese (Simplified)",  u"Chinese (Traditional)",
    u"Japanese",   u"French",    u"Spanish",               u"German",
    u"Italian",    u"Dutch",     u"Polish",                u"Malay",
    u"Swedish",    u"Danish",    u"Norwegian",             u"Finnish",
    u"Czech",      u"Hungarian", u"Romanian",              u"Portuguese (Portugal)",
    u"Portuguese (Brazil)", u"Russian", u"Arabic",         u"Hindi",
    u"Indonesian", u"Vietnamese", u"Thai",                 u"Turkish",
};

namespace {

// What a name that matches nothing becomes.
constexpr std::u16string_view kFallbackLanguage = u"English";

struct LanguageAlias {
  std::u16string_view alias;
  std::u16string_view name;
};

constexpr LanguageAlias kAliases[] = {
    {u"Chinese", u"Chinese (Simplified)"},
    {u"Simplified Chinese", u"Chinese (Simplified)"},
    {u"Traditional Chinese", u"Chinese (Traditional)"},
    {u"Portuguese", u"Portuguese (Portugal)"},
};

// The list name that a trimmed, non-empty text stands for, if any.
std::optional<std::u16string_view> MatchLanguage(std::u16string_view trimmed) {
  for (const LanguageAlias& a : kAliases)
    if (EqualsIgnoreAsciiCase(trimmed, a.alias)) return a.name;
  for (std::u16string_view name : kLanguageNames)
    if (EqualsIgnoreAsciiCase(trimmed, name)) return name;
  return std::nullopt;
}

}  // namespace

std::u16string NormalizeLanguageName(std::u16string_view text) {
  const std::optional<std::u16string_view> match = MatchLanguage(TrimBlanks(text));
  return std::u16string(match ? *match : kFallbackLanguage);
}

bool IsKnownLanguageName(std::u16string_view text) { return MatchLanguage(TrimBlanks(text)).has_value(); }
