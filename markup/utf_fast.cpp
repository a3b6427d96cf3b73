#include "markup/utf_fast.h"

#include <cstdint>

#include "common/text.h"

void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    size_t j = i;
    while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) < 0x80) ++j;
    if (j > i) {
      const size_t base = out.size();
      out.resize(base + (j - i));
      char16_t* dst = out.data() + base;
      for (const char* p = utf8.data() + i; p != utf8.data() + j; ++p) *dst++ = static_cast<char16_t>(*p);
    }
    if (j >= utf8.size()) break;
    // A non-ASCII stretch ends at the next ASCII byte, which always starts a character.
    size_t e = j;
    while (e < utf8.size() && static_cast<unsigned char>(utf8[e]) >= 0x80) ++e;
    out += Utf8ToUtf16(utf8.substr(j, e - j));
    i = e;
  }
}

// Exact UTF-8 length, so the output is allocated once without over-filling it.
size_t Utf8Length(std::u16string_view in) {
  size_t bytes = 0;
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = in[i];
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) bytes += 4, ++i;
    else bytes += 3;
  }
  return bytes;
}

std::string Utf16ToUtf8Fast(std::u16string_view in) {
  std::string out(Utf8Length(in), '\0');
  char* o = out.data();
  const size_t n = in.size();
  for (size_t i = 0; i < n; ++i) {
    char32_t c = in[i];
    if (c < 0x80) {
      *o++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // a lone surrogate, as the common converter writes it
    }
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}
