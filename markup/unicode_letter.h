// Whether a character is a letter in Unicode's sense (general category L),
// decided from a fixed table so that the answer never depends on the locale.
#pragma once

#include <string_view>

bool IsUnicodeLetter(char32_t c);
// The character that ends just before text[at] (a surrogate pair read whole) is a letter.
bool IsUnicodeLetterBefore(std::u16string_view text, size_t at);
