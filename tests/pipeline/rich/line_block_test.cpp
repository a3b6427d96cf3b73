/*
 * Checks ParseLineBlock against a table of blocks and BuildLineBlock against its own output. Each
 * case states whether parsing should succeed and, if so, the whole map it must leave; a failing
 * parse must leave the map as it was. Entries built in the order 3, 12, 4 parse into a map that
 * rebuilds them as 3, 4, 12.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "pipeline/rich/line_block.h"

namespace {

// The `name` becomes the gtest test name, so it must be unique and use only letters, digits and
// underscores. The `expected` map is read only when `ok` is true.
struct BlockCase {
  const char* name;
  std::u16string block;
  bool ok;
  LineBlockMap expected;
};

class LineBlockParse : public testing::TestWithParam<BlockCase> {};

TEST_P(LineBlockParse, ReadsTheBlockAsServicesWriteIt) {
  const BlockCase& c = GetParam();
  LineBlockMap lines{{99, u"untouched on failure"}};
  const LineBlockMap before = lines;
  // ASSERT ends the case on a wrong result, so the map is compared only once success or failure is
  // as expected.
  ASSERT_EQ(ParseLineBlock(c.block, lines), c.ok);
  EXPECT_EQ(lines, c.ok ? c.expected : before);
}

// Continuation lines are trimmed and joined with one space, so "one", "  wrapped  " and "more"
// give "one wrapped more". The four failing cases hold no valid header at all.
const BlockCase kBlockCases[] = {
    {"PlainEntries", u"[Line-1]: Hello\r\n[Line-2]: World", true, {{1, u"Hello"}, {2, u"World"}}},
    {"BareLineFeedsAndBlankPieces", u"\n[Line-3]: a\n\n   \r\n[Line-4]: b\n", true, {{3, u"a"}, {4, u"b"}}},
    {"UpperCaseHeader", u"[LINE-5]: Shout\r\n[line-6]: quiet", true, {{5, u"Shout"}, {6, u"quiet"}}},
    {"LeadingZeros", u"[Line-007]: seven\r\n[Line-0010]: ten", true, {{7, u"seven"}, {10, u"ten"}}},
    {"SpacesInsideBrackets", u"[ Line- 12 ]: spaced", true, {{12, u"spaced"}}},
    {"LeadingWhiteSpaceOfTextDropped", u"[Line-2]:\t   text  ", true, {{2, u"text"}}},
    {"DuplicateKeepsTheLater", u"[Line-1]: first\r\n[Line-2]: two\r\n[Line-1]: again", true,
     {{1, u"again"}, {2, u"two"}}},
    {"ContinuationJoinedWithOneSpace", u"[Line-1]: one\r\n  wrapped  \r\nmore\r\n[Line-2]: two", true,
     {{1, u"one wrapped more"}, {2, u"two"}}},
    // "[Line-3]:" is 9 characters: not a header, so it continues line 2.
    {"EmptyShortHeaderIsAContinuation", u"[Line-2]: two\r\n[Line-3]:\r\n[Line-4]: four", true,
     {{2, u"two [Line-3]:"}, {4, u"four"}}},
    // Ten characters is enough: a two-digit line may have an empty text.
    {"EmptyTenCharacterHeaderIsAnEntry", u"[Line-10]:\r\n[Line-11]: x", true, {{10, u""}, {11, u"x"}}},
    {"ContinuationOfEmptyEntryHasNoLeadingSpace", u"[Line-10]:\r\nlate text", true, {{10, u"late text"}}},
    {"TextBeforeFirstHeaderDropped", u"Sure, here it is:\r\n[Line-1]: one", true, {{1, u"one"}}},
    {"ZeroLineIsNotAHeader", u"[Line-1]: one\r\n[Line-000]: zero", true, {{1, u"one [Line-000]: zero"}}},
    {"SignIsNotADigit", u"[Line-1]: one\r\n[Line-+2]: two", true, {{1, u"one [Line-+2]: two"}}},
    {"ColonMustFollowBracket", u"[Line-1]: one\r\nLine: [Line-2] two", true, {{1, u"one Line: [Line-2] two"}}},
    {"HeaderWithoutColon", u"[Line-1]: one\r\n[Line-2] two words", true, {{1, u"one [Line-2] two words"}}},
    {"TooLargeNumberIsNotAHeader", u"[Line-1]: one\r\n[Line-99999999999]: big", true,
     {{1, u"one [Line-99999999999]: big"}}},
    {"OtherLabel", u"[Page-1]: not a line", false, {}},
    {"RawProtocolRecordsAreNotHeaders", u"Line-1: Hello\r\nLine-2: World", false, {}},
    {"Empty", u"", false, {}},
    {"OnlyBlank", u" \r\n\t\r\n", false, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LineBlockParse, testing::ValuesIn(kBlockCases),
                         [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

// BuildLineBlock writes "[Line-N]: " before every text, even an empty one, and joins entries with
// CRLF, with no break at the end. Bracketed tokens pass through unchanged, and an empty list gives
// an empty block.
TEST(LineBlock, BuildsWhatItParses) {
  const std::vector<LineBlockEntry> entries{{3, u"a [[LINK_1]] b"}, {12, u""}, {4, u"{{REDACTED_1}}"}};
  const std::u16string block = BuildLineBlock(entries);
  EXPECT_EQ(block, u"[Line-3]: a [[LINK_1]] b\r\n[Line-12]: \r\n[Line-4]: {{REDACTED_1}}");
  LineBlockMap parsed;
  ASSERT_TRUE(ParseLineBlock(block, parsed));
  EXPECT_EQ(parsed, (LineBlockMap{{3, u"a [[LINK_1]] b"}, {4, u"{{REDACTED_1}}"}, {12, u""}}));
  EXPECT_EQ(BuildLineBlock(parsed), u"[Line-3]: a [[LINK_1]] b\r\n[Line-4]: {{REDACTED_1}}\r\n[Line-12]: ");
  EXPECT_EQ(BuildLineBlock(std::span<const LineBlockEntry>{}), u"");
}

}  // namespace
