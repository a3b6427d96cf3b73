#include <gtest/gtest.h>

#include "common/text.h"

TEST(Format16, FormatsTheWidePrintfDialect) {
  EXPECT_EQ(Format16(u"Line-%d: %s\r\n", 7, u"텍스트"), u"Line-7: 텍스트\r\n");
  EXPECT_EQ(Format16(u"hwp-%llu-%ld", 123456789012ULL, 1L), u"hwp-123456789012-1");
  EXPECT_EQ(Format16(u"%S %S", "Dec 12 2026", "14:55:00"), u"Dec 12 2026 14:55:00");
  EXPECT_EQ(Format16(u"[%04u-%02u-%03u]", 7u, 3u, 9u), u"[0007-03-009]");
  EXPECT_EQ(Format16(u"%-4d|%5s|%.2s|%x|%X|%%|%c", -1, u"ab", u"xyz", 255u, 255u, u'Z'),
            u"-1  |   ab|xy|ff|FF|%|Z");
  EXPECT_EQ(Format16(u"%zu %hd %+d", size_t{42}, 70000, 5), u"42 4464 +5");
  EXPECT_EQ(Format16(u"tail %"), u"tail %");
  EXPECT_EQ(Format16(u"%q"), u"%q");
}

TEST(Utf, ConvertsAndReplacesInvalidSequences) {
  EXPECT_EQ(Utf8ToUtf16("a\xed\x95\x9c\xf0\x9f\x98\x80"), u"a한\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(u"a한\U0001F600"), "a\xed\x95\x9c\xf0\x9f\x98\x80");
  EXPECT_EQ(Utf8ToUtf16("\xff\xc3"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xef\xbf\xbd");
  EXPECT_EQ(Utf8ToUtf16("\xed\xa0\x80"), u"\uFFFD");  // encoded surrogate
}
