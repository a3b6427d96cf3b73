// The payload and .env forms of the redaction rules: messages, round trips, hostile input.
#include <gtest/gtest.h>

#include <random>

#include "common/text.h"
#include "settings/redaction_rules.h"

namespace {

bool SameRules(const RedactionRules& a, const RedactionRules& b) {
  if (a.autoRedactEmail != b.autoRedactEmail || a.rules.size() != b.rules.size()) return false;
  for (size_t i = 0; i < a.rules.size(); ++i) {
    if (a.rules[i].matchText != b.rules[i].matchText || a.rules[i].translatedTerm != b.rules[i].translatedTerm)
      return false;
  }
  return true;
}

TEST(RuleFieldTest, EscapesAndUnescapes) {
  EXPECT_EQ(EscapeRuleField(u"a=b\\c\nd\re"), u"a\\=b\\\\c\\nd\\re");
  const std::pair<std::u16string, std::u16string> unescape[] = {
      {u"a\\=b", u"a=b"}, {u"\\n\\r", u"\n\r"}, {u"\\q", u"q"}, {u"end\\", u"end\\"}, {u"\\\\n", u"\\n"}};
  for (const auto& [in, out] : unescape) EXPECT_EQ(UnescapeRuleField(in), out) << Utf16ToUtf8(in);
}

TEST(RuleFieldTest, BooleanWords) {
  const std::pair<const char16_t*, int> cases[] = {{u" TRUE ", 1}, {u"yes", 1}, {u"On", 1},  {u"1", 1},
                                                   {u"false", 0},  {u"NO", 0},  {u" off", 0}, {u"0", 0},
                                                   {u"2", -1},     {u"", -1},   {u"truee", -1}};
  for (const auto& [text, expected] : cases) {
    bool value = expected != 1;
    EXPECT_EQ(ParseRuleBool(text, value), expected >= 0) << Utf16ToUtf8(text);
    if (expected >= 0) {
      EXPECT_EQ(value, expected == 1) << Utf16ToUtf8(text);
    }
  }
}

TEST(RulesPayloadTest, SerializesInTheStoredForm) {
  const RedactionRules rules{true, {{u"a=b\nc", u"x"}, {u"", u"dropped"}, {u"k\\", u""}}};
  EXPECT_EQ(SerializeRulesPayload(rules),
            u"version=1\r\nautoRedactEmail=true\r\nrule=a\\=b\\nc=x\r\nrule=k\\\\=\r\n");
  EXPECT_EQ(ExportRulesEnv(rules), u"AUTO_REDACT_EMAIL=true\r\na\\=b\\nc=x\r\nk\\\\=\r\n");
}

struct ParseCase {
  const char* name;
  std::u16string text;
  std::u16string error;  // empty: success
};

TEST(RulesPayloadTest, ParseCases) {
  const ParseCase cases[] = {
      {"version 2", u"version=2\r\n", u"Unsupported redaction payload version: 2."},
      {"version garbage", u"version=x\r\n", u"Unsupported redaction payload version: 0."},
      {"version leading blanks", u"version=  1abc\r\n", u""},
      {"no version", u"autoRedactEmail=true\r\n", u"Redaction payload version metadata is missing."},
      {"empty payload", u"", u"Redaction payload version metadata is missing."},
      {"line without equals", u"version=1\r\n\r\n# c\r\njunk\r\n", u"Invalid redaction payload line 4."},
      {"bad switch", u"version=1\nautoRedactEmail=maybe", u"Invalid autoRedactEmail value at line 2."},
      {"rule without second equals", u"version=1\r\nrule=a\\=b", u"Invalid redaction rule payload at line 2."},
      {"empty rule", u"version=1\rrule=", u"Invalid redaction rule payload at line 2."},
      {"unknown keys and comments", u"; c\r\n VERSION =1\r\nfuture=x\r\nRule=a=", u""},
      {"huge version", u"version=99999999999999999999", u"Unsupported redaction payload version: 2147483647."},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    RedactionRules rules{true, {{u"keep", u""}}};
    std::u16string error;
    EXPECT_EQ(ParseRulesPayload(c.text, rules, error), c.error.empty());
    EXPECT_EQ(Utf16ToUtf8(error), Utf16ToUtf8(c.error));
    if (!c.error.empty()) {
      EXPECT_EQ(rules.rules.size(), 1u) << "unchanged on failure";
    }
  }
  RedactionRules rules;
  std::u16string error;
  ASSERT_TRUE(ParseRulesPayload(u"version=1\r\nautoRedactEmail= on \r\nrule= a \\= b = c \\n\r\nrule==x\r\n", rules, error));
  EXPECT_TRUE(SameRules(rules, RedactionRules{true, {{u" a = b ", u" c \n"}}}));
}

TEST(RulesEnvTest, ImportCases) {
  const ParseCase cases[] = {
      {"missing equals", u"AUTO_REDACT_EMAIL=true\r\n\r\nword", u"Import parse error at line 3: missing '='."},
      {"escaped equals only", u"a\\=b", u"Import parse error at line 1: missing '='."},
      {"bad switch", u"auto_redact_email = maybe", u"Import parse error at line 1: invalid AUTO_REDACT_EMAIL value."},
      {"starts with equals", u"# x\n; y\n=term", u"Import parse error at line 3: empty match text."},
      {"version ignored", u"LMHWP_REDACT_VERSION=7\r\n", u""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    RedactionRules rules{true, {{u"keep", u""}}};
    std::u16string error = u"old";
    EXPECT_EQ(ImportRulesEnv(c.text, rules, error), c.error.empty());
    if (c.error.empty()) {
      EXPECT_EQ(error, u"");
      EXPECT_TRUE(SameRules(rules, RedactionRules{}));
    } else {
      EXPECT_EQ(Utf16ToUtf8(error), Utf16ToUtf8(c.error));
      EXPECT_EQ(rules.rules.size(), 1u) << "unchanged on failure";
    }
  }
  RedactionRules rules;
  std::u16string error;
  ASSERT_TRUE(ImportRulesEnv(u"word = other\r\nx\\=y=z\\nw", rules, error));
  EXPECT_TRUE(SameRules(rules, RedactionRules{false, {{u"word ", u" other"}, {u"x=y", u"z\nw"}}}));
}

std::u16string RandomField(std::mt19937& rng) {
  static const std::u16string pieces[] = {u"=", u"\\", u"\r", u"\n", u"\r\n", u" ", u"\t", u"\uD55C\uAE00",
                                          u"\U0001F600", u"#", u";", u"a", u"Z", u"\\n", u"AUTO_REDACT_EMAIL",
                                          u"LMHWP_REDACT_VERSION", u"rule", u"version"};
  std::u16string out;
  for (int n = rng() % 6; n > 0; --n) out += pieces[rng() % std::size(pieces)];
  return out;
}

TEST(RulesTextTest, GeneratedRuleSetsSurviveBothForms) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    RedactionRules rules{round % 2 == 1, {}};
    for (int i = rng() % 6; i > 0; --i) {
      std::u16string match = RandomField(rng);
      if (match.empty()) match = u" ";
      rules.rules.push_back({match, RandomField(rng)});
    }
    RedactionRules fromPayload, fromEnv;
    std::u16string error;
    ASSERT_TRUE(ParseRulesPayload(SerializeRulesPayload(rules), fromPayload, error)) << Utf16ToUtf8(error);
    ASSERT_TRUE(SameRules(fromPayload, rules)) << Utf16ToUtf8(SerializeRulesPayload(rules));
    ASSERT_TRUE(ImportRulesEnv(ExportRulesEnv(rules), fromEnv, error)) << Utf16ToUtf8(error);
    ASSERT_TRUE(SameRules(fromEnv, rules)) << Utf16ToUtf8(ExportRulesEnv(rules));
  }
}

TEST(RulesTextTest, HostileInputsGiveAResultOrAClearError) {
  RedactionRules many;
  for (int i = 0; i < 100000; ++i) many.rules.push_back({Format16(u"term%d", i), u"t"});
  RedactionRules parsed;
  std::u16string error;
  ASSERT_TRUE(ParseRulesPayload(SerializeRulesPayload(many), parsed, error));
  EXPECT_EQ(parsed.rules.size(), 100000u);
  ASSERT_TRUE(ImportRulesEnv(ExportRulesEnv(many), parsed, error));
  EXPECT_EQ(parsed.rules.size(), 100000u);

  const std::u16string longField(1 << 22, u'\\');
  ASSERT_TRUE(ParseRulesPayload(u"version=1\r\nrule=x" + longField + u"=y", parsed, error));
  EXPECT_EQ(parsed.rules[0].matchText.size(), longField.size() / 2 + 1);
  EXPECT_FALSE(ImportRulesEnv(std::u16string(1 << 22, u'x'), parsed, error));
  EXPECT_EQ(error, u"Import parse error at line 1: missing '='.");

  const std::u16string lone = {char16_t(0xD800), u'\0', char16_t(0xDFFF)};
  ASSERT_TRUE(ParseRulesPayload(u"version=1\nrule=" + lone + u"=" + std::u16string(1, u'\0') + u"\n", parsed, error));
  ASSERT_EQ(parsed.rules.size(), 1u);
  EXPECT_EQ(parsed.rules[0].matchText, lone);
  EXPECT_EQ(parsed.rules[0].translatedTerm, std::u16string(1, u'\0'));
  ASSERT_TRUE(ImportRulesEnv(std::u16string(1, u'\0') + u"=" + lone, parsed, error));
  EXPECT_EQ(parsed.rules[0].matchText, std::u16string(1, u'\0'));
  EXPECT_EQ(parsed.rules[0].translatedTerm, lone);
  EXPECT_FALSE(ParseRulesPayload(std::u16string(u"\0\0\0", 3), parsed, error));
  EXPECT_EQ(error, u"Invalid redaction payload line 1.");
}

}  // namespace
