// Racing first uses of one key file agree on one key; one protector serves many threads.
#include <gtest/gtest.h>

#include <thread>

#include "settings/protect_sodium.h"
#include "support/test_environment.h"

namespace {

TEST(SodiumProtectorConcurrencyTest, RacingFirstUsesShareOneKey) {
  const std::string dir = lumora_test::MakeTempDir();
  for (int round = 0; round < 20; ++round) {
    const std::string keyFile = dir + "/k" + std::to_string(round) + "/secret.key";
    constexpr int kThreads = 4;
    std::vector<std::unique_ptr<SecretProtector>> protectors;
    for (int i = 0; i < kThreads; ++i) protectors.push_back(MakeSodiumProtector(keyFile));
    std::vector<std::vector<uint8_t>> blobs(kThreads);
    std::vector<int> sealed(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        uint32_t code = 0;
        sealed[i] = protectors[i]->Protect(AsciiBytes("shared"), u"", std::nullopt, 1, blobs[i], code);
      });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
      ASSERT_TRUE(sealed[i]);
      for (int j = 0; j < kThreads; ++j) {
        std::vector<uint8_t> plain;
        uint32_t code = 0;
        ASSERT_TRUE(protectors[j]->Unprotect(blobs[i], std::nullopt, 1, plain, code)) << round << ":" << i << j;
      }
    }
  }
  lumora_test::RemoveTree(dir);
}

TEST(SodiumProtectorConcurrencyTest, OneProtectorManyThreads) {
  const std::string dir = lumora_test::MakeTempDir();
  auto protector = MakeSodiumProtector(dir + "/secret.key");
  std::vector<int> ok(8, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      const std::string secret = "secret-" + std::to_string(i);
      for (int n = 0; n < 50; ++n) {
        std::vector<uint8_t> blob, plain;
        uint32_t code = 0;
        if (!protector->Protect(AsciiBytes(secret), u"d", AsciiBytes("e"), 1, blob, code)) return;
        if (!protector->Unprotect(blob, AsciiBytes("e"), 1, plain, code)) return;
        if (std::string(plain.begin(), plain.end()) != secret) return;
      }
      ok[i] = 1;
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(ok[i]) << i;
  lumora_test::RemoveTree(dir);
}

}  // namespace
