// The one notice of a run that finished with lines still in their source text
// (the service gave no translation for them after every attempt), so that a user
// does not miss untranslated paragraphs in a long document. Both translate
// pipelines show it after the progress dialog has closed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kUntranslatedNoticeLineCount = 5;  // line numbers named

// "N of M lines were left unchanged ..." with the first few line numbers.
std::u16string UntranslatedNoticeText(const std::vector<int32_t>& lines, int totalLines);
// True for a text made by UntranslatedNoticeText: the notice reports a run that
// did its work, not a failure.
bool IsUntranslatedNotice(std::u16string_view text);
// Shows the notice titled `actionName` with the information icon; nothing when
// `lines` is empty.
void ShowUntranslatedNotice(std::u16string_view actionName, std::vector<int32_t> lines, int totalLines);
