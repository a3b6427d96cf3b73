// The language drop-down list shared by the settings and target-language dialogs.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Empties `combo` and adds the 28 names in list order.
void FillLanguageCombo(HWND combo);
// Selects the entry for NormalizeLanguageName(name); "English" when absent, else
// the first entry.
void SelectLanguageInCombo(HWND combo, std::u16string_view name);
// The selected entry's text, or the box's own text when nothing is selected.
std::u16string LanguageComboChoice(HWND combo);
