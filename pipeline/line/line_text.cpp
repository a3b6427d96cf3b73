#include "pipeline/line/line_text.h"

bool IsLineWhiteSpace(char16_t c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680) return true;
  if (c >= 0x2000 && c <= 0x200A) return true;
  return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsLeadingInvisible(char16_t c) {
  return c == 0xFEFF || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0x00A0;
}

std::u16string_view TrimLeftWhiteSpace(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsLineWhiteSpace(text[i])) ++i;
  return text.substr(i);
}

std::u16string_view TrimRightWhiteSpace(std::u16string_view text) {
  size_t n = text.size();
  while (n > 0 && IsLineWhiteSpace(text[n - 1])) --n;
  return text.substr(0, n);
}

std::u16string_view TrimWhiteSpace(std::u16string_view text) {
  return TrimRightWhiteSpace(TrimLeftWhiteSpace(text));
}

std::u16string_view LeadStrip(std::u16string_view text) {
  text = TrimWhiteSpace(text);
  size_t i = 0;
  while (i < text.size() && (IsLeadingInvisible(text[i]) || IsLineWhiteSpace(text[i]))) ++i;
  return TrimLeftWhiteSpace(text.substr(i));
}

bool IsHeaderLine(std::u16string_view leadStripped) {
  return leadStripped.size() >= 2 && leadStripped.front() == u'[' && leadStripped.back() == u']';
}
