#include "markup/xml_escapes.h"

#include <cstdint>

namespace {

// Same byte layout as the parser's writer, including its handling of values that
// are no valid code point (surrogates, values above U+10FFFF).
void AppendCodeUnit(std::string& out, uint32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(static_cast<uint8_t>(0xF0 | (ch >> 18))));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

// Tries to match `word` at raw[i]; returns how many bytes matched.
size_t MatchPrefix(std::string_view raw, size_t i, std::string_view word) {
  size_t n = 0;
  while (n < word.size() && i + n < raw.size() && raw[i + n] == word[n]) ++n;
  return n;
}

// Decodes one reference starting at raw[i] == '&'. Returns the index where plain
// copying resumes; bytes between i and that index that were not decoded are copied.
size_t DecodeReference(std::string_view raw, size_t i, std::string& out) {
  size_t p = i + 1;
  if (p < raw.size() && raw[p] == '#') {
    bool hex = p + 1 < raw.size() && raw[p + 1] == 'x';
    p += hex ? 2 : 1;
    if (p < raw.size() && raw[p] == ';') {
      out.append(raw.substr(i, p - i));
      return p;
    }
    uint32_t value = 0;
    for (;; ++p) {
      if (p >= raw.size()) {
        out.append(raw.substr(i, p - i));
        return p;
      }
      unsigned char c = static_cast<unsigned char>(raw[p]);
      if (c >= '0' && c <= '9') {
        value = (hex ? 16 : 10) * value + (c - '0');
      } else if (hex && ((c | ' ') >= 'a' && (c | ' ') <= 'f')) {
        value = 16 * value + ((c | ' ') - 'a' + 10);
      } else if (c == ';') {
        break;
      } else {
        out.append(raw.substr(i, p - i));
        return p;
      }
    }
    AppendCodeUnit(out, value);
    return p + 1;
  }
  static constexpr struct { std::string_view name; char ch; } kNamed[] = {
      {"amp;", '&'}, {"apos;", '\''}, {"gt;", '>'}, {"lt;", '<'}, {"quot;", '"'}};
  size_t best = 0;
  for (const auto& entity : kNamed) {
    size_t n = MatchPrefix(raw, p, entity.name);
    if (n == entity.name.size()) {
      out.push_back(entity.ch);
      return p + n;
    }
    // The parser stops at the first byte that departs from the entity it began
    // to match; "&ap" and "&am" share a first letter and part at the second.
    if (n > best) best = n;
  }
  out.append(raw.substr(i, p + best - i));
  return p + best;
}

}  // namespace

void DecodeXmlEscapesUtf8(std::string_view raw, std::string& out) {
  out.clear();
  size_t i = 0;
  while (i < raw.size()) {
    size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(i));
      break;
    }
    out.append(raw.substr(i, amp - i));
    i = DecodeReference(raw, amp, out);
  }
  size_t nul = out.find('\0');
  if (nul != std::string::npos) out.resize(nul);
}
