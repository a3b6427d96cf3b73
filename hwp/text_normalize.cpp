#include "hwp/text_normalize.h"


namespace {

constexpr size_t kLogExcerptLimit = 160;
constexpr size_t kShortTokenMax = 2;
constexpr size_t kParenTokenMax = 8;
constexpr size_t kLetterlessTokenMax = 12;

std::u16string BreaksToSpaces(std::u16string_view text, bool tabsToo) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u' ';
    } else if (c == u'\n' || (tabsToo && c == u'\t')) {
      out += u' ';
    } else {
      out += c;
    }
  }
  return out;
}

// A letter in the sense of the wide-character classification, decided by code
// point ranges so that the answer does not depend on the process locale: ASCII and
// Latin letters, and every script block; punctuation, symbol, digit-form, surrogate
// and private-use ranges are not letters.
bool IsLetter16(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return c == 0xAA || c == 0xB5 || c == 0xBA;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;  // CJK punctuation
  if (c >= 0xD800 && c <= 0xF8FF) return false;  // surrogates, private use
  if (c >= 0xFE30 && c <= 0xFE4F) return false;  // CJK compatibility forms
  if (c >= 0xFF00 && c <= 0xFF20) return false;  // full-width punctuation and digits
  if ((c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65)) return false;
  return c < 0xFFF0;
}

}  // namespace

bool IsWhiteSpace16(char16_t c) {
  // Unicode white space without the no-break spaces, independent of the locale.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 || c == 0x3000) return true;
  return (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x2028 || c == 0x2029 || c == 0x205F;
}

std::u16string Trim16(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsWhiteSpace16(text[b])) ++b;
  while (e > b && IsWhiteSpace16(text[e - 1])) --e;
  return std::u16string(text.substr(b, e - b));
}

std::u16string LineBreaksToSpaces(std::u16string_view text) { return BreaksToSpaces(text, false); }

std::u16string LightNormalize(std::u16string_view text) { return Trim16(BreaksToSpaces(text, false)); }

std::u16string NormalizeForCompare(std::u16string_view text) {
  const std::u16string spaced = BreaksToSpaces(text, true);
  std::u16string out;
  out.reserve(spaced.size());
  for (char16_t c : spaced) {
    if (c == u' ' && !out.empty() && out.back() == u' ') continue;
    out += c;
  }
  return Trim16(out);
}

std::u16string NormalizeVisibleForCompare(std::u16string_view text) {
  std::u16string spaced(text);
  for (char16_t& c : spaced)
    if (c == 0x00A0) c = u' ';
  return NormalizeForCompare(spaced);
}

std::u16string Excerpt(std::u16string_view text, size_t limit) {
  if (text.size() <= limit) return std::u16string(text);
  std::u16string out(text.substr(0, limit));
  out += u"...";
  return out;
}

std::u16string LogExcerpt(std::u16string_view text) { return Excerpt(NormalizeForCompare(text), kLogExcerptLimit); }

bool IsAmbiguousToken(std::u16string_view text) {
  const std::u16string n = NormalizeForCompare(text);
  if (n.size() <= kShortTokenMax) return true;
  if (n.size() <= kParenTokenMax && n.front() == u'(' && n.back() == u')') return true;
  for (char16_t c : n)
    if (IsLetter16(c)) return false;
  return n.size() <= kLetterlessTokenMax;
}
