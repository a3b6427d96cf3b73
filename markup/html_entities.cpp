#include "markup/html_entities.h"

#include <cstdint>

namespace {

void ReplaceAll(std::u16string& text, std::u16string_view from, char16_t to) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, from.size(), from) == 0) {
      out.push_back(to);
      i += from.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  text = std::move(out);
}

// Reads "&#123;" or "&#x7B;" at text[i] (surrogate halves included); returns its
// length, 0 when it is none.
size_t ReadNumericReference(std::u16string_view text, size_t i, uint32_t& value) {
  size_t p = i + 2;
  if (i + 2 >= text.size() || text[i + 1] != u'#') return 0;
  const bool hex = text[p] == u'x' || text[p] == u'X';
  if (hex) ++p;
  const size_t digitsStart = p;
  uint64_t v = 0;
  for (; p < text.size() && text[p] != u';'; ++p) {
    char16_t c = text[p];
    int d = (c >= u'0' && c <= u'9') ? c - u'0'
            : (hex && c >= u'a' && c <= u'f') ? c - u'a' + 10
            : (hex && c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
    if (d < 0) return 0;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    if (v > 0x10FFFF) return 0;
  }
  if (p >= text.size() || p == digitsStart || v == 0) return 0;
  value = static_cast<uint32_t>(v);
  return p + 1 - i;
}

bool IsHighSurrogate(uint32_t v) { return v >= 0xD800 && v <= 0xDBFF; }
bool IsLowSurrogate(uint32_t v) { return v >= 0xDC00 && v <= 0xDFFF; }

// Reads the character referenced at text[i]: one reference, or two that carry
// the halves of a surrogate pair. A lone half is no character. Returns the length
// read, 0 when there is none.
size_t ReadReferencedCharacter(std::u16string_view text, size_t i, std::u16string& out) {
  uint32_t value = 0;
  const size_t n = ReadNumericReference(text, i, value);
  if (n == 0 || IsLowSurrogate(value)) return 0;
  if (IsHighSurrogate(value)) {
    uint32_t low = 0;
    const size_t m = (i + n < text.size() && text[i + n] == u'&') ? ReadNumericReference(text, i + n, low) : 0;
    if (m == 0 || !IsLowSurrogate(low)) return 0;
    out.push_back(static_cast<char16_t>(value));
    out.push_back(static_cast<char16_t>(low));
    return n + m;
  }
  if (value >= 0x10000) {
    out.push_back(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(value));
  }
  return n;
}

}  // namespace

std::u16string HtmlEncodeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'&') out += u"&amp;";
    else if (c == u'<') out += u"&lt;";
    else if (c == u'>') out += u"&gt;";
    else out.push_back(c);
  }
  return out;
}

std::u16string HtmlDecodeBasic(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == u'&') {
      if (text.compare(i, 5, u"&amp;") == 0) { out.push_back(u'&'); i += 5; continue; }
      if (text.compare(i, 4, u"&lt;") == 0) { out.push_back(u'<'); i += 4; continue; }
      if (text.compare(i, 4, u"&gt;") == 0) { out.push_back(u'>'); i += 4; continue; }
    }
    out.push_back(text[i++]);
  }
  return out;
}

std::u16string HtmlDecodeEntities(std::u16string_view text) {
  std::u16string t = HtmlDecodeBasic(text);
  ReplaceAll(t, u"&quot;", u'"');
  ReplaceAll(t, u"&apos;", u'\'');
  std::u16string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    if (t[i] == u'&') {
      if (t.compare(i, 6, u"&nbsp;") == 0) {
        out.push_back(u' ');
        i += 6;
        continue;
      }
      if (size_t n = ReadReferencedCharacter(t, i, out)) {
        i += n;
        continue;
      }
    }
    out.push_back(t[i++]);
  }
  return out;
}
