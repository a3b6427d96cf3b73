// UTF conversions for large XML texts, with the same results as the common
// converters (Utf8ToUtf16, Utf16ToUtf8) but without their per-character appends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Appends the UTF-16 form of UTF-8 text (as Utf8ToUtf16 would give it).
void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8);
// The UTF-8 form of UTF-16 text (as Utf16ToUtf8 would give it).
std::string Utf16ToUtf8Fast(std::u16string_view utf16);

// A writable UTF-8 buffer for in-place XML parsing: `size` bytes of text.
struct Utf8Buffer {
  std::unique_ptr<char[]> data;
  size_t size = 0;
};
// Encodes UTF-16 text into a new buffer (as Utf16ToUtf8 would).
Utf8Buffer EncodeUtf8Buffer(std::u16string_view utf16);
