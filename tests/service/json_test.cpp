#include <gtest/gtest.h>

#include "common/text.h"
#include "service/json.h"

namespace {

struct TextCase {
  const char* name;
  std::u16string input;
  std::u16string expected;
};

class JsonEscapeTest : public testing::TestWithParam<TextCase> {};

TEST_P(JsonEscapeTest, WritesEachUnitAsTheTableSays) {
  EXPECT_EQ(JsonEscape(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonEscapeTest,
    testing::Values(TextCase{"Controls", u"a\tb\nc\rd", u"a\\tb\\nc\\rd"},
                    TextCase{"QuoteAndBackslash", u"say \"hi\" \\o/", u"say \\\"hi\\\" \\\\o/"},
                    TextCase{"FormFeedAsUnicodeEscape", u"x\fy", u"x\\u000cy"},
                    TextCase{"UnitSeparatorLowerHex", u"\x1f", u"\\u001f"},
                    TextCase{"SlashKoreanAndDelUnchanged", u"a/b 안녕 \x7f", u"a/b 안녕 \x7f"},
                    TextCase{"LoneSurrogateUnchanged", std::u16string(1, char16_t(0xD800)),
                             std::u16string(1, char16_t(0xD800))}),
    [](const auto& info) { return std::string(info.param.name); });

struct GetStringCase {
  const char* name;
  std::u16string json;
  std::u16string key;
  std::u16string expected;
};

class JsonGetStringTest : public testing::TestWithParam<GetStringCase> {};

TEST_P(JsonGetStringTest, FindsTheFirstStringValue) {
  EXPECT_EQ(JsonGetString(GetParam().json, GetParam().key), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonGetStringTest,
    testing::Values(
        GetStringCase{"Simple", uR"({"a":"b"})", u"a", u"b"},
        GetStringCase{"BlanksAroundColon", u"{\"a\" \r\n:\t \"b\"}", u"a", u"b"},
        GetStringCase{"NumberSkippedForNestedString", uR"({"code":401,"error":{"code":"AUTH_X"}})", u"code",
                      u"AUTH_X"},
        GetStringCase{"NeedleIncludesQuotes", uR"({"output_text":"x"})", u"text", u""},
        GetStringCase{"Missing", uR"({"a":"b"})", u"z", u""},
        GetStringCase{"NullValue", uR"({"a":null})", u"a", u""},
        GetStringCase{"Escapes", uR"({"a":"q\"s\/b\\n\nr\rt\tb\bf\f"})", u"a", u"q\"s/b\\n\nr\rt\tb\bf\f"},
        GetStringCase{"UnicodeEitherCase", uR"({"a":"\uAC00\u00e9"})", u"a", u"\uAC00\u00e9"},
        GetStringCase{"SurrogatePair", uR"({"a":"\ud83d\ude00"})", u"a", u"\U0001F600"},
        GetStringCase{"ShortUnicodeKeepsU", uR"({"a":"\u12x"})", u"a", u"u12x"},
        GetStringCase{"UnknownEscapeKeepsChar", uR"({"a":"\q"})", u"a", u"q"},
        GetStringCase{"Unterminated", uR"({"a":"abc)", u"a", u"abc"},
        GetStringCase{"TrailingBackslashEnds", u"{\"a\":\"ab\\", u"a", u"ab"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GetBoolCase {
  const char* name;
  std::u16string json;
  bool value;
  bool found;
};

class JsonGetBoolTest : public testing::TestWithParam<GetBoolCase> {};

TEST_P(JsonGetBoolTest, ReadsLiteralsIgnoringCase) {
  bool found = !GetParam().found;
  EXPECT_EQ(JsonGetBool(GetParam().json, u"k", &found), GetParam().value);
  EXPECT_EQ(found, GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonGetBoolTest,
                         testing::Values(GetBoolCase{"True", uR"({"k":true})", true, true},
                                         GetBoolCase{"Capitals", uR"({"k": TRUE})", true, true},
                                         GetBoolCase{"False", uR"({"k":False})", false, true},
                                         GetBoolCase{"NullNotFound", uR"({"k":null})", false, false},
                                         GetBoolCase{"NoDelimiterNeeded", uR"({"k":truely})", true, true},
                                         GetBoolCase{"StringSkippedForLater", uR"({"k":"true","x":{"k":false}})",
                                                     false, true},
                                         GetBoolCase{"Missing", uR"({})", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JsonGetBoolTest, FoundFlagIsOptional) { EXPECT_TRUE(JsonGetBool(uR"({"k":true})", u"k")); }

class ExtractApiErrorTest : public testing::TestWithParam<TextCase> {};

TEST_P(ExtractApiErrorTest, CondensesTheReply) {
  EXPECT_EQ(ExtractApiError(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractApiErrorTest,
    testing::Values(TextCase{"CodeAndMessage", uR"({"code":"E1","message":"Bad thing"})", u"E1: Bad thing"},
                    TextCase{"OnlyMessage", uR"({"message":"Bad thing"})", u"Bad thing"},
                    TextCase{"OnlyCode", uR"({"code":"E1","message":""})", u"E1"},
                    TextCase{"PlainText", u"Service Unavailable", u"Service Unavailable"}),
    [](const auto& info) { return std::string(info.param.name); });

class JsonUnescapeTest : public testing::TestWithParam<TextCase> {};

TEST_P(JsonUnescapeTest, ResolvesItsOwnSequences) {
  EXPECT_EQ(JsonUnescape(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonUnescapeTest,
    testing::Values(TextCase{"LineBreaks", u"a\\nb\\rc\\td", u"a\nb\rc\td"},
                    TextCase{"QuoteBackslash", u"\\\"x\\\\", u"\"x\\"},
                    TextCase{"Unicode", u"\\uAC00", u"\uAC00"},
                    TextCase{"ShortUnicodeKept", u"\\u12 z", u"\\u12 z"},
                    TextCase{"SlashBAndFDropBackslash", u"\\/\\b\\f", u"/bf"},
                    TextCase{"TrailingBackslashStays", u"ab\\", u"ab\\"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
