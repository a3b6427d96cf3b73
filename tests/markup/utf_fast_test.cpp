#include <gtest/gtest.h>

#include "common/text.h"
#include "markup/utf_fast.h"

namespace {

TEST(UtfFast, SameAsCommonConverters) {
  const std::string utf8Cases[] = {"", "ascii only", "caf\xC3\xA9 ok", "\xF0\x9F\x98\x80x", "bad \xC3 end",
                                   "\xED\xA0\x80 surrogate", "\xFF\xFE x \x80", "mixed \xE2\x82\xAC and \xE2\x82"};
  for (const std::string& s : utf8Cases) {
    std::u16string fast = u"pre";
    AppendUtf8AsUtf16(fast, s);
    EXPECT_EQ(fast, u"pre" + Utf8ToUtf16(s)) << s;
  }
  const std::u16string utf16Cases[] = {u"", u"plain", u"\u00e9\u20ac", std::u16string(1, char16_t(0xD800)) + u"a",
                                       u"a" + std::u16string(1, char16_t(0xDC00)), u"\U0001F600b\U0001F600",
                                       std::u16string(u"x\0y", 3)};
  for (const std::u16string& s : utf16Cases) EXPECT_EQ(Utf16ToUtf8Fast(s), Utf16ToUtf8(s));
}

// Every lead byte from 0x80 up, with second and third bytes at and around the
// continuation range, inside ASCII runs long enough for the block copies.
TEST(UtfFast, MultiByteFormsAmidAsciiRunsSameAsCommonDecoder) {
  const uint8_t thirds[] = {0x41, 0x80, 0xBF, 0xC0};
  int mismatches = 0;
  for (int b0 = 0x80; b0 <= 0xFF; ++b0) {
    for (int b1 = 0x40; b1 <= 0xC1; ++b1) {
      for (uint8_t b2 : thirds) {
        std::string s = "abcde";
        s += static_cast<char>(b0);
        s += static_cast<char>(b1);
        s += static_cast<char>(b2);
        s += "fghij";
        std::u16string fast;
        AppendUtf8AsUtf16(fast, s);
        if (fast != Utf8ToUtf16(s)) ++mismatches;
        // Cut short at the end of the text.
        const std::string cut = s.substr(0, 7);
        std::u16string fastCut;
        AppendUtf8AsUtf16(fastCut, cut);
        if (fastCut != Utf8ToUtf16(cut)) ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(UtfFast, EncodesNonAsciiAtEveryBlockOffset) {
  const char16_t specials[] = {0x00E9, 0x20AC, 0xD800, 0xDC00, 0x7F, 0x80};
  for (char16_t special : specials) {
    for (size_t at = 0; at < 9; ++at) {
      std::u16string s(9, u'q');
      s[at] = special;
      EXPECT_EQ(Utf16ToUtf8Fast(s), Utf16ToUtf8(s)) << at;
      s.insert(at + 1, u"\U0001F600");
      EXPECT_EQ(Utf16ToUtf8Fast(s), Utf16ToUtf8(s)) << at;
    }
  }
}

}  // namespace
