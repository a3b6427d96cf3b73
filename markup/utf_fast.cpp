#include "markup/utf_fast.h"

#include <cstdint>

#include "common/text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes UTF-8 for UTF-16 input into `o` (at least 3 bytes per unit); returns the end.
char* EncodeInto(std::u16string_view in, char* o) {
  const size_t n = in.size();
  const char16_t* src = in.data();
  for (size_t i = 0; i < n; ++i) {
    // Markup is mostly ASCII: four units at a time while they all are.
    while (i + 4 <= n && (src[i] | src[i + 1] | src[i + 2] | src[i + 3]) < 0x80) {
      o[0] = static_cast<char>(src[i]);
      o[1] = static_cast<char>(src[i + 1]);
      o[2] = static_cast<char>(src[i + 2]);
      o[3] = static_cast<char>(src[i + 3]);
      o += 4;
      i += 4;
    }
    if (i >= n) break;
    char32_t c = src[i];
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
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    while (i + 4 <= n && ((static_cast<uint8_t>(utf8[i]) | static_cast<uint8_t>(utf8[i + 1]) |
                           static_cast<uint8_t>(utf8[i + 2]) | static_cast<uint8_t>(utf8[i + 3])) & 0x80) == 0) {
      dst[0] = static_cast<uint8_t>(utf8[i]);
      dst[1] = static_cast<uint8_t>(utf8[i + 1]);
      dst[2] = static_cast<uint8_t>(utf8[i + 2]);
      dst[3] = static_cast<uint8_t>(utf8[i + 3]);
      dst += 4;
      i += 4;
    }
    if (i >= n) break;
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b < 0x80) {
      *dst++ = b;
      ++i;
      continue;
    }
    // Well-formed two- and three-byte forms (not overlong, not a surrogate) are
    // decoded here; everything else takes the common decoder.
    if (b >= 0xC2 && b <= 0xDF && i + 1 < utf8.size()) {
      const auto c1 = static_cast<uint8_t>(utf8[i + 1]);
      if ((c1 & 0xC0) == 0x80) {
        *dst++ = static_cast<char16_t>(((b & 0x1F) << 6) | (c1 & 0x3F));
        i += 2;
        continue;
      }
    } else if ((b & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      const auto c1 = static_cast<uint8_t>(utf8[i + 1]);
      const auto c2 = static_cast<uint8_t>(utf8[i + 2]);
      const char32_t cp = ((b & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F);
      if ((c1 & 0xC0) == 0x80 && (c2 & 0xC0) == 0x80 && cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
        *dst++ = static_cast<char16_t>(cp);
        i += 3;
        continue;
      }
    }
    char32_t cp = DecodeUtf8At(utf8, i);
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
