// Text forms used to compare and log document text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Line breaks ("\r\n", "\r", "\n") to one space each.
std::u16string LineBreaksToSpaces(std::u16string_view text);
// Line breaks to spaces, then trimmed.
std::u16string LightNormalize(std::u16string_view text);
// Line breaks and tabs to spaces, runs of spaces collapsed, trimmed: the form
// every text comparison of document access uses.
std::u16string NormalizeForCompare(std::u16string_view text);
// No-break spaces to spaces, then the comparison form: how visible texts are compared.
std::u16string NormalizeVisibleForCompare(std::u16string_view text);
// The text cut to `limit` units with "..." appended when it was longer.
std::u16string Excerpt(std::u16string_view text, size_t limit);
// The comparison form of a text, cut to 160 units for a log line.
std::u16string LogExcerpt(std::u16string_view text);
// A short token ("12", "(1)", "-", "3.14") that a find would meet in many places.
bool IsAmbiguousToken(std::u16string_view text);
// White space (Unicode white space except the no-break spaces).
bool IsWhiteSpace16(char16_t c);
std::u16string Trim16(std::u16string_view text);
