#include "markup/utf_fast.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One UTF-8 sequence at s[i]; invalid or truncated sequences give U+FFFD and
// consume what was read, exactly like the common converter.
char32_t DecodeOne(std::string_view s, size_t& i) {
  const auto b0 = static_cast<uint8_t>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = 0;
  char32_t cp = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; min = 0x10000; }
  else return kReplacement;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return kReplacement;
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

// Writes UTF-8 for UTF-16 input into `o` (at least 3 bytes per unit); returns the end.
char* EncodeInto(std::u16string_view in, char* o) {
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
      c = kReplacement;  // a lone surrogate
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
  return o;
}

}  // namespace

void AppendUtf8AsUtf16(std::u16string& out, std::string_view utf8) {
  // At most one unit per byte; the string is cut to what was written.
  const size_t base = out.size();
  out.resize(base + utf8.size());
  char16_t* dst = out.data() + base;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      *dst++ = b;
      ++i;
      continue;
    }
    char32_t cp = DecodeOne(utf8, i);
    if (cp < 0x10000) {
      *dst++ = static_cast<char16_t>(cp);
    } else {
      cp -= 0x10000;
      *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
  }
  out.resize(static_cast<size_t>(dst - out.data()));
}

std::string Utf16ToUtf8Fast(std::u16string_view in) {
  Utf8Buffer buffer = EncodeUtf8Buffer(in);
  return std::string(buffer.data.get(), buffer.size);
}

Utf8Buffer EncodeUtf8Buffer(std::u16string_view in) {
  Utf8Buffer buffer;
  // Left uninitialised: only the bytes written are ever touched.
  buffer.data.reset(new char[in.size() * 3 + 1]);
  buffer.size = static_cast<size_t>(EncodeInto(in, buffer.data.get()) - buffer.data.get());
  return buffer;
}
