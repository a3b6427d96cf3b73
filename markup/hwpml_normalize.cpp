#include "markup/hwpml_normalize.h"

#include <cstdint>

#include "common/text.h"
#include "markup/hwpml_model.h"

const char16_t* HwpmlEngineName(HwpmlEngine engine) {
  return engine == HwpmlEngine::kDom ? kHwpmlEngineDomName : kHwpmlEngineScannerName;
}

bool IsUnicodeWhitespace(char16_t c) {
  if (c >= 0x09 && c <= 0x0D) return true;
  switch (c) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::u16string TrimUnicodeWhitespace(std::u16string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsUnicodeWhitespace(text[begin])) ++begin;
  while (end > begin && IsUnicodeWhitespace(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

namespace {

bool AllDecimalDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

std::u16string NormalizeColorText(std::u16string_view text) {
  std::u16string t = TrimUnicodeWhitespace(text);
  if (t.empty()) return t;
  if (EqualsIgnoreAsciiCase(t, u"none")) return u"none";
  if (t[0] == u'#') {
    for (char16_t& c : t)
      if (c >= u'a' && c <= u'z') c -= 32;
    return t;
  }
  if (AllDecimalDigits(t)) {
    // Digits beyond 32 bits cannot be a host colour; keep the text as written.
    if (t.size() > 10) return t;
    uint64_t v = 0;
    for (char16_t c : t) v = v * 10 + (c - u'0');
    if (v > 0xFFFFFFFFull) return t;
    if (v == 0xFFFFFFFFull) return u"none";
    return Format16(u"#%02X%02X%02X", static_cast<unsigned>(v & 0xFF),
                    static_cast<unsigned>((v >> 8) & 0xFF), static_cast<unsigned>((v >> 16) & 0xFF));
  }
  return t;
}

std::u16string NormalizeLinkTarget(std::u16string_view text) {
  std::u16string t = TrimUnicodeWhitespace(text);
  if (t.empty()) return t;
  std::u16string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'\\' && i + 1 < t.size() && t[i + 1] == u':') {
      out.push_back(u':');
      ++i;
    } else {
      out.push_back(t[i]);
    }
  }
  size_t semi = out.find(u';', 1);
  if (semi != std::u16string::npos && out.size() >= 4 && EqualsIgnoreAsciiCase(std::u16string_view(out).substr(0, 4), u"http"))
    out.resize(semi);
  return out;
}
