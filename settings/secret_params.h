// Descriptions and entropies of the two kinds of protected blobs.
#pragma once

#include <string_view>

inline constexpr char16_t kAccountSecretDescription[] = u"Lumora Auth Secrets";
inline constexpr std::string_view kAccountSecretEntropy = "Quillon.KeyVaults.SaltBlendMixer.Rev.K9";
inline constexpr char16_t kRulesDescription[] = u"LumoraHWP Redaction Rules";
inline constexpr std::string_view kRulesEntropy = "Tessaract.RuleStore.ExtraMixingSalt.Rev.Q7";
