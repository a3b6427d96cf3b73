// Canonical forms of colours and hyperlink targets read from HWPML2X, and the
// whitespace test used to trim visible text.
#pragma once

#include "common/text.h"

#include <string>
#include <string_view>

// Unicode white space (the set Windows' iswspace accepts for UTF-16 text).
bool IsUnicodeWhitespace(char16_t c);
// Removes Unicode white space from both ends.
std::u16string TrimUnicodeWhitespace(std::u16string_view text);
// Colour text → "#RRGGBB", "none", or the trimmed text when it is not a known form.
std::u16string NormalizeColorText(std::u16string_view text);
// Hyperlink command or target → the bare target.
std::u16string NormalizeLinkTarget(std::u16string_view text);
