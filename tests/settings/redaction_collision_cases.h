// Placeholder numbers that the texts of a call already hold are skipped, so restoring
// replaces only what redaction put in. Shared by the native and the Windows programs.
#pragma once

#include <gtest/gtest.h>

#include <random>

#include "common/text.h"
#include "settings/redaction.h"

namespace redaction_collision_cases {

struct CollisionCase {
  const char* name;
  std::u16string batch, companion;
  RedactionRules rules;
  std::u16string text, companionText;
  RedactionPlaceholders placeholders;
};

TEST(RedactionCollisionTest, NumbersInUseAreSkipped) {
  const CollisionCase cases[] = {
      {"literal rule placeholder", u"Line-1: see {{REDACTED_1}} and Acme", u"", {false, {{u"Acme", u""}}},
       u"Line-1: see {{REDACTED_1}} and {{REDACTED_2}}\r\n", u"", {{u"{{REDACTED_2}}", u"Acme"}}},
      {"literal e-mail placeholder", u"Line-1: {{REDACTED_EMAIL_1}} a@b.io", u"", {true, {}},
       u"Line-1: {{REDACTED_EMAIL_1}} {{REDACTED_EMAIL_2}}\r\n", u"",
       {{u"{{REDACTED_EMAIL_2}}", u"a@b.io"}}},
      {"literal in the companion only", u"Line-1: Kim", u"keep {{REDACTED_1}} as is", {false, {{u"Kim", u"K"}}},
       u"Line-1: {{REDACTED_2}}\r\n", u"keep {{REDACTED_1}} as is", {{u"{{REDACTED_2}}", u"K"}}},
      {"several numbers taken", u"Line-1: {{REDACTED_1}} x\r\nLine-2: {{REDACTED_3}} y", u"",
       {false, {{u"x", u""}, {u"y", u""}}}, u"Line-1: {{REDACTED_1}} {{REDACTED_2}}\r\nLine-2: {{REDACTED_3}} {{REDACTED_4}}\r\n",
       u"", {{u"{{REDACTED_2}}", u"x"}, {u"{{REDACTED_4}}", u"y"}}},
      {"longer number is no collision", u"Line-1: {{REDACTED_10}} x", u"", {false, {{u"x", u""}}},
       u"Line-1: {{REDACTED_10}} {{REDACTED_1}}\r\n", u"", {{u"{{REDACTED_1}}", u"x"}}},
  };
  for (const CollisionCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RedactionResult r = RedactLines(c.batch, c.companion, c.rules);
    EXPECT_EQ(Utf16ToUtf8(r.text), Utf16ToUtf8(c.text));
    EXPECT_EQ(Utf16ToUtf8(r.companionText), Utf16ToUtf8(c.companionText));
    EXPECT_EQ(r.placeholders, c.placeholders);
  }
}

TEST(RedactionCollisionTest, RestoreLeavesLiteralPlaceholdersAlone) {
  const RedactionRules rules{true, {{u"Acme", u"ACME-EN"}}};
  const std::u16string text = u"{{REDACTED_1}} {{REDACTED_EMAIL_1}} Acme bob@x.org";
  const RedactionResult r = RedactText(text, u"", rules);
  EXPECT_EQ(RestorePlaceholders(r.text, r.placeholders), u"{{REDACTED_1}} {{REDACTED_EMAIL_1}} ACME-EN bob@x.org");
}

// Texts and rules built from placeholder fragments, so literal placeholders, partial
// ones and rules that cut into them all occur; restoring must give the text back.
std::u16string RandomPieces(std::mt19937& rng, size_t maxPieces) {
  static const char16_t* const pieces[] = {u"{{", u"}}", u"REDACTED_", u"EMAIL_", u"1", u"2", u"3",
                                          u"a", u" ", u"x@y.io", u"{{REDACTED_1}}", u"{{REDACTED_EMAIL_1}}"};
  std::uniform_int_distribution<size_t> count(0, maxPieces), pick(0, std::size(pieces) - 1);
  std::u16string out;
  for (size_t n = count(rng); n > 0; --n) out += pieces[pick(rng)];
  return out;
}

TEST(RedactionCollisionTest, RestoreGivesTheOriginalBackWithPlaceholderShapedText) {
  std::mt19937 rng(20261213);
  for (int round = 0; round < 3000; ++round) {
    RedactionRules rules;
    rules.autoRedactEmail = round % 2 == 0;
    for (int i = rng() % 4; i > 0; --i) rules.rules.push_back({RandomPieces(rng, 2), u""});
    const std::u16string text = RandomPieces(rng, 12), companion = RandomPieces(rng, 4);
    const RedactionResult r = RedactText(text, companion, rules);
    ASSERT_EQ(Utf16ToUtf8(RestorePlaceholders(r.text, r.placeholders)), Utf16ToUtf8(text)) << round;
    ASSERT_EQ(Utf16ToUtf8(RestorePlaceholders(r.companionText, r.placeholders)), Utf16ToUtf8(companion)) << round;
  }
}

}  // namespace redaction_collision_cases
