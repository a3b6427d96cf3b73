// Redaction through both passes: with rules and e-mail detection on, no rule text
// and no address reaches the service in any pass-1 or pass-2 request (read from
// the reference service's request log), and the run's placeholders give every one
// back, in the locked translations, the stitched boundary texts and the HTML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_run_fixture.h"
#include "settings/redaction.h"

namespace pass_run_test {
namespace {

const std::vector<std::u16string> kSecrets{u"Project Falcon", u"R&D <Lab>", u"Kim", u"kim@corp.example"};

RedactionRules Rules() {
  RedactionRules rules;
  rules.autoRedactEmail = true;
  rules.rules = {{u"Project Falcon", u""}, {u"R&D <Lab>", u"Research Lab"}, {u"Kim", u"Gim"}};
  return rules;
}

// Bold first words; secrets in the unit texts, the boundary texts, across a line
// break inside a unit and across the end of a bold run.
std::vector<RichUnit> Units() {
  std::vector<RichUnit> units;
  units.push_back(BoldFirstWordUnit(4, u"Starts the Project Falcon kickoff with kim@corp.example today"));
  units.push_back(BoldFirstWordUnit(5, u"Project Falcon: ask R&D <Lab>"));  // bold runs into a secret
  units.push_back(PlainUnit(6, u"First part\nthen Kim writes to kim@CORP.example"));
  units.push_back(BoldFirstWordUnit(7, u"Contact KIM@CORP.EXAMPLE now"));
  return units;
}

// The text with every tag taken out, as a reader of the HTML would see it.
std::u16string WithoutTags(std::u16string_view html) {
  std::u16string out;
  bool inTag = false;
  for (char16_t c : html) {
    if (c == u'<') inTag = true;
    if (!inTag) out += c;
    if (c == u'>') inTag = false;
  }
  return out;
}

bool HoldsSecret(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  for (const std::u16string& secret : kSecrets) {
    std::u16string s = secret;
    for (char16_t& c : s) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    // Also as HTML writes it.
    if (lower.find(s) != std::u16string::npos || lower.find(EncodeHtmlText(s)) != std::u16string::npos) return true;
  }
  return false;
}

// Placeholders restored as text (plain) or HTML-encoded (inside HTML).
RedactionPlaceholders Encoded(const RedactionPlaceholders& placeholders) {
  RedactionPlaceholders out = placeholders;
  for (auto& [placeholder, text] : out) text = EncodeHtmlText(text);
  return out;
}

TEST_F(PassRunTest, NoSecretReachesTheServiceAndEveryOneComesBack) {
  RichRun& run = NewRun(kLm2, Units());
  run.rules = Rules();
  run.selectionMode = true;
  run.boundaryTrim = {true, true, 4, 7, u"Kim said:", u"(Project Falcon)"};
  ASSERT_TRUE(RunPass1(run).Ok());
  ASSERT_TRUE(RunPass2(run).Ok());

  // What the service saw.
  const std::vector<std::u16string> pass1 = RequestFields(kPass1Path, u"lineBlock");
  const std::vector<std::u16string> locked = RequestFields(kPass2Path, u"lockedTranslatedText");
  const std::vector<std::u16string> html = RequestFields(kPass2Path, u"sourceReferenceHtml");
  ASSERT_EQ(pass1.size(), 1u);
  ASSERT_EQ(html.size(), 3u);
  for (const auto* bodies : {&pass1, &locked, &html})
    for (const std::u16string& body : *bodies) EXPECT_FALSE(HoldsSecret(body)) << Utf16ToUtf8(body);
  for (const std::u16string& body : html) EXPECT_FALSE(HoldsSecret(WithoutTags(body))) << Utf16ToUtf8(body);
  for (int i = 0; i < lumora_test::RequestCount(kPass1Path); ++i)
    EXPECT_FALSE(HoldsSecret(lumora_test::LoggedRequest(kPass1Path, i)));
  for (int i = 0; i < lumora_test::RequestCount(kPass2Path); ++i)
    EXPECT_FALSE(HoldsSecret(lumora_test::LoggedRequest(kPass2Path, i)));
  EXPECT_NE(pass1[0].find(u"then {{REDACTED_3}} writes to {{REDACTED_EMAIL_1}}"), std::u16string::npos)
      << "the text after a line break is redacted too: " << Utf16ToUtf8(pass1[0]);

  // One numbering for the run: three rules, one address in three spellings.
  ASSERT_TRUE(run.redactionActive);
  EXPECT_EQ(run.placeholders, (RedactionPlaceholders{{u"{{REDACTED_1}}", u"Project Falcon"},
                                                      {u"{{REDACTED_2}}", u"Research Lab"},
                                                      {u"{{REDACTED_3}}", u"Gim"},
                                                      {u"{{REDACTED_EMAIL_1}}", u"kim@corp.example"}}));
  EXPECT_EQ(RunNumber(u"Pass1RedactionActive"), 1u);
  EXPECT_EQ(RunNumber(u"Pass1RedactionPlaceholderCount"), 4u);
  EXPECT_EQ(RunNumber(u"Pass2SourceHtmlRedactedUnitCount"), 3u);
  EXPECT_EQ(RunText(u"Pass1RedactedBoundaryFirstPrefix"), u"{{REDACTED_3}} said:");
  EXPECT_EQ(RunText(u"Pass1RedactedBoundaryLastSuffix"), u"({{REDACTED_1}})");
  for (int line : {4, 5, 6, 7}) {
    EXPECT_EQ(UnitNumber(line, u"Pass1InputRedacted"), 1u) << line;
    EXPECT_EQ(UnitNumber(line, u"Pass2SourceReferenceHtmlRedacted"), line == 6 ? std::nullopt : std::optional(1u));
  }

  // Everything comes back: the stitched boundary texts as they were, the
  // translated terms, the address as first written.
  const std::u16string first = RestorePlaceholders(run.units[0].lockedTranslation, run.placeholders);
  EXPECT_EQ(first, u"Gim said: " + Translated(u"Starts the ") + u"Project Falcon" + Translated(u" kickoff with ") +
                       u"kim@corp.example" + Translated(u" today"));
  EXPECT_EQ(UnitText(4, u"Pass1LockedTranslatedTextStitched.Preview"), run.units[0].lockedTranslation);
  const std::u16string last = RestorePlaceholders(run.units[3].lockedTranslation, run.placeholders);
  EXPECT_EQ(last, Translated(u"Contact ") + u"kim@corp.example" + Translated(u" now") + u" (Project Falcon)");
  EXPECT_EQ(RestorePlaceholders(run.units[2].lockedTranslation, run.placeholders),
            Translated(u"First part") + u" " + Translated(u"then ") + u"Gim" + Translated(u" writes to ") +
                u"kim@corp.example")
      << "the line block joins a line break's two sides with a space";
  const std::u16string second = RestorePlaceholders(run.units[1].pass3SourceText, Encoded(run.placeholders));
  ASSERT_TRUE(run.units[1].pass2Accepted) << Utf16ToUtf8(run.units[1].pass2RejectReason);
  EXPECT_EQ(ParseFormattedHtml(second).plainText,
            u"Project Falcon" + Translated(u": ask ") + u"Research Lab");
  for (const RichUnit& u : run.units) {
    EXPECT_EQ(RestorePlaceholders(u.pass3SourceText, run.placeholders).find(u"{{REDACTED"), std::u16string::npos);
  }
}

// Without a rule in effect nothing is redacted or recorded as redacted.
TEST_F(PassRunTest, WithoutRulesTheInputsGoAsTheyAre) {
  RichRun& run = NewRun(kLm2, Units());
  run.rules.rules = {{u"", u"ignored"}};
  const std::vector<RichUnit> before = run.units;
  ASSERT_TRUE(RunPass1(run).Ok());
  EXPECT_FALSE(run.redactionActive);
  EXPECT_TRUE(run.placeholders.empty());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(run.units[i].pass1InputText, before[i].pass1InputText);
    EXPECT_EQ(run.units[i].sourceReferenceHtml, before[i].sourceReferenceHtml);
  }
  EXPECT_EQ(RunNumber(u"Pass1RedactionActive"), std::nullopt);
}

}  // namespace
}  // namespace pass_run_test
