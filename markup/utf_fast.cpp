#include "markup/utf_fast.h"

#include "common/text.h"

void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    size_t j = i;
    while (j < utf8.size() && static_cast<unsigned char>(utf8[j]) < 0x80) ++j;
    const size_t base = out.size();
    out.resize(base + (j - i));
    for (size_t k = i; k < j; ++k) out[base + (k - i)] = static_cast<char16_t>(utf8[k]);
    if (j >= utf8.size()) break;
    // A non-ASCII stretch ends at the next ASCII byte, which always starts a character.
    size_t e = j;
    while (e < utf8.size() && static_cast<unsigned char>(utf8[e]) >= 0x80) ++e;
    out += Utf8ToUtf16(utf8.substr(j, e - j));
    i = e;
  }
}

std::string Utf16ToUtf8Fast(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() + utf16.size() / 4);
  size_t i = 0;
  while (i < utf16.size()) {
    size_t j = i;
    while (j < utf16.size() && utf16[j] < 0x80) ++j;
    const size_t base = out.size();
    out.resize(base + (j - i));
    for (size_t k = i; k < j; ++k) out[base + (k - i)] = static_cast<char>(utf16[k]);
    if (j >= utf16.size()) break;
    size_t e = j;
    while (e < utf16.size() && utf16[e] >= 0x80) ++e;
    out += Utf16ToUtf8(utf16.substr(j, e - j));
    i = e;
  }
  return out;
}
