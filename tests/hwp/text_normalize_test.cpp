#include <gtest/gtest.h>

#include "hwp/text_normalize.h"

namespace {

struct NormCase {
  std::u16string in, light, compare;
};

TEST(TextNormalize, LightAndComparisonForms) {
  const NormCase cases[] = {
      {u"  a\r\nb\rc\nd  ", u"a b c d", u"a b c d"},
      {u"a\r\n\r\nb", u"a  b", u"a b"},
      {u"a\tb   c", u"a\tb   c", u"a b c"},
      {u"\t x \t", u"x", u"x"},
      {u"\r\n", u"", u""},
      {u"\u00A0a\u00A0", u"\u00A0a\u00A0", u"\u00A0a\u00A0"},  // no-break spaces stay
      {u"\u3000\uD55C\uAE00\u3000", u"\uD55C\uAE00", u"\uD55C\uAE00"},
  };
  for (const NormCase& c : cases) {
    EXPECT_EQ(LightNormalize(c.in), c.light);
    EXPECT_EQ(NormalizeForCompare(c.in), c.compare);
  }
}

TEST(TextNormalize, ExcerptsCutAtTheLimit) {
  EXPECT_EQ(Excerpt(u"abcdef", 6), u"abcdef");
  EXPECT_EQ(Excerpt(u"abcdefg", 6), u"abcdef...");
  const std::u16string longText(200, u'x');
  EXPECT_EQ(LogExcerpt(longText), std::u16string(160, u'x') + u"...");
  EXPECT_EQ(LogExcerpt(u" a \r\n b "), u"a b");
}

struct TokenCase {
  std::u16string text;
  bool ambiguous;
};

TEST(IsAmbiguousToken, ShortParenthesisedAndLetterlessTokens) {
  const TokenCase cases[] = {
      {u"(1)", true},           {u"12", true},          {u"-", true},
      {u"3.14", true},          {u"", true},            {u"ab", true},
      {u" \r\n12\t", true},     {u"(abcdef)", true},    {u"(abcdefg)", false},
      {u"cat", false},          {u"word", false},       {u"123456789012", true},
      {u"1234567890123", false}, {u"\uD55C\uAE00\uD14D\uC2A4\uD2B8", false},
      {u"\u2022\u2022\u2022", true}, {u"12.5%", true},   {u"1.2.3 x", false},
  };
  for (const TokenCase& c : cases)
    EXPECT_EQ(IsAmbiguousToken(c.text), c.ambiguous) << std::string(c.text.begin(), c.text.end());
}

}  // namespace
