#include <gtest/gtest.h>

#include <set>

#include "common/text.h"
#include "ui/language_list.h"

namespace {

TEST(LanguageList, HoldsTheTwentyEightNamesOnceInListOrder) {
  EXPECT_EQ(kLanguageNames.front(), u"Korean");
  EXPECT_EQ(kLanguageNames[1], u"English");
  EXPECT_EQ(kLanguageNames[19], u"Portuguese (Portugal)");
  EXPECT_EQ(kLanguageNames[20], u"Portuguese (Brazil)");
  EXPECT_EQ(kLanguageNames.back(), u"Turkish");
  const std::set<std::u16string_view> distinct(kLanguageNames.begin(), kLanguageNames.end());
  EXPECT_EQ(distinct.size(), kLanguageCount);
}

TEST(LanguageList, EveryListNameNormalisesToItself) {
  for (std::u16string_view name : kLanguageNames) {
    EXPECT_EQ(NormalizeLanguageName(name), name) << Utf16ToUtf8(name);
    EXPECT_EQ(NormalizeLanguageName(AsciiLowerText(name)), name) << Utf16ToUtf8(name);
    EXPECT_TRUE(IsKnownLanguageName(name));
  }
}

TEST(LanguageList, NormalisesAliasesCaseAndBlanks) {
  struct Case {
    std::u16string_view text;
    std::u16string_view expected;
    bool known;
  };
  const Case cases[] = {
      {u"simplified chinese", u"Chinese (Simplified)", true},
      {u"SIMPLIFIED CHINESE", u"Chinese (Simplified)", true},
      {u"Chinese", u"Chinese (Simplified)", true},
      {u"  chinese\t", u"Chinese (Simplified)", true},
      {u"traditional chinese", u"Chinese (Traditional)", true},
      {u"chinese (traditional)", u"Chinese (Traditional)", true},
      {u"Portuguese", u"Portuguese (Portugal)", true},
      {u"portuguese (brazil)", u"Portuguese (Brazil)", true},
      {u"kOrEaN", u"Korean", true},
      {u" Japanese \r\n", u"Japanese", true},
      // Nothing else is an alias: unknown names, partial names and codes fall back.
      {u"", u"English", false},
      {u"   ", u"English", false},
      {u"Klingon", u"English", false},
      {u"Chinese Simplified", u"English", false},
      {u"Simplified  Chinese", u"English", false},
      {u"Portuguese (Angola)", u"English", false},
      {u"ko", u"English", false},
      {u"Deutsch", u"English", false},
      {u"Fran\u00E7ais", u"English", false},
      {u"Kor ean", u"English", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeLanguageName(c.text), c.expected) << '"' << Utf16ToUtf8(c.text) << '"';
    EXPECT_EQ(IsKnownLanguageName(c.text), c.known) << '"' << Utf16ToUtf8(c.text) << '"';
  }
}

}  // namespace
