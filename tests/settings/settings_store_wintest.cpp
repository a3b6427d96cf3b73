// The settings record and the stored rules in the real registry with real DPAPI (Wine).
#include <gtest/gtest.h>

#include "common/text.h"
#include "platform/registry.h"
#include "settings/protect.h"
#include "settings/redaction_rules.h"
#include "settings/secret_params.h"
#include "settings/settings.h"
#include "settings/text_util.h"

namespace {

class WinSettingsTest : public testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  void Clean() {
    Registry().DeleteTree(kRedactKey);
    for (const std::u16string& name : Registry().ValueNames(kSettingsKey)) Registry().DeleteValue(kSettingsKey, name);
  }
  std::optional<RegValue> Get(std::u16string_view name) { return Registry().GetValue(kSettingsKey, name); }
  void Set(std::u16string_view name, const RegValue& v) { ASSERT_TRUE(Registry().SetValue(kSettingsKey, name, v)); }
};

TEST_F(WinSettingsTest, LegacyPlainPasswordIsMigratedAtFirstLoad) {
  Set(kAccountPasswordName, RegSz(u"old \uD55C secret"));
  EXPECT_EQ(LoadSettings().accountPassword, u"old \uD55C secret");
  EXPECT_FALSE(Get(kAccountPasswordName));
  ASSERT_TRUE(Get(kAccountPasswordEncName));
  EXPECT_EQ(Get(kAccountPasswordEncName)->type, RegType::Binary);
  EXPECT_EQ(LoadSettings().accountPassword, u"old \uD55C secret");
}

TEST_F(WinSettingsTest, BlobWithOtherEntropyGivesWayToThePlainValue) {
  std::vector<uint8_t> foreign;
  uint32_t code = 0;
  ASSERT_TRUE(Protector().Protect(AsciiBytes("foreign"), kAccountSecretDescription, AsciiBytes("Another.Entropy"),
                                  kProtectUiForbidden, foreign, code));
  Set(kAccessTokenEncName, RegBinary(foreign));
  EXPECT_EQ(LoadSettings().accessToken, u"");
  EXPECT_EQ(Get(kAccessTokenEncName), RegBinary(foreign));
  Set(kAccessTokenName, RegSz(u"plain-token"));
  EXPECT_EQ(LoadSettings().accessToken, u"plain-token");
  EXPECT_FALSE(Get(kAccessTokenName));
  EXPECT_NE(Get(kAccessTokenEncName), RegBinary(foreign));
}

TEST_F(WinSettingsTest, StoredFormsAreNormalised) {
  struct Case {
    const char16_t* name;
    RegValue stored;
    RegValue rewritten;
  } cases[] = {
      {kBatchSizeName, RegSz(u" 40 "), RegDword(40)},
      {kBatchSizeName, RegDword(5000), RegDword(25)},
      {kBatchSizeName, RegValue{RegType::Sz, Utf16LeBytes(u"40")}, RegDword(25)},
      {kModelName, RegSz(u"GPT-5.2-Mini-x"), RegSz(u"gpt-5.2")},
      {kModelName, RegSz(u"gpt-5.2-pro"), RegSz(u"gpt-5.2-pro")},
      {kTargetLanguageName, RegValue{RegType::ExpandSz, RegSz(u" Korean ").data}, RegSz(u"Korean")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.name));
    Set(c.name, c.stored);
    LoadSettings();
    EXPECT_EQ(Get(c.name), c.rewritten);
  }
}

TEST_F(WinSettingsTest, PromptSuffixRoundTripsAndSecretsStayHidden) {
  OpenAISettings s;
  s.accessToken = u"Access-7f3a9";
  s.refreshToken = u"Refresh-b21c4";
  s.accountPassword = u"Password-x9";
  s.promptSuffix = u"Line one\r\nline two\n\U0001F600 \uD55C ";
  SaveSettings(s);
  EXPECT_EQ(Get(kPromptSuffixUtf16Name), RegBinary(Utf16LeBytes(s.promptSuffix)));
  const OpenAISettings l = LoadSettings();
  EXPECT_EQ(l.promptSuffix, s.promptSuffix);
  EXPECT_EQ(l.accessToken, s.accessToken);
  EXPECT_EQ(l.refreshToken, s.refreshToken);
  EXPECT_EQ(l.accountPassword, s.accountPassword);
  for (const std::u16string& name : Registry().ValueNames(kSettingsKey)) {
    const std::vector<uint8_t> bytes = Get(name).value().data;
    const std::string raw(bytes.begin(), bytes.end());
    for (const std::u16string* secret : {&s.accessToken, &s.refreshToken, &s.accountPassword}) {
      EXPECT_EQ(raw.find(Utf16ToUtf8(*secret)), std::string::npos) << Utf16ToUtf8(name);
      const std::vector<uint8_t> wide = Utf16LeBytes(*secret);
      EXPECT_EQ(raw.find(std::string(wide.begin(), wide.end())), std::string::npos) << Utf16ToUtf8(name);
    }
  }
  s.promptSuffix.clear();
  s.refreshToken.clear();
  SaveSettings(s);
  EXPECT_FALSE(Get(kPromptSuffixUtf16Name));
  EXPECT_EQ(Get(kPromptSuffixName), RegSz(u""));
  EXPECT_FALSE(Get(kRefreshTokenEncName));
  EXPECT_FALSE(Get(kRefreshTokenName));
}

TEST_F(WinSettingsTest, RedactionRulesSaveLoadAndReset) {
  const RedactionRules rules{true, {{u"Nebula=\r\n", u"\uC131\uC6B4"}, {u"  x  ", u""}}};
  std::u16string error;
  ASSERT_TRUE(SaveRedactionRules(rules, error)) << Utf16ToUtf8(error);
  RedactionRules loaded;
  ASSERT_TRUE(LoadRedactionRules(loaded, error)) << Utf16ToUtf8(error);
  EXPECT_TRUE(loaded.autoRedactEmail);
  ASSERT_EQ(loaded.rules.size(), 2u);
  EXPECT_EQ(loaded.rules[0].matchText, rules.rules[0].matchText);
  EXPECT_EQ(loaded.rules[0].translatedTerm, rules.rules[0].translatedTerm);
  EXPECT_EQ(loaded.rules[1].matchText, u"  x  ");

  std::vector<uint8_t> other;
  uint32_t code = 0;
  ASSERT_TRUE(Protector().Protect(AsciiBytes("version=1\r\n"), kRulesDescription, AsciiBytes(kAccountSecretEntropy),
                                  kProtectUiForbidden, other, code));
  ASSERT_TRUE(Registry().SetValue(kRedactKey, kRulesValueName, RegBinary(other)));
  EXPECT_FALSE(LoadRedactionRules(loaded, error));
  EXPECT_TRUE(error.starts_with(u"Redaction rules could not be decrypted (code ")) << Utf16ToUtf8(error);
  EXPECT_NE(error, u"Redaction rules could not be decrypted (code 0).");

  EXPECT_TRUE(ResetRedactionRules(error));
  EXPECT_FALSE(Registry().GetValue(kRedactKey, kRulesValueName));
  EXPECT_TRUE(ResetRedactionRules(error));
  EXPECT_TRUE(LoadRedactionRules(loaded, error));
  EXPECT_TRUE(loaded.rules.empty());
}

}  // namespace
