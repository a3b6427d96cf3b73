#include <algorithm>
#include <array>
#include <optional>

#include "hwp/text_applier.h"
#include "hwp/text_normalize.h"

namespace {

constexpr std::array<char16_t, 6> kBullets{u'\u25CB', u'\u25CF', u'\u25E6', u'\u2022', u'\u203B', u'*'};

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// "\uXXXX" (either case of u and of the digits) as the code unit it names.
std::u16string DecodeEscapes(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\' && i + 5 < text.size() && (text[i + 1] == u'u' || text[i + 1] == u'U')) {
      int value = 0;
      bool ok = true;
      for (size_t k = 2; k < 6 && ok; ++k) {
        const int h = HexValue(text[i + k]);
        ok = h >= 0;
        value = value * 16 + h;
      }
      if (ok) {
        out += static_cast<char16_t>(value);
        i += 5;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::optional<char16_t> FirstVisible(std::u16string_view text) {
  for (char16_t c : text)
    if (!IsWhiteSpace16(c)) return c;
  return std::nullopt;
}

}  // namespace

std::u16string PrepareReplacement(std::u16string_view incoming, std::u16string_view reference) {
  std::u16string text = DecodeEscapes(incoming);
  text = LineBreaksToSpaces(text);
  const std::optional<char16_t> bullet = FirstVisible(reference);
  if (bullet && std::find(kBullets.begin(), kBullets.end(), *bullet) != kBullets.end() &&
      FirstVisible(text) != bullet) {
    text.insert(0, 1, u' ');
    text.insert(0, 1, *bullet);
  }
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    const char16_t v = c < 0x20 ? u' ' : c;
    if (v == u' ' && !out.empty() && out.back() == u' ') continue;
    out += v;
  }
  return Trim16(out);
}
