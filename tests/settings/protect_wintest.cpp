// Protected secrets through the real data protection API (under Wine).
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include "common/text.h"
#include "settings/protect.h"
#include "settings/secret_params.h"
#include "settings/settings.h"
#include "settings/text_util.h"

namespace {

// The description DPAPI stored in a blob, read back with the system's own call.
std::wstring BlobDescription(const std::vector<uint8_t>& blob, std::string_view entropy) {
  DATA_BLOB in{static_cast<DWORD>(blob.size()), const_cast<BYTE*>(blob.data())};
  DATA_BLOB ent{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data()))};
  DATA_BLOB out{};
  LPWSTR description = nullptr;
  if (!CryptUnprotectData(&in, &description, &ent, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return L"?";
  std::wstring text = description ? description : L"";
  LocalFree(description);
  LocalFree(out.pbData);
  return text;
}

TEST(DpapiSecretTest, SecretsRoundTripAndCarryTheirDescription) {
  const std::u16string secrets[] = {u"token-abc", u"\uD55C\uAE00 \U0001F511 p=w\\d", u""};
  for (const std::u16string& secret : secrets) {
    std::vector<uint8_t> blob;
    std::u16string error, text = u"stale";
    ASSERT_TRUE(ProtectSecret(secret, blob, error)) << Utf16ToUtf8(error);
    ASSERT_FALSE(blob.empty());
    const std::string utf8 = Utf16ToUtf8(secret);
    if (!utf8.empty()) {
      EXPECT_EQ(std::string(blob.begin(), blob.end()).find(utf8), std::string::npos);
    }
    EXPECT_EQ(BlobDescription(blob, kAccountSecretEntropy), L"Lumora Auth Secrets");
    ASSERT_TRUE(UnprotectSecret(blob, text, error));
    EXPECT_EQ(text, secret);
  }
}

TEST(DpapiSecretTest, OtherEntropyOrTamperingFails) {
  std::vector<uint8_t> blob;
  uint32_t code = 0;
  ASSERT_TRUE(Protector().Protect(AsciiBytes("secret"), kAccountSecretDescription, AsciiBytes("Other.Entropy"),
                                  kProtectUiForbidden, blob, code));
  std::u16string text, error;
  EXPECT_FALSE(UnprotectSecret(blob, text, error));
  EXPECT_EQ(error, u"DPAPI decryption failed.");

  std::vector<uint8_t> good;
  ASSERT_TRUE(ProtectSecret(u"secret", good, error));
  good[good.size() / 2] ^= 0x5A;
  EXPECT_FALSE(UnprotectSecret(good, text, error));
  std::vector<uint8_t> plain;
  EXPECT_FALSE(Protector().Unprotect(good, AsciiBytes(kAccountSecretEntropy), 1, plain, code));
  EXPECT_NE(code, 0u);
}

TEST(DpapiSecretTest, OlderUtf16BlobsWithTheRulesEntropyAreRead) {
  std::vector<uint8_t> blob;
  uint32_t code = 0;
  ASSERT_TRUE(Protector().Protect(Utf16LeBytes(u"old \uD55C"), kAccountSecretDescription, AsciiBytes(kRulesEntropy),
                                  kProtectUiForbidden, blob, code));
  std::u16string text, error;
  ASSERT_TRUE(UnprotectSecret(blob, text, error));
  EXPECT_EQ(text, u"old \uD55C");
}

}  // namespace
