// UTF conversions for large XML texts: ASCII runs are copied directly, every other
// stretch goes through the common converters, so results are the same as theirs.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-16 form of UTF-8 text (as Utf8ToUtf16 would give it).
void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8);
// The UTF-8 form of UTF-16 text (as Utf16ToUtf8 would give it).
std::string Utf16ToUtf8Fast(std::u16string_view utf16);
