// Five workers share one settings record whose access token has expired: every
// worker gets 401, renews under the session lock one after another, and succeeds.
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "common/text.h"
#include "reference_service.h"
#include "service/session.h"
#include "service/translate.h"
#include "settings/settings.h"

namespace {

using lumora_test::Control;
using lumora_test::RequestCount;
using lumora_test::Scheme;
using lumora_test::ServiceState;

constexpr int kWorkers = 5;

class SessionConcurrencyTest : public lumora_test::ReferenceServiceTest {};

TEST_F(SessionConcurrencyTest, ExpiredTokenIsRenewedOneWorkerAtATime) {
  Registry().DeleteTree(kSettingsKey);
  OpenAISettings settings;
  settings.apiBaseUrl = lumora_test::ServiceBaseUrl(Scheme::Https);
  settings.accountEmail = u"user@example.com";
  settings.accountPassword = u"correct-horse-battery";
  std::u16string error;
  ASSERT_TRUE(LoginWithPassword(settings, error)) << Utf16ToUtf8(error);
  Control(u"expire_tokens", u"{}");
  // Slow renewals and replies make overlapping renewals visible to the service.
  Control(u"latency", uR"({"fixed_ms":60,"paths":["/v1/auth/refresh","/v1/translate/raw"]})");

  std::vector<OpenAIResponseResult> results(kWorkers);
  std::latch start(kWorkers);
  std::vector<std::thread> workers;
  for (int i = 0; i < kWorkers; ++i) {
    workers.emplace_back([&, i] {
      start.arrive_and_wait();
      results[i] = TranslateRaw(settings, Format16(u"Line-%d: worker %d", i + 1, i), u"");
    });
  }
  for (std::thread& worker : workers) worker.join();

  for (int i = 0; i < kWorkers; ++i) {
    EXPECT_TRUE(results[i].ok) << i << ": " << Utf16ToUtf8(results[i].error);
    EXPECT_EQ(Utf16ToUtf8(results[i].outputText), Utf16ToUtf8(Format16(u"Line-%d: jbexre %d", i + 1, i)));
  }
  const int refreshes = std::stoi(NarrowAscii(ServiceState(u"refresh_count")));
  EXPECT_GE(refreshes, 1);
  EXPECT_EQ(RequestCount(u"/v1/translate/raw"), kWorkers + refreshes);  // one resend per renewal
  EXPECT_EQ(ServiceState(u"login_count"), u"1");                       // no fallback to the password
  EXPECT_EQ(ServiceState(u"max_auth_in_flight"), u"1");
  EXPECT_EQ(settings.accessToken, ServiceState(u"last_access"));
  EXPECT_EQ(settings.refreshToken, ServiceState(u"last_refresh"));
  const OpenAISettings stored = LoadSettings();
  EXPECT_EQ(stored.accessToken, settings.accessToken);
  EXPECT_EQ(stored.refreshToken, settings.refreshToken);
  Registry().DeleteTree(kSettingsKey);
}

}  // namespace
