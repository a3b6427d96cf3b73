// The session's own texts and the failure classifiers that decide whether tokens
// and the password are wiped: exact messages, identifier forms, and the calls'
// empty-reply and authentication texts.
#include <gtest/gtest.h>

#include "common/text.h"
#include "service/reference_service.h"
#include "service/session.h"
#include "service/translate.h"
#include "settings/settings.h"
#include "support/test_environment.h"

namespace {

using lumora_test::ArmFault;

std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

struct ClassifierCase {
  const char16_t* text;
  bool network, auth, revoked;
};

TEST(FailureClassifiers, DecideByTheirWordsIgnoringCase) {
  const ClassifierCase cases[] = {
      {u"WinHTTP request failed (12029)", true, false, false},
      {u"Request TIMED OUT after 30000 ms", true, false, false},
      {u"curl: Timeout was reached", true, false, false},
      {u"Could not connect to server", true, false, false},
      {u"Connection reset by peer", true, false, false},
      {u"The server name could not be resolved", true, false, false},
      {u"Network unreachable", true, false, false},
      {u"Login failed (HTTP 401): AUTH_INVALID_CREDENTIALS: Invalid email or password.", false, true, false},
      {u"Refresh failed (HTTP 401): AUTH_REVOKED: Refresh token is revoked.", false, true, true},
      {u"Login failed (HTTP 403): DEVICE_LIMIT: Too many devices.", false, true, true},
      {u"Log out failed (HTTP 409): DEVICE_REVOKED", false, true, true},
      {u"Session check failed (HTTP 403): forbidden", false, true, false},
      {u"Authentication failed.", false, true, false},
      {u"invalid email or password", false, true, false},
      {u"refresh token is revoked", false, false, true},
      {u"Refresh token is empty.", false, false, false},
      {u"HTTP 500: UPSTREAM: model unavailable", false, false, false},
      {u"Upstream HTTP 4010", false, true, false},  // words match anywhere, as substrings
      {u"", false, false, false},
  };
  for (const ClassifierCase& c : cases) {
    SCOPED_TRACE(U8(c.text));
    EXPECT_EQ(IsNetworkError(c.text), c.network);
    EXPECT_EQ(IsAuthError(c.text), c.auth);
    EXPECT_EQ(IsRevokedError(c.text), c.revoked);
  }
}

// A GUID service that fails, or answers something that is not a GUID.
class BrokenGuidEnvironment : public lumora_test::FakeEnvironment {
 public:
  std::u16string guid;
  std::u16string NewGuid() override { return guid; }
};

TEST(ClientIds, GuidWithoutBracesOrTickFallback) {
  {
    lumora_test::ScopedEnvironment env;
    EXPECT_EQ(U8(NewClientId()), "00000000-0000-4000-8000-000000000001");
  }
  BrokenGuidEnvironment broken;
  broken.ticks = 123456789012345ull;
  ::Environment* previous = SetEnvironmentOverride(&broken);
  for (const char16_t* guid : {u"", u"{not-a-guid}", u"{00000000-0000-4000-8000-0000000000012}"}) {
    broken.guid = guid;
    EXPECT_EQ(U8(NewClientId()), "hwp-123456789012345") << U8(guid);
  }
  broken.guid = u" {0A1B2C3D-0000-4000-8000-00000000000F} ";
  EXPECT_EQ(U8(NewClientId()), "0A1B2C3D-0000-4000-8000-00000000000F");
  SetEnvironmentOverride(previous);
}

class SessionTextsTest : public lumora_test::ReferenceServiceTest {
 protected:
  void SetUp() override {
    lumora_test::ReferenceServiceTest::SetUp();
    Registry().DeleteTree(kSettingsKey);
    settings.apiBaseUrl = lumora_test::ServiceBaseUrl(lumora_test::Scheme::Http);
    settings.accountEmail = u"user@example.com";
    settings.accountPassword = u"correct-horse-battery";
  }
  void TearDown() override {
    Registry().DeleteTree(kSettingsKey);
    lumora_test::ReferenceServiceTest::TearDown();
  }
  void SignIn() {
    std::u16string error;
    ASSERT_TRUE(LoginWithPassword(settings, error)) << U8(error);
  }

  OpenAISettings settings;
};

TEST_F(SessionTextsTest, CheckSessionMessages) {
  settings.accountPassword.clear();
  SessionStatus status = CheckSession(settings);
  EXPECT_EQ(status.state, 1);
  EXPECT_EQ(U8(status.message), "Sign in to enable translation.");
  EXPECT_EQ(lumora_test::RequestCount(u"/v1/me"), 0);

  settings.accountPassword = u"correct-horse-battery";
  SignIn();
  const std::u16string refresh = settings.refreshToken;
  ArmFault(uR"({"path":"/v1/me","kind":"status","status":500,"body":{"code":"UPSTREAM","message":"down"}})");
  status = CheckSession(settings);
  EXPECT_EQ(status.state, 1);
  EXPECT_EQ(U8(status.message), "Session check failed (HTTP 500): UPSTREAM: down");
  EXPECT_EQ(settings.refreshToken, refresh) << "a server error is no reason to sign out";
  EXPECT_FALSE(settings.accountPassword.empty());

  ArmFault(uR"({"path":"/v1/me","kind":"status","status":418,"body":{"code":"AUTH_EXPIRED","message":"x"}})");
  status = CheckSession(settings);
  EXPECT_EQ(status.state, 1);
  EXPECT_EQ(U8(status.message), "Session check failed (HTTP 418): AUTH_EXPIRED: x");
  EXPECT_TRUE(settings.accessToken.empty()) << "an authentication code clears the tokens";
  EXPECT_TRUE(settings.refreshToken.empty());
  EXPECT_FALSE(settings.accountPassword.empty()) << "not a revocation: the password stays";

  status = CheckSession(settings);
  EXPECT_EQ(status.state, 0);
  EXPECT_EQ(U8(status.message), "Authenticated");
}

TEST_F(SessionTextsTest, EmptyRepliesAndAuthenticationPrefixesOfEachCall) {
  struct Call {
    const char16_t* path;
    const char16_t* emptyField;
    const char* emptyText;
    const char* authPrefix;
  } calls[] = {
      {u"/v1/translate/raw", u"output_text", "Lumora API returned an empty output_text.",
       "Authentication failed during translation: "},
      {u"/v2/translate/pass1", u"lineBlock", "Lumora pass1 API returned an empty lineBlock.",
       "Authentication failed during pass1 translation: "},
      {u"/v2/format/pass2", u"formattedTranslatedHtml", "Lumora pass2 API returned an empty formattedTranslatedHtml.",
       "Authentication failed during pass2 formatting: "},
  };
  auto run = [this](const Call& call) {
    const std::u16string path = call.path;
    if (path == u"/v1/translate/raw") return TranslateRaw(settings, u"Line-1: a", u"").error;
    if (path == u"/v2/translate/pass1")
      return TranslatePass1(settings, u"", u"French", u"[Line-1]: a", u"", u"", u"").error;
    return FormatPass2(settings, u"a", u"<p>a</p>", u"hwp").error;
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(U8(c.path));
    lumora_test::ResetService();
    SignIn();
    ArmFault(Format16(uR"({"path":"%s","kind":"override","set":{"%s":""},"remove":["text","translatedLineBlock"]})",
                      c.path, c.emptyField));
    EXPECT_EQ(U8(run(c)), c.emptyText);
    ArmFault(Format16(uR"({"path":"%s","kind":"status","status":401,"body":{"code":"AUTH_X","message":"No"}})", c.path));
    ArmFault(uR"({"path":"/v1/auth/refresh","kind":"status","status":500,"body":"refresh down"})");
    ArmFault(uR"({"path":"/v1/auth/login","kind":"status","status":500,"body":"login down"})");
    EXPECT_EQ(U8(run(c)), std::string(c.authPrefix) + "Login failed (HTTP 500): login down");
  }
}

}  // namespace
