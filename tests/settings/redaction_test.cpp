// The redaction engine: rule order and numbering, batch lines, e-mail detection, restore.
#include <gtest/gtest.h>

#include <random>

#include "common/text.h"
#include "redaction_collision_cases.h"
#include "settings/redaction.h"

namespace {

RedactionRules Rules(std::initializer_list<RedactionRule> rules, bool email = false) {
  return RedactionRules{email, rules};
}

TEST(ReplaceAllExactTest, ReplacesLeftToRightWithoutRescanning) {
  struct Case {
    std::u16string text, search, replacement, expected;
    int count;
  } cases[] = {
      {u"a-b-c", u"-", u"+", u"a+b+c", 2},
      {u"aaaa", u"aa", u"a", u"aa", 2},
      {u"abab", u"ab", u"abab", u"abababab", 2},
      {u"x", u"", u"y", u"x", 0},
      {u"", u"a", u"b", u"", 0},
      {u"Case", u"case", u"x", u"Case", 0},
      {u"\U0001F600\U0001F600", u"\U0001F600", u"e", u"ee", 2},
  };
  for (Case& c : cases) {
    EXPECT_EQ(ReplaceAllExact(c.text, c.search, c.replacement), c.count);
    EXPECT_EQ(c.text, c.expected);
  }
}

struct LinesCase {
  const char* name;
  std::u16string batch, companion;
  RedactionRules rules;
  std::u16string text, companionText;
  RedactionPlaceholders placeholders;
};

TEST(RedactLinesTest, EdgeCases) {
  const LinesCase cases[] = {
      {"word before phrase", u"Line-1: Acme Corp rocks\r\n", u"",
       Rules({{u"Acme", u""}, {u"Acme Corp", u""}}), u"Line-1: {{REDACTED_1}} Corp rocks\r\n\r\n", u"",
       {{u"{{REDACTED_1}}", u"Acme"}}},
      {"exact case only", u"Line-1: acme\r\n", u"", Rules({{u"Acme", u""}}), u"Line-1: acme\r\n\r\n", u"", {}},
      {"companion-only rule numbered last", u"Line-1: alpha beta", u"beta gamma",
       Rules({{u"gamma", u"G"}, {u"alpha", u""}, {u"beta", u""}}),
       u"Line-1: {{REDACTED_1}} {{REDACTED_2}}\r\n", u"{{REDACTED_2}} {{REDACTED_3}}",
       {{u"{{REDACTED_1}}", u"alpha"}, {u"{{REDACTED_2}}", u"beta"}, {u"{{REDACTED_3}}", u"G"}}},
      {"same address, two spellings", u"Line-1: Mail Bob@Example.COM\r\nLine-2: x\r\nLine-3: bob@example.com.",
       u"", Rules({}, true),
       u"Line-1: Mail {{REDACTED_EMAIL_1}}\r\nLine-2: x\r\nLine-3: {{REDACTED_EMAIL_1}}.\r\n", u"",
       {{u"{{REDACTED_EMAIL_1}}", u"Bob@Example.COM"}}},
      {"unprefixed and zero lines pass through", u"Line-1: s\rmore s\nLine-0: s\nline-02: s\nLine-x: s\nLine-3:s",
       u"", Rules({{u"s", u""}}),
       u"Line-1: {{REDACTED_1}}\r\nmore s\r\nLine-0: s\r\nline-02: {{REDACTED_1}}\r\nLine-x: s\r\nLine-3:s\r\n",
       u"", {{u"{{REDACTED_1}}", u"s"}}},
      {"nothing to do keeps line breaks", u"Line-1: a\nLine-2: b", u"c", Rules({{u"", u"x"}}),
       u"Line-1: a\nLine-2: b", u"c", {}},
      {"rules never cut placeholders", u"Line-1: RED ACTED_1 x}}", u"",
       Rules({{u"x", u""}, {u"RED", u""}, {u"ACTED_1", u""}, {u"}}", u""}, {u"_", u""}}),
       u"Line-1: {{REDACTED_2}} {{REDACTED_3}} {{REDACTED_1}}{{REDACTED_4}}\r\n", u"",
       {{u"{{REDACTED_1}}", u"x"}, {u"{{REDACTED_2}}", u"RED"}, {u"{{REDACTED_3}}", u"ACTED_1"},
        {u"{{REDACTED_4}}", u"}}"}}},
      {"rules before e-mails", u"Line-1: ann@corp.io ann", u"to ann@corp.io", Rules({{u"ann", u"Anna"}}, true),
       u"Line-1: {{REDACTED_1}}@corp.io {{REDACTED_1}}\r\n", u"to {{REDACTED_1}}@corp.io",
       {{u"{{REDACTED_1}}", u"Anna"}}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RedactionResult r = RedactLines(c.batch, c.companion, c.rules);
    EXPECT_EQ(Utf16ToUtf8(r.text), Utf16ToUtf8(c.text));
    EXPECT_EQ(Utf16ToUtf8(r.companionText), Utf16ToUtf8(c.companionText));
    EXPECT_EQ(r.placeholders, c.placeholders);
    EXPECT_EQ(r.anyRedacted, !c.placeholders.empty());
  }
}

TEST(RedactLinesTest, FillsTheLineMapAndRestoresTranslatedTerms) {
  std::map<int, std::u16string> map{{99, u"stale"}};
  const RedactionRules rules = Rules({{u"Seoul", u"SEOUL-EN"}, {u"Kim", u""}}, true);
  const RedactionResult r = RedactLines(u"Line-7: Kim in Seoul\r\nLine-12: kim@x.org", u"", rules, &map);
  const std::map<int, std::u16string> expected{{7, u"{{REDACTED_2}} in {{REDACTED_1}}"},
                                               {12, u"{{REDACTED_EMAIL_1}}"}};
  EXPECT_EQ(map, expected);
  EXPECT_EQ(RestorePlaceholders(map[7], r.placeholders), u"Kim in SEOUL-EN");
  EXPECT_EQ(RestorePlaceholders(map[12], r.placeholders), u"kim@x.org");
}

TEST(RedactTextTest, RedactsOneTextWithItsCompanion) {
  const RedactionResult r = RedactText(u"Call Lee", u"Keep Lee and Park", Rules({{u"Park", u""}, {u"Lee", u""}}));
  EXPECT_EQ(r.text, u"Call {{REDACTED_1}}");
  EXPECT_EQ(r.companionText, u"Keep {{REDACTED_1}} and {{REDACTED_2}}");
  const RedactionPlaceholders expected{{u"{{REDACTED_1}}", u"Lee"}, {u"{{REDACTED_2}}", u"Park"}};
  EXPECT_EQ(r.placeholders, expected);
  EXPECT_EQ(RestorePlaceholders(u"{{REDACTED_10}} {{REDACTED_1}}", r.placeholders), u"{{REDACTED_10}} Lee");
}

// Texts and rules from a small alphabet without braces, so no placeholder-shaped text.
std::u16string RandomText(std::mt19937& rng, size_t maxLength) {
  static const std::u16string alphabet = u"abAB1 .@-_%+x\r\n\uD55C\U0001F600";
  std::uniform_int_distribution<size_t> len(0, maxLength), pick(0, alphabet.size() - 1);
  std::u16string out;
  for (size_t n = len(rng); n > 0; --n) out += alphabet[pick(rng)];
  return out;
}

TEST(RedactTextTest, RestoreGivesTheOriginalBackForGeneratedInputs) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 3000; ++round) {
    RedactionRules rules;
    rules.autoRedactEmail = round % 2 == 0;
    for (int i = rng() % 5; i > 0; --i) rules.rules.push_back({RandomText(rng, 3), u""});
    const std::u16string text = RandomText(rng, 40), companion = RandomText(rng, 10);
    const RedactionResult r = RedactText(text, companion, rules);
    ASSERT_EQ(RestorePlaceholders(r.text, r.placeholders), text) << round;
    ASSERT_EQ(RestorePlaceholders(r.companionText, r.placeholders), companion) << round;
  }
}

TEST(RedactTextTest, LongRunsOfAddressCharactersAreSafe) {
  const std::u16string run(2'000'000, u'a');
  RedactionRules rules{true, {}};
  EXPECT_EQ(RedactText(run, u"", rules).text, run);
  const RedactionResult r = RedactText(run + u"@" + run + u".com", u"", rules);
  EXPECT_EQ(r.text, u"{{REDACTED_EMAIL_1}}");
  EXPECT_EQ(r.placeholders.size(), 1u);
}

}  // namespace
