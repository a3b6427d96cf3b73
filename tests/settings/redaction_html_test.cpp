// HTML-aware redaction: text between tags only, encoded texts, and the restore mirror.
#include <gtest/gtest.h>

#include <random>

#include "common/text.h"
#include "settings/redaction.h"

namespace {

// The restore of the rich pipeline: placeholders back as HTML-encoded text.
std::u16string RestoreHtml(std::u16string html, const RedactionPlaceholders& list) {
  for (const auto& [placeholder, text] : list) {
    if (!placeholder.empty()) ReplaceAllExact(html, placeholder, EncodeHtmlText(text));
  }
  return html;
}

TEST(RedactHtmlTest, ReplacesEncodedTextOutsideTags) {
  struct Case {
    const char* name;
    std::u16string html;
    RedactionPlaceholders list;
    std::u16string expected;
  } cases[] = {
      {"text only, not attributes", u"<span title=\"Kim\">Kim</span> and <b>Kim</b>",
       {{u"{{REDACTED_1}}", u"Kim"}}, u"<span title=\"Kim\">{{REDACTED_1}}</span> and <b>{{REDACTED_1}}</b>"},
      {"encoded special characters", u"<i>R&amp;D &lt;core&gt;</i>", {{u"{{REDACTED_1}}", u"R&D <core>"}},
       u"<i>{{REDACTED_1}}</i>"},
      {"no cut into a reference", u"a&amp;b amp", {{u"{{REDACTED_1}}", u"amp"}}, u"a&amp;b {{REDACTED_1}}"},
      {"no cut into an earlier placeholder", u"Lee RED", {{u"{{REDACTED_1}}", u"Lee"}, {u"{{REDACTED_2}}", u"RED"}},
       u"{{REDACTED_1}} {{REDACTED_2}}"},
      {"list order", u"Acme Corp", {{u"{{REDACTED_1}}", u"Acme"}, {u"{{REDACTED_2}}", u"Acme Corp"}},
       u"{{REDACTED_1}} Corp"},
      {"unclosed tag", u"Kim <span Kim", {{u"{{REDACTED_1}}", u"Kim"}}, u"{{REDACTED_1}} <span Kim"},
      {"empty entries skipped", u"x", {{u"", u"x"}, {u"{{REDACTED_1}}", u""}}, u"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string redacted = RedactHtml(c.html, c.list);
    EXPECT_EQ(Utf16ToUtf8(redacted), Utf16ToUtf8(c.expected));
    EXPECT_EQ(Utf16ToUtf8(RestoreHtml(redacted, c.list)), Utf16ToUtf8(c.html));
  }
}

// Text whose formatting changes inside it is still hidden: the placeholder stands
// where it began, the rest of it is cut out and the tags stay. (Restoring then
// gives the text back, though no longer across the tags.)
TEST(RedactHtmlTest, HidesTextThatRunsAcrossTags) {
  struct Case {
    const char* name;
    std::u16string html;
    RedactionPlaceholders list;
    std::u16string expected;
  } cases[] = {
      {"one tag", u"Ki<b>m</b> said", {{u"{{REDACTED_1}}", u"Kim"}}, u"{{REDACTED_1}}<b></b> said"},
      {"a phrase over three runs", u"Go <i>Project</i> <b>Falcon</b>!", {{u"{{REDACTED_1}}", u"Project Falcon"}},
       u"Go <i>{{REDACTED_1}}</i><b></b>!"},
      {"every occurrence", u"K<b>im</b> and K<u>im</u>", {{u"{{REDACTED_1}}", u"Kim"}},
       u"{{REDACTED_1}}<b></b> and {{REDACTED_1}}<u></u>"},
      {"encoded text", u"R&amp;<b>D</b>", {{u"{{REDACTED_1}}", u"R&D"}}, u"{{REDACTED_1}}<b></b>"},
      {"not into a reference", u"a&am<b>p;b</b>", {{u"{{REDACTED_1}}", u"amp;b"}}, u"a&am<b>p;b</b>"},
      {"not through a placed placeholder", u"Lee <b>Kim</b>",
       {{u"{{REDACTED_1}}", u"Kim"}, {u"{{REDACTED_2}}", u"Lee Kim"}}, u"Lee <b>{{REDACTED_1}}</b>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string redacted = RedactHtml(c.html, c.list);
    EXPECT_EQ(Utf16ToUtf8(redacted), Utf16ToUtf8(c.expected));
  }
}

TEST(RedactHtmlTest, MirrorsThePlainRedactionOnGeneratedLines) {
  std::mt19937 rng(42);
  const std::u16string alphabet = u"ab&<> .@x\uD55C";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  auto random = [&](size_t max) {
    std::u16string s;
    for (size_t n = rng() % (max + 1); n > 0; --n) s += alphabet[pick(rng)];
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    RedactionRules rules{round % 3 == 0, {}};
    for (int i = rng() % 4; i > 0; --i) rules.rules.push_back({random(3), i % 2 ? u"term" : u""});
    const std::u16string plain = random(30);
    const RedactionResult r = RedactText(plain, u"", rules);
    const std::u16string html = u"<span style=\"color:#a&b\">" + EncodeHtmlText(plain) + u"</span>";
    ASSERT_EQ(r.replacedTexts.size(), r.placeholders.size());
    const std::u16string redacted = RedactHtml(html, r.replacedTexts);
    ASSERT_EQ(RestoreHtml(redacted, r.replacedTexts), html) << round;
    const std::u16string plainAgain = RestorePlaceholders(r.text, r.replacedTexts);
    ASSERT_EQ(plainAgain, plain) << round;
    ASSERT_TRUE(redacted.starts_with(u"<span style=\"color:#a&b\">")) << round;
  }
}

}  // namespace
