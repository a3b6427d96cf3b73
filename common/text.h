// Text helpers shared by every subsystem. The core keeps text as UTF-16
// (std::u16string); UTF-8 appears only at the service, XML and file boundaries.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 → UTF-16; invalid or truncated sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Decodes the UTF-8 sequence at utf8[i] and moves i past what it consumed;
// an invalid or truncated sequence yields U+FFFD.
char32_t DecodeUtf8At(std::string_view utf8, size_t& i);
// UTF-16 → UTF-8; lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);
// ASCII/Latin-1 bytes widened one to one (for literals and identifiers).
std::u16string Widen(std::string_view narrow);
// UTF-16 narrowed by dropping the high byte; only meant for ASCII text.
std::string NarrowAscii(std::u16string_view text);

// printf-style formatting into UTF-16, in the wide-printf dialect of Windows:
// %s takes const char16_t*, %S takes const char*, %c a char16_t (as int).
// Supports flags "-0+ ", width, precision (also "*"), lengths h l ll z,
// and conversions d i u x X c s S %. Unknown conversions are copied literally.
std::u16string Format16(const char16_t* format, ...);
std::u16string VFormat16(const char16_t* format, va_list args);

// Splits at "\r\n", "\r" or "\n"; a trailing break yields a final empty line.
std::vector<std::u16string_view> SplitLines(std::u16string_view text);

// ASCII-only case folding, as used for registry names and header comparisons.
char16_t AsciiLower(char16_t c);
// The whole text in ASCII lower case.
std::u16string AsciiLowerText(std::u16string_view text);
bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);
