// The stored redaction rules: the protected payload under HKCU\Software\Lumora\Redact
// and the .env text exchanged with the user.
#pragma once

#include <string>
#include <string_view>

#include "settings/redaction.h"

inline constexpr char16_t kRedactKey[] = u"Software\\Lumora\\Redact";
inline constexpr char16_t kRulesValueName[] = u"RulesEncV1";

// The version 1 payload: version, e-mail switch, one "rule=" line per non-empty rule.
std::u16string SerializeRulesPayload(const RedactionRules& rules);
// Parses a payload; `rules` is replaced only on success, else `error` says why.
bool ParseRulesPayload(std::u16string_view payload, RedactionRules& rules, std::u16string& error);
// The .env form: AUTO_REDACT_EMAIL, then "match=term" lines.
std::u16string ExportRulesEnv(const RedactionRules& rules);
// Parses the .env form; `rules` is replaced and `error` cleared only on success.
bool ImportRulesEnv(std::u16string_view text, RedactionRules& rules, std::u16string& error);
// Reads the stored rules; a missing value is no rules with e-mail detection off.
bool LoadRedactionRules(RedactionRules& rules, std::u16string& error);
// Stores the rules protected; a failure leaves the previous value in place.
bool SaveRedactionRules(const RedactionRules& rules, std::u16string& error);
// Deletes the stored value; a missing value counts as deleted.
bool ResetRedactionRules(std::u16string& error);

// Field escaping shared by both text forms.
std::u16string EscapeRuleField(std::u16string_view field);
std::u16string UnescapeRuleField(std::u16string_view field);
// "1", "true", "yes", "on" / "0", "false", "no", "off" after trimming, any case.
bool ParseRuleBool(std::u16string_view text, bool& value);
