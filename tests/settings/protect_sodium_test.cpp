// The Linux protector: DPAPI-like binding to the user's key, entropy and description.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "common/text.h"
#include "platform/registry_sqlite.h"
#include "settings/protect_sodium.h"
#include "settings/settings.h"
#include "support/test_environment.h"

namespace {

class SodiumProtectorTest : public testing::Test {
 protected:
  void TearDown() override { lumora_test::RemoveTree(dir_); }
  std::string dir_ = lumora_test::MakeTempDir();
};

TEST_F(SodiumProtectorTest, BlobsOpenOnlyWithTheSameKeyAndEntropy) {
  auto mine = MakeSodiumProtector(dir_ + "/a/secret.key");
  auto other = MakeSodiumProtector(dir_ + "/b/secret.key");
  const ByteSpan entropy = AsciiBytes("entropy-1");
  std::vector<uint8_t> blob, empty;
  uint32_t code = 0;
  ASSERT_TRUE(mine->Protect(AsciiBytes("top secret"), u"Desc \uD55C", entropy, 1, blob, code));
  ASSERT_TRUE(mine->Protect({}, u"", std::nullopt, 1, empty, code));

  struct Case {
    const char* name;
    SecretProtector* protector;
    const std::vector<uint8_t>* blob;
    std::optional<ByteSpan> entropy;
    bool opens;
  } cases[] = {
      {"same key and entropy", mine.get(), &blob, entropy, true},
      {"other entropy", mine.get(), &blob, AsciiBytes("entropy-2"), false},
      {"no entropy", mine.get(), &blob, std::nullopt, false},
      {"another user's key", other.get(), &blob, entropy, false},
      {"empty data, no entropy", mine.get(), &empty, std::nullopt, true},
      {"empty data, empty entropy", mine.get(), &empty, AsciiBytes(""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> plain;
    code = 0;
    EXPECT_EQ(c.protector->Unprotect(*c.blob, c.entropy, 1, plain, code), c.opens);
    if (!c.opens) {
      EXPECT_NE(code, 0u);
    }
  }
  std::vector<uint8_t> plain;
  ASSERT_TRUE(mine->Unprotect(blob, entropy, 1, plain, code));
  EXPECT_EQ(std::string(plain.begin(), plain.end()), "top secret");
}

TEST_F(SodiumProtectorTest, TamperedOrTruncatedBlobsFail) {
  auto p = MakeSodiumProtector(dir_ + "/secret.key");
  std::vector<uint8_t> blob;
  uint32_t code = 0;
  ASSERT_TRUE(p->Protect(AsciiBytes("data"), u"Lumora Auth Secrets", std::nullopt, 1, blob, code));
  for (size_t i = 0; i < blob.size(); ++i) {
    std::vector<uint8_t> bad = blob, plain;
    bad[i] ^= 0x01;
    EXPECT_FALSE(p->Unprotect(bad, std::nullopt, 1, plain, code)) << "byte " << i;
  }
  for (size_t n = 0; n < blob.size(); ++n) {
    std::vector<uint8_t> plain;
    EXPECT_FALSE(p->Unprotect(ByteSpan(blob.data(), n), std::nullopt, 1, plain, code)) << "length " << n;
  }
}

TEST_F(SodiumProtectorTest, KeyFileIsPrivateAndReusedByANewProtector) {
  const std::string key = dir_ + "/cfg/secret.key";
  std::vector<uint8_t> blob, plain;
  uint32_t code = 0;
  std::vector<uint8_t> nothing;
  EXPECT_FALSE(MakeSodiumProtector(key)->Unprotect(AsciiBytes("LMS1xxxx"), std::nullopt, 1, nothing, code));
  ASSERT_TRUE(MakeSodiumProtector(key)->Protect(AsciiBytes("v"), u"", std::nullopt, 1, blob, code));
  struct stat st{};
  ASSERT_EQ(::stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  EXPECT_TRUE(MakeSodiumProtector(key)->Unprotect(blob, std::nullopt, 1, plain, code));
  std::ofstream(key, std::ios::binary | std::ios::app) << "x";  // no longer a key of ours
  EXPECT_FALSE(MakeSodiumProtector(key)->Unprotect(blob, std::nullopt, 1, plain, code));
  EXPECT_EQ(code, kProtectErrorKeyUnavailable);
}

bool Contains(const std::string& haystack, const std::string& needle) {
  return haystack.find(needle) != std::string::npos;
}

TEST_F(SodiumProtectorTest, SavedSecretsNeverReachTheStoreInPlainForm) {
  const std::string dbPath = dir_ + "/registry.sqlite3";
  auto protector = MakeSodiumProtector(dir_ + "/secret.key");
  SecretProtector* previousProtector = SetProtectorOverride(protector.get());
  const std::u16string secrets[] = {u"Access-Token-7f3a9", u"Refresh-Token-b21c4", u"Password-\uD55C\uAE00-x9"};
  {
    auto store = MakeSqliteRegistry(dbPath);
    RegistryStore* previous = SetRegistryOverride(store.get());
    OpenAISettings s;
    s.accessToken = secrets[0];
    s.refreshToken = secrets[1];
    s.accountPassword = secrets[2];
    SaveSettings(s);
    const OpenAISettings loaded = LoadSettings();
    SetRegistryOverride(previous);
    EXPECT_EQ(loaded.accountPassword, secrets[2]);
  }
  SetProtectorOverride(previousProtector);
  std::ifstream in(dbPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  for (const std::u16string& secret : secrets) {
    const std::u16string_view tail = std::u16string_view(secret).substr(secret.size() - 5);
    EXPECT_FALSE(Contains(bytes, Utf16ToUtf8(secret))) << Utf16ToUtf8(secret);
    EXPECT_FALSE(Contains(bytes, Utf16ToUtf8(tail)));
    std::string utf16(reinterpret_cast<const char*>(tail.data()), tail.size() * 2);
    EXPECT_FALSE(Contains(bytes, utf16));
  }
  EXPECT_TRUE(Contains(bytes, "gpt-5.2") || Contains(bytes, std::string("g\0p\0t\0", 6))) << "the store was written";
}

}  // namespace
