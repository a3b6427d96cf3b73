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

}  // namespace
