// The stored redaction rules in the registry, with the test protector.
#include <gtest/gtest.h>

#include "common/text.h"
#include "support/fake_protector.h"
#include "settings/redaction_rules.h"
#include "settings/secret_params.h"
#include "support/test_environment.h"

namespace {

class RulesStoreTest : public testing::Test {
 protected:
  void Put(const RegValue& v) { registry_.store().SetValue(kRedactKey, kRulesValueName, v); }
  std::optional<RegValue> Stored() { return registry_.store().GetValue(kRedactKey, kRulesValueName); }
  std::vector<uint8_t> Seal(std::string_view payload, std::string_view entropy, FakeProtector& p) {
    std::vector<uint8_t> blob;
    uint32_t code = 0;
    EXPECT_TRUE(p.Protect(AsciiBytes(payload), kRulesDescription, AsciiBytes(entropy), 1, blob, code));
    return blob;
  }

  lumora_test::ScopedRegistry registry_;
  ScopedFakeProtector protector_;
};

TEST_F(RulesStoreTest, SavedRulesLoadBackAndStayHidden) {
  const RedactionRules rules{true, {{u"Project Nebula", u"\uD504\uB85C\uC81D\uD2B8"}, {u"", u"dropped"}, {u"a=b", u""}}};
  std::u16string error;
  ASSERT_TRUE(SaveRedactionRules(rules, error));
  const std::vector<uint8_t> bytes = Stored().value().data;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("Nebula"), std::string::npos);
  RedactionRules loaded;
  ASSERT_TRUE(LoadRedactionRules(loaded, error)) << Utf16ToUtf8(error);
  EXPECT_TRUE(loaded.autoRedactEmail);
  ASSERT_EQ(loaded.rules.size(), 2u);
  EXPECT_EQ(loaded.rules[0].translatedTerm, rules.rules[0].translatedTerm);
  EXPECT_EQ(loaded.rules[1].matchText, u"a=b");
}

struct LoadCase {
  const char* name;
  std::optional<RegValue> stored;
  std::u16string error;  // empty: success with no rules
};

TEST_F(RulesStoreTest, LoadCases) {
  FakeProtector other("another-user");
  const LoadCase cases[] = {
      {"missing", std::nullopt, u""},
      {"empty blob", RegBinary({}), u""},
      {"wrong type", RegSz(u"x"), u"Could not read redaction rules registry value (code 13)."},
      {"another user's blob", RegBinary(Seal("version=1\r\n", kRulesEntropy, other)),
       u"Redaction rules could not be decrypted (code 13)."},
      {"account entropy", RegBinary(Seal("version=1\r\n", kAccountSecretEntropy, protector_.protector())),
       u"Redaction rules could not be decrypted (code 13)."},
      {"empty payload", RegBinary(Seal("", kRulesEntropy, protector_.protector())),
       u"Redaction payload version metadata is missing."},
      {"version 2", RegBinary(Seal("version=2\r\n", kRulesEntropy, protector_.protector())),
       u"Unsupported redaction payload version: 2."},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    registry_.store().DeleteValue(kRedactKey, kRulesValueName);
    if (c.stored) Put(*c.stored);
    RedactionRules rules{true, {{u"old", u""}}};
    std::u16string error;
    EXPECT_EQ(LoadRedactionRules(rules, error), c.error.empty());
    EXPECT_EQ(Utf16ToUtf8(error), Utf16ToUtf8(c.error));
    if (c.error.empty()) {
      EXPECT_FALSE(rules.autoRedactEmail);
      EXPECT_TRUE(rules.rules.empty());
    }
    EXPECT_EQ(Stored(), c.stored) << "never repaired automatically";
  }
}

TEST_F(RulesStoreTest, FailedSaveKeepsThePreviousBlob) {
  std::u16string error;
  ASSERT_TRUE(SaveRedactionRules(RedactionRules{false, {{u"first", u""}}}, error));
  const std::optional<RegValue> before = Stored();
  protector_.protector().failProtect = true;
  EXPECT_FALSE(SaveRedactionRules(RedactionRules{false, {{u"second", u""}}}, error));
  EXPECT_EQ(error, u"Redaction payload encryption failed (code 87).");
  EXPECT_EQ(Stored(), before);
}

TEST_F(RulesStoreTest, ResetDeletesTheValueAndAcceptsAMissingOne) {
  std::u16string error;
  ASSERT_TRUE(SaveRedactionRules(RedactionRules{true, {}}, error));
  EXPECT_TRUE(ResetRedactionRules(error));
  EXPECT_FALSE(Stored());
  EXPECT_TRUE(ResetRedactionRules(error));
  RedactionRules rules;
  EXPECT_TRUE(LoadRedactionRules(rules, error));
}

// The memory store whose rules value exists but cannot be read or deleted.
class BrokenRulesRegistry final : public RegistryStore {
 public:
  explicit BrokenRulesRegistry(RegistryStore& inner) : inner_(inner) {}
  RegRead read{kRegAccessDenied};
  long removeCode = kRegAccessDenied;

  bool KeyExists(std::u16string_view key) override { return inner_.KeyExists(key); }
  bool CreateKey(std::u16string_view key) override { return inner_.CreateKey(key); }
  RegRead ReadValue(std::u16string_view key, std::u16string_view name) override {
    return name == kRulesValueName ? read : inner_.ReadValue(key, name);
  }
  bool SetValue(std::u16string_view key, std::u16string_view name, const RegValue& value) override {
    return inner_.SetValue(key, name, value);
  }
  long RemoveValue(std::u16string_view key, std::u16string_view name) override {
    return name == kRulesValueName ? removeCode : inner_.RemoveValue(key, name);
  }
  bool DeleteTree(std::u16string_view key) override { return inner_.DeleteTree(key); }
  std::vector<std::u16string> ValueNames(std::u16string_view key) override { return inner_.ValueNames(key); }
  std::vector<std::u16string> SubkeyNames(std::u16string_view key) override { return inner_.SubkeyNames(key); }

 private:
  RegistryStore& inner_;
};

// A rules value that cannot be read is an error, never "no rules": the actions then
// ask before sending anything unredacted.
TEST_F(RulesStoreTest, UnreadableValueIsAnErrorNotNoRules) {
  BrokenRulesRegistry broken(registry_.store());
  RegistryStore* previous = SetRegistryOverride(&broken);
  struct ReadCase {
    const char* name;
    RegRead read;
    std::u16string error;
  } cases[] = {
      {"access denied", {kRegAccessDenied}, u"Could not read redaction rules registry value (code 5)."},
      {"broken store", {kRegCorrupt}, u"Could not read redaction rules registry value (code 1015)."},
      {"bytes unreadable", {kRegAccessDenied, RegBinary({}), true}, u"Could not read redaction rules registry blob."},
      {"bytes of the wrong type", {kRegAccessDenied, RegSz(u""), true},
       u"Could not read redaction rules registry value (code 13)."},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    broken.read = c.read;
    RedactionRules rules{true, {{u"kept", u""}}};
    std::u16string error;
    EXPECT_FALSE(LoadRedactionRules(rules, error));
    EXPECT_EQ(Utf16ToUtf8(error), Utf16ToUtf8(c.error));
  }
  std::u16string error;
  EXPECT_FALSE(ResetRedactionRules(error));
  EXPECT_EQ(Utf16ToUtf8(error), "Could not reset encrypted redaction rules (code 5).");
  broken.removeCode = kRegCorrupt;
  EXPECT_FALSE(ResetRedactionRules(error));
  EXPECT_EQ(Utf16ToUtf8(error), "Could not reset encrypted redaction rules (code 1015).");
  SetRegistryOverride(previous);
}

}  // namespace
