#include "ui/language_combo_win32.h"

#include "ui/language_list.h"
#include "ui/window_win32.h"

namespace {

LRESULT FindExact(HWND combo, std::u16string_view name) {
  const std::wstring wide(name.begin(), name.end());
  // Whole-string search over the whole list; it ignores case.
  return SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide.c_str()));
}

}  // namespace

void FillLanguageCombo(HWND combo) {
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (std::u16string_view name : kLanguageNames) {
    const std::wstring wide(name.begin(), name.end());
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
}

void SelectLanguageInCombo(HWND combo, std::u16string_view name) {
  LRESULT index = FindExact(combo, NormalizeLanguageName(name));
  if (index == CB_ERR) index = FindExact(combo, u"English");
  if (index == CB_ERR && SendMessageW(combo, CB_GETCOUNT, 0, 0) > 0) index = 0;
  if (index != CB_ERR) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::u16string LanguageComboChoice(HWND combo) {
  const LRESULT selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR) return WindowText16(combo);
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(selected), 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return std::u16string(text.begin(), text.end());
}
