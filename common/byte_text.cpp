#include "common/byte_text.h"

#include <cstdint>

#include "common/text.h"

namespace {

uint8_t At(std::string_view s, size_t i) { return static_cast<uint8_t>(s[i]); }
bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed sequence starting at s[i], or 0 (Unicode table 3-7).
size_t SequenceLength(std::string_view s, size_t i) {
  const uint8_t b0 = At(s, i);
  if (b0 < 0x80) return 1;
  size_t n = 0;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) { n = 3; if (b0 == 0xE0) lo = 0xA0; if (b0 == 0xED) hi = 0x9F; }
  else if (b0 >= 0xF0 && b0 <= 0xF4) { n = 4; if (b0 == 0xF0) lo = 0x90; if (b0 == 0xF4) hi = 0x8F; }
  else return 0;
  if (i + n > s.size()) return 0;
  const uint8_t b1 = At(s, i + 1);
  if (b1 < lo || b1 > hi) return 0;
  for (size_t k = 2; k < n; ++k) if (!IsContinuation(At(s, i + k))) return 0;
  return n;
}

void AppendUnit(std::string& out, char16_t u, bool bigEndian) {
  const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
  out += bigEndian ? hi : lo;
  out += bigEndian ? lo : hi;
}

}  // namespace

size_t FindInvalidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    // ASCII runs are the bulk of real documents: step over them eight at a time.
    while (i + 8 <= bytes.size()) {
      uint64_t word = 0;
      for (size_t k = 0; k < 8; ++k) word |= static_cast<uint64_t>(At(bytes, i + k)) << (8 * k);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= bytes.size()) break;
    const size_t n = SequenceLength(bytes, i);
    if (n == 0) return i;
    i += n;
  }
  return std::string_view::npos;
}

bool Utf16BytesToUtf8(std::string_view bytes, bool bigEndian, std::string& out, size_t& badOffset) {
  out.reserve(out.size() + bytes.size() / 2);
  auto unit = [&](size_t i) -> char16_t {
    return static_cast<char16_t>(bigEndian ? (At(bytes, i) << 8) | At(bytes, i + 1)
                                           : At(bytes, i) | (At(bytes, i + 1) << 8));
  };
  for (size_t i = 0; i < bytes.size(); i += 2) {
    if (i + 1 >= bytes.size()) { badOffset = i; return false; }
    char32_t c = unit(i);
    if (c >= 0xDC00 && c <= 0xDFFF) { badOffset = i; return false; }
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 3 >= bytes.size()) { badOffset = i; return false; }
      const char16_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) { badOffset = i; return false; }
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    AppendUtf8(out, c);
  }
  return true;
}

std::string Utf8ToUtf16Bytes(std::string_view utf8, bool bigEndian) {
  std::string out;
  out.reserve(utf8.size() * 2);
  for (size_t i = 0; i < utf8.size();) {
    const size_t n = SequenceLength(utf8, i);
    char32_t cp = 0xFFFD;
    if (n == 0) {
      ++i;
    } else {
      const uint8_t b0 = At(utf8, i);
      cp = n == 1 ? b0 : n == 2 ? b0 & 0x1F : n == 3 ? b0 & 0x0F : b0 & 0x07;
      for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (At(utf8, i + k) & 0x3F);
      i += n;
    }
    if (cp < 0x10000) {
      AppendUnit(out, static_cast<char16_t>(cp), bigEndian);
    } else {
      cp -= 0x10000;
      AppendUnit(out, static_cast<char16_t>(0xD800 + (cp >> 10)), bigEndian);
      AppendUnit(out, static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), bigEndian);
    }
  }
  return out;
}

ByteEncoding DetectByteOrderMark(std::string_view bytes, size_t& bomSize) {
  bomSize = 0;
  if (bytes.starts_with("\xEF\xBB\xBF")) { bomSize = 3; return ByteEncoding::kUtf8; }
  if (bytes.starts_with("\xFF\xFE")) { bomSize = 2; return ByteEncoding::kUtf16LE; }
  if (bytes.starts_with("\xFE\xFF")) { bomSize = 2; return ByteEncoding::kUtf16BE; }
  return ByteEncoding::kUtf8;
}

bool DecodeTextFileBytes(std::string_view bytes, std::string& utf8, std::string& error) {
  size_t bom = 0;
  const ByteEncoding encoding = DetectByteOrderMark(bytes, bom);
  utf8.clear();
  if (encoding != ByteEncoding::kUtf8) {
    size_t bad = 0;
    if (Utf16BytesToUtf8(bytes.substr(bom), encoding == ByteEncoding::kUtf16BE, utf8, bad)) return true;
    error = "invalid UTF-16 at byte offset " + std::to_string(bom + bad);
    return false;
  }
  const std::string_view body = bytes.substr(bom);
  if (const size_t nul = body.find('\0'); nul != std::string_view::npos) {
    error = "NUL byte at byte offset " + std::to_string(bom + nul) +
            " (a UTF-16 file needs a byte-order mark; save it as UTF-8)";
    return false;
  }
  if (const size_t bad = FindInvalidUtf8(body); bad != std::string_view::npos) {
    error = "invalid UTF-8 at byte offset " + std::to_string(bom + bad);
    return false;
  }
  utf8.assign(body);
  return true;
}
