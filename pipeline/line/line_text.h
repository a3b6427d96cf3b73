// Text trimming as the line protocol needs it: Unicode white space, and the
// invisible characters that services and editors put in front of a record.
#pragma once

#include <string>
#include <string_view>

// True for the Unicode White_Space characters (ASCII controls 9-13, space, NEL,
// no-break space, the U+2000 block spaces, line/paragraph separators, U+3000...).
bool IsLineWhiteSpace(char16_t c);
// True for the characters a record may carry in front of it unseen: U+FEFF,
// U+200B, U+200C, U+200D, U+2060 and U+00A0.
bool IsLeadingInvisible(char16_t c);

std::u16string_view TrimLeftWhiteSpace(std::u16string_view text);
std::u16string_view TrimRightWhiteSpace(std::u16string_view text);
std::u16string_view TrimWhiteSpace(std::u16string_view text);
// Trims both ends, then drops leading white space and invisible characters.
std::u16string_view LeadStrip(std::u16string_view text);
// True for a lead-stripped line of at least two characters in square brackets
// (page markers such as "[Page 1]").
bool IsHeaderLine(std::u16string_view leadStripped);
