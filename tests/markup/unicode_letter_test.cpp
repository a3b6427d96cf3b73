#include <gtest/gtest.h>

#include "markup/unicode_letter.h"

namespace {

TEST(UnicodeLetter, LettersOfEveryScriptAndNothingElse) {
  struct Case { char32_t c; bool letter; };
  const Case cases[] = {
      {U'A', true},     {U'z', true},      {U'0', false},     {U'_', false},     {U'-', false},
      {0xAA, true},     {0xD7, false},     {0xE9, true},      {0x0436, true},    {0x05D0, true},
      {0x0660, false},  {0xAC00, true},    {0xD55C, true},    {0xD7A3, true},    {0x4E00, true},
      {0x3042, true},   {0x3000, false},   {0x00A0, false},   {0x2014, false},   {0xFF21, true},
      {0xFF10, false},  {0xD800, false},   {0x20000, true},   {0x1F600, false},  {0x10FFFF, false},
      {0x110000, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsUnicodeLetter(c.c), c.letter) << std::hex << static_cast<uint32_t>(c.c);
}

TEST(UnicodeLetter, CharacterBeforeAPositionReadsSurrogatePairsWhole) {
  const std::u16string text = u"a \U00020000\U0001F600\xDC00";
  EXPECT_FALSE(IsUnicodeLetterBefore(text, 0));
  EXPECT_TRUE(IsUnicodeLetterBefore(text, 1));
  EXPECT_FALSE(IsUnicodeLetterBefore(text, 2));
  EXPECT_TRUE(IsUnicodeLetterBefore(text, 4));   // the CJK ideograph U+20000
  EXPECT_FALSE(IsUnicodeLetterBefore(text, 6));  // an emoji
  EXPECT_FALSE(IsUnicodeLetterBefore(text, 7));  // a lone low half
  EXPECT_FALSE(IsUnicodeLetterBefore(text, 99));
}

}  // namespace
