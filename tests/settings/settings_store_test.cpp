// Loading, normalising and saving the settings record against the in-memory registry.
#include <gtest/gtest.h>

#include "common/text.h"
#include "support/fake_protector.h"
#include "settings/secret_params.h"
#include "settings/settings.h"
#include "settings/text_util.h"
#include "support/test_environment.h"

namespace {

using lumora_test::ScopedRegistry;

RegValue RawSz(std::u16string_view unterminated) { return RegValue{RegType::Sz, Utf16LeBytes(unterminated)}; }

class SettingsStoreTest : public testing::Test {
 protected:
  std::optional<RegValue> Get(std::u16string_view name) { return registry_.store().GetValue(kSettingsKey, name); }
  void Set(std::u16string_view name, const RegValue& v) { registry_.store().SetValue(kSettingsKey, name, v); }

  ScopedRegistry registry_;
  ScopedFakeProtector protector_;
};

struct ModelCase {
  std::optional<std::u16string> stored;
  std::u16string expected;
};

TEST_F(SettingsStoreTest, ModelIsNormalisedAtLoadAndRewritten) {
  const ModelCase cases[] = {
      {u"gpt-5.2-mini", u"gpt-5.2"},          {u"GPT-5.2-MINI-2026", u"gpt-5.2"},
      {u"  Gpt-5.2-Mini  ", u"gpt-5.2"},      {u"gpt-5.2-pro", u"gpt-5.2-pro"},
      {u" gpt-5.2-min ", u"gpt-5.2-min"},    {u"   ", u"gpt-5.2"},
      {std::nullopt, u"gpt-5.2"},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.stored.value_or(u"<missing>")));
    registry_.store().DeleteValue(kSettingsKey, kModelName);
    if (c.stored) Set(kModelName, RegSz(*c.stored));
    EXPECT_EQ(LoadSettings().model, c.expected);
    EXPECT_EQ(Get(kModelName), RegSz(c.expected));
  }
}

struct BatchCase {
  const char* name;
  std::optional<RegValue> stored;
  uint32_t loaded;
};

TEST_F(SettingsStoreTest, BatchSizeIsReadNormalisedAndRewrittenAsDword) {
  const BatchCase cases[] = {
      {"string with blanks", RegSz(u"  40 "), 40},   {"string with letter", RegSz(u"40a"), 25},
      {"empty string", RegSz(u""), 25},               {"unterminated string", RawSz(u"40"), 25},
      {"dword 5000", RegDword(5000), 25},             {"dword 0", RegDword(0), 25},
      {"dword 1000", RegDword(1000), 1000},           {"dword 1", RegDword(1), 1},
      {"dword 1001", RegDword(1001), 25},             {"binary", RegBinary({40, 0, 0, 0}), 25},
      {"huge string", RegSz(u"99999999999999999999"), 25}, {"missing", std::nullopt, 25},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.store().DeleteValue(kSettingsKey, kBatchSizeName);
    if (c.stored) Set(kBatchSizeName, *c.stored);
    EXPECT_EQ(LoadSettings().batchSize, c.loaded);
    EXPECT_EQ(Get(kBatchSizeName), RegDword(c.loaded));
  }
}

TEST_F(SettingsStoreTest, BatchSizeIsClampedWhenSaved) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 25}, {1, 1}, {999, 999}, {1000, 1000}, {5000, 1000}};
  for (const auto& [given, stored] : cases) {
    OpenAISettings s;
    s.batchSize = given;
    SaveSettings(s);
    EXPECT_EQ(Get(kBatchSizeName), RegDword(stored)) << given;
  }
}

struct StringCase {
  const char* name;
  RegValue stored;
  bool found;
  std::u16string text;
};

TEST_F(SettingsStoreTest, ReadRegStringNeedsATerminatedStringValue) {
  const StringCase cases[] = {
      {"sz", RegSz(u"abc"), true, u"abc"},
      {"expand sz kept unexpanded", RegValue{RegType::ExpandSz, RegSz(u"%HOME%").data}, true, u"%HOME%"},
      {"only terminator", RegSz(u""), true, u""},
      {"no terminator", RawSz(u"abc"), false, u""},
      {"no data", RegValue{RegType::Sz, {}}, false, u""},
      {"odd byte count", RegValue{RegType::Sz, {'a', 0, 0}}, false, u""},
      {"dword", RegDword(7), false, u""},
      {"binary", RegBinary(Utf16LeBytes(std::u16string(u"abc\0", 4))), false, u""},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    Set(u"Probe", c.stored);
    std::u16string text;
    EXPECT_EQ(ReadRegString(kSettingsKey, u"Probe", text), c.found);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(SettingsStoreTest, FreshRegistryLoadsDefaultsAndWritesCanonicalValues) {
  const OpenAISettings s = LoadSettings();
  EXPECT_EQ(s.apiBaseUrl, kDefaultApiBaseUrl);
  EXPECT_EQ(s.model, u"gpt-5.2");
  EXPECT_EQ(s.targetLanguage, u"English");
  EXPECT_EQ(s.batchSize, 25u);
  EXPECT_TRUE(s.accessToken.empty() && s.refreshToken.empty() && s.accountPassword.empty());
  EXPECT_EQ(Get(kApiBaseUrlName), RegSz(kDefaultApiBaseUrl));
  EXPECT_EQ(Get(kTargetLanguageName), RegSz(u"English"));
  EXPECT_EQ(Get(kPromptSuffixName), RegSz(u""));
  EXPECT_FALSE(Get(kPromptSuffixUtf16Name));
}

TEST_F(SettingsStoreTest, SavedRecordLoadsBackTrimmed) {
  OpenAISettings s;
  s.accessToken = u"  access-1 ";
  s.refreshToken = u"refresh-\u00e9\u4e2d";
  s.accountEmail = u" me@example.com ";
  s.accountPassword = u" p\u00e4ss \U0001F511 ";  // blanks are part of a password
  s.deviceId = u"dev-1";
  s.apiBaseUrl = u" http://127.0.0.1:8080 ";
  s.model = u"gpt-5.2-pro";
  s.targetLanguage = u"  Korean ";
  s.promptSuffix = u" keep blanks ";
  s.batchSize = 7;
  SaveSettings(s);
  const OpenAISettings l = LoadSettings();
  EXPECT_EQ(l.accessToken, u"access-1");
  EXPECT_EQ(l.refreshToken, s.refreshToken);
  EXPECT_EQ(l.accountEmail, u"me@example.com");
  EXPECT_EQ(l.accountPassword, s.accountPassword);
  EXPECT_EQ(l.deviceId, u"dev-1");
  EXPECT_EQ(l.apiBaseUrl, u"http://127.0.0.1:8080");
  EXPECT_EQ(l.model, u"gpt-5.2-pro");
  EXPECT_EQ(l.targetLanguage, u"Korean");
  EXPECT_EQ(l.promptSuffix, u" keep blanks ");
  EXPECT_EQ(l.batchSize, 7u);
  EXPECT_FALSE(Get(kAccessTokenName));
  EXPECT_EQ(Get(kAccessTokenEncName)->type, RegType::Binary);
}

// The session saves only its values and the options commands only theirs, so neither
// writes back a value that another window or process changed meanwhile.
TEST_F(SettingsStoreTest, PartialSavesLeaveTheOtherValuesAlone) {
  OpenAISettings first;
  first.accessToken = u"at-1";
  first.refreshToken = u"rt-1";
  first.accountEmail = u"me@example.com";
  first.accountPassword = u"pw";
  first.targetLanguage = u"Korean";
  first.batchSize = 9;
  SaveSettings(first);

  OpenAISettings stale;  // loaded before `first` was saved: defaults everywhere
  stale.accessToken = u"at-2";
  stale.refreshToken = u"rt-2";
  stale.accountEmail = u"me@example.com";
  stale.accountPassword = u"pw";
  SaveAccountValues(stale);
  OpenAISettings loaded = LoadSettings();
  EXPECT_EQ(loaded.accessToken, u"at-2");
  EXPECT_EQ(loaded.refreshToken, u"rt-2");
  EXPECT_EQ(loaded.targetLanguage, u"Korean");
  EXPECT_EQ(loaded.batchSize, 9u);

  stale.targetLanguage = u"German";
  stale.accessToken.clear();
  stale.refreshToken.clear();
  SaveTranslationOptions(stale);
  loaded = LoadSettings();
  EXPECT_EQ(loaded.targetLanguage, u"German");
  EXPECT_EQ(loaded.batchSize, 25u);
  EXPECT_EQ(loaded.accessToken, u"at-2");
  EXPECT_EQ(loaded.refreshToken, u"rt-2");
}

TEST_F(SettingsStoreTest, LegacyPlainPasswordIsMigratedAtFirstLoad) {
  Set(kAccountPasswordName, RegSz(u"old-secret"));
  EXPECT_EQ(LoadSettings().accountPassword, u"old-secret");
  EXPECT_FALSE(Get(kAccountPasswordName));
  ASSERT_TRUE(Get(kAccountPasswordEncName));
  std::u16string text, error;
  ASSERT_TRUE(UnprotectSecret(Get(kAccountPasswordEncName)->data, text, error));
  EXPECT_EQ(text, u"old-secret");
  EXPECT_EQ(LoadSettings().accountPassword, u"old-secret");
}

TEST_F(SettingsStoreTest, UnreadableBlobGivesWayToThePlainValue) {
  FakeProtector other("another-user");
  std::vector<uint8_t> foreign;
  uint32_t code = 0;
  ASSERT_TRUE(other.Protect(AsciiBytes("stolen"), kAccountSecretDescription, AsciiBytes(kAccountSecretEntropy), 1,
                            foreign, code));
  Set(kRefreshTokenEncName, RegBinary(foreign));
  EXPECT_EQ(LoadSettings().refreshToken, u"");
  EXPECT_EQ(Get(kRefreshTokenEncName), RegBinary(foreign)) << "kept until the next save";

  Set(kRefreshTokenName, RegSz(u"plain-refresh"));
  EXPECT_EQ(LoadSettings().refreshToken, u"plain-refresh");
  EXPECT_FALSE(Get(kRefreshTokenName));
  EXPECT_NE(Get(kRefreshTokenEncName), RegBinary(foreign));
}

TEST_F(SettingsStoreTest, BlobMadeWithOtherEntropyIsIgnored) {
  std::vector<uint8_t> blob;
  uint32_t code = 0;
  ASSERT_TRUE(protector_.protector().Protect(AsciiBytes("x"), kAccountSecretDescription, AsciiBytes("other entropy"),
                                             1, blob, code));
  Set(kAccessTokenEncName, RegBinary(blob));
  Set(kAccessTokenName, RegSz(u"plain-token"));
  EXPECT_EQ(LoadSettings().accessToken, u"plain-token");
}

TEST_F(SettingsStoreTest, OlderUtf16BlobWithRulesEntropyIsRead) {
  const std::vector<uint8_t> utf16 = Utf16LeBytes(u"legacy \uD55C");
  std::vector<uint8_t> blob;
  uint32_t code = 0;
  ASSERT_TRUE(protector_.protector().Protect(utf16, kAccountSecretDescription, AsciiBytes(kRulesEntropy), 1, blob, code));
  Set(kAccessTokenEncName, RegBinary(blob));
  EXPECT_EQ(LoadSettings().accessToken, u"legacy \uD55C");

  std::vector<uint8_t> odd;
  ASSERT_TRUE(protector_.protector().Protect(AsciiBytes("abc"), u"", AsciiBytes(kRulesEntropy), 1, odd, code));
  std::u16string text, error;
  EXPECT_FALSE(UnprotectSecret(odd, text, error));
  EXPECT_EQ(error, u"DPAPI decryption failed.");
}

TEST_F(SettingsStoreTest, InvalidUtf8PlaintextIsRejected) {
  const std::vector<uint8_t> bad[] = {{0xC0, 0xAF}, {0xED, 0xA0, 0x80}, {0xF4, 0x90, 0x80, 0x80}, {0xE2, 0x82}};
  for (const auto& bytes : bad) {
    std::vector<uint8_t> blob;
    uint32_t code = 0;
    ASSERT_TRUE(protector_.protector().Protect(bytes, u"", AsciiBytes(kAccountSecretEntropy), 1, blob, code));
    std::u16string text, error;
    EXPECT_FALSE(UnprotectSecret(blob, text, error));
  }
  std::u16string text = u"x", error;
  EXPECT_TRUE(UnprotectSecret({}, text, error));
  EXPECT_EQ(text, u"");
}

TEST_F(SettingsStoreTest, SavingEmptySecretsDeletesBothForms) {
  Set(kRefreshTokenName, RegSz(u"plain"));
  Set(kRefreshTokenEncName, RegBinary({1, 2, 3}));
  OpenAISettings s;
  SaveSettings(s);
  EXPECT_FALSE(Get(kRefreshTokenName));
  EXPECT_FALSE(Get(kRefreshTokenEncName));
  EXPECT_EQ(Get(kAccountEmailName), RegSz(u""));
  EXPECT_EQ(Get(kDeviceIdName), RegSz(u""));
}

TEST_F(SettingsStoreTest, FailedProtectionWritesPlainAndDropsTheStaleBlob) {
  OpenAISettings s;
  s.accessToken = u"old";
  SaveSettings(s);
  protector_.protector().failProtect = true;
  s.accessToken = u"new";
  SaveSettings(s);
  EXPECT_EQ(Get(kAccessTokenName), RegSz(u"new"));
  EXPECT_FALSE(Get(kAccessTokenEncName));
  EXPECT_EQ(LoadSettings().accessToken, u"new");
  std::vector<uint8_t> blob;
  std::u16string error;
  EXPECT_FALSE(ProtectSecret(u"x", blob, error));
  EXPECT_EQ(error, u"DPAPI encryption failed (code 87).");
}

TEST_F(SettingsStoreTest, PromptSuffixRoundTripsExactly) {
  const std::u16string suffix = u"Line one\r\nline two\n\tthird \U0001F600 \uD55C\uAD6D\uC5B4 ";
  OpenAISettings s;
  s.promptSuffix = suffix;
  SaveSettings(s);
  EXPECT_EQ(Get(kPromptSuffixUtf16Name), RegBinary(Utf16LeBytes(suffix)));
  EXPECT_EQ(LoadSettings().promptSuffix, suffix);

  s.promptSuffix.clear();
  SaveSettings(s);
  EXPECT_FALSE(Get(kPromptSuffixUtf16Name));
  EXPECT_EQ(Get(kPromptSuffixName), RegSz(u""));
  EXPECT_EQ(LoadSettings().promptSuffix, u"");
}

TEST_F(SettingsStoreTest, PromptSuffixPrefersTheUtf16Copy) {
  Set(kPromptSuffixName, RegSz(u"lossy ?"));
  Set(kPromptSuffixUtf16Name, RegBinary(Utf16LeBytes(u"exact \U0001F600")));
  EXPECT_EQ(LoadSettings().promptSuffix, u"exact \U0001F600");
  Set(kPromptSuffixUtf16Name, RegBinary({'x'}));  // too short to count
  Set(kPromptSuffixName, RegSz(u"plain"));
  EXPECT_EQ(LoadSettings().promptSuffix, u"plain");
  EXPECT_EQ(Get(kPromptSuffixUtf16Name), RegBinary(Utf16LeBytes(u"plain")));
}

// A store that refuses to open any key.
class ClosedRegistry : public RegistryStore {
 public:
  bool KeyExists(std::u16string_view) override { return false; }
  bool CreateKey(std::u16string_view) override { return false; }
  RegRead ReadValue(std::u16string_view, std::u16string_view) override { return {kRegAccessDenied}; }
  bool SetValue(std::u16string_view, std::u16string_view, const RegValue&) override { return ++writes, false; }
  long RemoveValue(std::u16string_view, std::u16string_view) override { return ++writes, kRegAccessDenied; }
  bool DeleteTree(std::u16string_view) override { return false; }
  std::vector<std::u16string> ValueNames(std::u16string_view) override { return {}; }
  std::vector<std::u16string> SubkeyNames(std::u16string_view) override { return {}; }
  int writes = 0;
};

TEST(SettingsClosedKeyTest, LoadGivesDefaultsAndSaveWritesNothing) {
  ClosedRegistry closed;
  RegistryStore* previous = SetRegistryOverride(&closed);
  const OpenAISettings s = LoadSettings();
  OpenAISettings full;
  full.accessToken = u"t";
  SaveSettings(full);
  SetRegistryOverride(previous);
  EXPECT_EQ(s.apiBaseUrl, u"");
  EXPECT_EQ(s.model, u"gpt-5.2");
  EXPECT_EQ(s.targetLanguage, u"English");
  EXPECT_EQ(s.batchSize, 25u);
  EXPECT_EQ(closed.writes, 0);
}

}  // namespace
