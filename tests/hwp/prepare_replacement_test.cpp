#include <gtest/gtest.h>

#include "hwp/text_applier.h"

namespace {

struct PrepareCase {
  std::u16string incoming, reference, expected;
};

TEST(PrepareReplacement, DecodesEscapesKeepsBulletsAndTidiesSpaces) {
  const PrepareCase cases[] = {
      {u"caf\\u00e9", u"x", u"caf\u00E9"},
      {u"\\U00E9\\u00C9", u"x", u"\u00E9\u00C9"},
      {u"bad \\u00g9 and \\u12", u"x", u"bad \\u00g9 and \\u12"},
      {u"one\r\ntwo\rthree\nfour", u"x", u"one two three four"},
      {u"  spaced   out\t\x01 ", u"x", u"spaced out"},
      {u"Item", u"\u2022 Punkt", u"\u2022 Item"},
      {u"\u2022 Item", u"\u2022 Punkt", u"\u2022 Item"},
      {u"Item", u"  \u25CB Punkt", u"\u25CB Item"},
      {u"Item", u"* star", u"* Item"},
      {u"Item", u"- dash", u"Item"},
      {u"\\u2022Item", u"\u2022 Punkt", u"\u2022Item"},
      {u"", u"\u2022 x", u"\u2022"},
      {u" \r\n ", u"x", u""},
  };
  for (const PrepareCase& c : cases) EXPECT_EQ(PrepareReplacement(c.incoming, c.reference), c.expected);
}

}  // namespace
