// The target languages offered by the settings and target-language dialogs and the
// tool, and the one normalisation of a typed or stored language name they all use.
#pragma once

#include <array>
#include <string>
#include <string_view>

inline constexpr size_t kLanguageCount = 28;

// Display names in the order the lists show them.
extern const std::array<std::u16string_view, kLanguageCount> kLanguageNames;

// Trims `text` and maps it to a list name: aliases ("Chinese", "Simplified Chinese",
// "Traditional Chinese", "Portuguese") and list names match ignoring case and give
// the list's spelling; empty or unknown text gives "English".
std::u16string NormalizeLanguageName(std::u16string_view text);

// True when `text` names a list entry or an alias, so the normalised name is the
// one the user meant rather than the "English" fallback.
bool IsKnownLanguageName(std::u16string_view text);
