// Outside bytes read as text: the first fault is found at its exact byte offset.
#include <gtest/gtest.h>

#include <string>

#include "common/byte_text.h"

namespace {

TEST(FindInvalidUtf8, ReportsTheOffsetOfTheFirstIllFormedSequence) {
  struct Case {
    std::string bytes;
    size_t offset;  // npos: valid
  };
  const size_t ok = std::string::npos;
  const Case cases[] = {
      {"", ok},
      {"plain ASCII text, long enough to take the eight-byte path", ok},
      {"\xED\x95\x9C\xEA\xB8\x80 \xF0\x9F\x98\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF", ok},
      {"abcdefgh\xFF", 8},                       // never a UTF-8 byte
      {"abc\x80", 3},                             // a lone continuation byte
      {"ab\xC0\xAF", 2},                          // overlong '/'
      {"\xE0\x80\xAF", 0},                        // overlong three-byte form
      {"x\xED\xA0\x80", 1},                       // an encoded surrogate
      {"\xF4\x90\x80\x80", 0},                    // above U+10FFFF
      {"0123456789\xE2\x82", 10},                 // truncated at the end
      {"\xE2\x82" "A", 0},                        // truncated by ASCII
      {"\xED\x95\x9C\xC3", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(FindInvalidUtf8(c.bytes), c.offset) << testing::PrintToString(c.bytes);
}

std::string Le(std::u16string_view units) {
  std::string out;
  for (char16_t u : units) { out += static_cast<char>(u & 0xFF); out += static_cast<char>(u >> 8); }
  return out;
}

TEST(Utf16Bytes, RoundTripAndBrokenInput) {
  const std::string utf8 = "A\xED\x95\x9C\xF0\x9F\x98\x80";
  for (bool bigEndian : {false, true}) {
    std::string back;
    size_t bad = 99;
    ASSERT_TRUE(Utf16BytesToUtf8(Utf8ToUtf16Bytes(utf8, bigEndian), bigEndian, back, bad));
    EXPECT_EQ(back, utf8);
  }
  struct Case { std::u16string units; std::string extra; size_t offset; };
  const Case cases[] = {
      {u"ab\xDC00", "", 4},          // a low surrogate alone
      {u"a\xD800" u"b", "", 2},      // a high surrogate followed by no low one
      {u"abc\xD83D", "", 6},         // a high surrogate at the very end
      {u"ab", "x", 4},               // an odd byte left over
  };
  for (const Case& c : cases) {
    std::string out;
    size_t bad = 0;
    EXPECT_FALSE(Utf16BytesToUtf8(Le(c.units) + c.extra, false, out, bad));
    EXPECT_EQ(bad, c.offset);
  }
}

TEST(DecodeTextFileBytes, AcceptsUtf8AndMarkedUtf16RefusesTheRest) {
  struct Case {
    std::string bytes;
    bool ok;
    std::string result;  // the UTF-8 text, or a piece of the error
  };
  const Case cases[] = {
      {"A=B\n", true, "A=B\n"},
      {"\xEF\xBB\xBF" "A=\xED\x95\x9C\n", true, "A=\xED\x95\x9C\n"},
      {"\xFF\xFE" + Le(u"A=\xD55C\n"), true, "A=\xED\x95\x9C\n"},
      {std::string("\xFE\xFF\0A\0=\0B", 8), true, "A=B"},
      {Le(u"A=B\n"), false, "NUL byte at byte offset 1 (a UTF-16 file needs a byte-order mark"},
      {"A=B\nC=\xE9t\xE9\n", false, "invalid UTF-8 at byte offset 6"},
      {"\xEF\xBB\xBF" "A=\xC3", false, "invalid UTF-8 at byte offset 5"},
      {"\xFF\xFE" + Le(u"A\xDC00"), false, "invalid UTF-16 at byte offset 4"},
  };
  for (const Case& c : cases) {
    std::string text = "stale", error;
    EXPECT_EQ(DecodeTextFileBytes(c.bytes, text, error), c.ok) << c.result;
    if (c.ok) EXPECT_EQ(text, c.result);
    else EXPECT_NE(error.find(c.result), std::string::npos) << error;
  }
}

}  // namespace
