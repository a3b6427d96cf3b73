// Character-reference decoding for the string scanner. It reproduces exactly what
// the DOM engine's XML parser makes of text and attribute values, so that both
// engines read the same characters from the same bytes.
#pragma once

#include <string>
#include <string_view>

// Decodes the five named entities and numeric references of UTF-8 text; an
// unfinished or unknown reference stays as written. The value ends at a decoded NUL.
void DecodeXmlEscapesUtf8(std::string_view raw, std::string& out);
