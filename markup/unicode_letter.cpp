#include "markup/unicode_letter.h"

#include <algorithm>
#include <iterator>

namespace {

struct LetterRange {
  char32_t first, last;
};

constexpr LetterRange kLetters[] = {
#include "markup/unicode_letter_table.inc"
};

}  // namespace

bool IsUnicodeLetter(char32_t c) {
  const LetterRange* end = std::end(kLetters);
  const LetterRange* it =
      std::upper_bound(std::begin(kLetters), end, c, [](char32_t v, const LetterRange& r) { return v < r.first; });
  return it != std::begin(kLetters) && c <= (it - 1)->last;
}

bool IsUnicodeLetterBefore(std::u16string_view text, size_t at) {
  if (at == 0 || at > text.size()) return false;
  const char16_t last = text[at - 1];
  if (last >= 0xDC00 && last <= 0xDFFF && at >= 2 && text[at - 2] >= 0xD800 && text[at - 2] <= 0xDBFF) {
    const char32_t c = 0x10000 + ((static_cast<char32_t>(text[at - 2]) - 0xD800) << 10) + (last - 0xDC00);
    return IsUnicodeLetter(c);
  }
  return IsUnicodeLetter(last);
}
