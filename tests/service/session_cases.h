// Account session and translation calls against the reference service, shared by
// the native program (libcurl, in-memory registry) and the Windows program
// (WinHTTP, the registry and DPAPI under Wine). Every case runs over HTTP and HTTPS.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "common/text.h"
#include "diag/debuglog.h"
#include "platform/registry.h"
#include "reference_service.h"
#include "service/http.h"
#include "service/json.h"
#include "service/session.h"
#include "service/translate.h"
#include "settings/settings.h"
#include "support/test_environment.h"

namespace session_cases {

using lumora_test::ArmFault;
using lumora_test::Control;
using lumora_test::LoggedRequest;
using lumora_test::RequestCount;
using lumora_test::Scheme;
using lumora_test::ServiceState;

constexpr char16_t kEmail[] = u"user@example.com";
constexpr char16_t kPassword[] = u"correct-horse-battery";
constexpr char16_t kRawPath[] = u"/v1/translate/raw";

std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

class SessionTest : public lumora_test::ReferenceServiceTest, public testing::WithParamInterface<Scheme> {
 protected:
  void SetUp() override {
    lumora_test::ReferenceServiceTest::SetUp();
    Registry().DeleteTree(kSettingsKey);
    settings.apiBaseUrl = lumora_test::ServiceBaseUrl(GetParam());
    settings.accountEmail = kEmail;
    settings.accountPassword = kPassword;
  }
  void TearDown() override {
    Registry().DeleteTree(kSettingsKey);
    lumora_test::ReferenceServiceTest::TearDown();
  }

  void SignIn() {
    std::u16string error;
    ASSERT_TRUE(LoginWithPassword(settings, error)) << U8(error);
  }
  // Both tokens as the service issued them last.
  void ExpectTokensFromService() {
    EXPECT_EQ(settings.accessToken, ServiceState(u"last_access"));
    EXPECT_EQ(settings.refreshToken, ServiceState(u"last_refresh"));
  }
  // A loopback port the service holds without listening: connections are refused.
  void PointAtNothing() {
    settings.apiBaseUrl = Format16(u"http://127.0.0.1:%u", unsigned{lumora_test::ReferenceService().refused});
  }

  OpenAISettings settings;
};

// --- session --------------------------------------------------------------------

TEST_P(SessionTest, SignInStoresTokensAndSendsTheLoginBody) {
  SignIn();
  ExpectTokensFromService();
  EXPECT_FALSE(settings.deviceId.empty());
  const std::u16string expected = u"{\"email\":\"user@example.com\",\"password\":\"correct-horse-battery\","
                                  u"\"device_id\":\"" + settings.deviceId + u"\",\"machine_id\":\"" +
                                  GetOrCreateMachineId() + u"\",\"device_name\":\"LumoraHWP\"}";
  EXPECT_EQ(U8(JsonGetString(LoggedRequest(u"/v1/auth/login"), u"body")), U8(expected));
  const OpenAISettings stored = LoadSettings();
  EXPECT_EQ(stored.accessToken, settings.accessToken);
  EXPECT_EQ(stored.refreshToken, settings.refreshToken);
  EXPECT_EQ(stored.deviceId, settings.deviceId);
}

TEST_P(SessionTest, SignInNeedsEmailAndPassword) {
  settings.accountPassword = u"  ";
  std::u16string error;
  EXPECT_FALSE(LoginWithPassword(settings, error));
  EXPECT_EQ(U8(error), "Email/password are required. Open Settings and click Sign In.");
  EXPECT_EQ(RequestCount(u"/v1/auth/login"), 0);
}

TEST_P(SessionTest, PresentTokenIsTrustedWithoutAnyRequest) {
  settings.accessToken = u"expired-long-ago";
  std::u16string error;
  EXPECT_TRUE(EnsureAuthenticated(settings, error));
  EXPECT_EQ(error, u"");
  EXPECT_EQ(JsonGetString(Control(u"count"), u"count"), u"0");
}

TEST_P(SessionTest, FailedRefreshFallsBackToPassword) {
  settings.refreshToken = u"rt-unknown";
  ArmFault(uR"({"path":"/v1/auth/refresh","kind":"status","status":400,"body":{"code":"BAD","message":"no"}})");
  std::u16string error;
  EXPECT_TRUE(EnsureAuthenticated(settings, error)) << U8(error);
  EXPECT_EQ(RequestCount(u"/v1/auth/refresh"), 1);
  EXPECT_EQ(RequestCount(u"/v1/auth/login"), 1);
  ExpectTokensFromService();
}

TEST_P(SessionTest, IncompleteRefreshReplyKeepsTheOldRefreshToken) {
  settings.refreshToken = u"rt-old";
  ArmFault(uR"({"path":"/v1/auth/refresh","kind":"status","status":200,"body":{"access_token":"at-new"}})");
  std::u16string error;
  EXPECT_FALSE(RefreshSession(settings, error));
  EXPECT_EQ(U8(error), "Refresh succeeded but token payload was incomplete.");
  EXPECT_EQ(settings.refreshToken, u"rt-old");
  EXPECT_EQ(settings.accessToken, u"");
}

TEST_P(SessionTest, RevokedRefreshWithoutPasswordClearsTokens) {
  SignIn();
  Control(u"revoke_device", u"{\"device_id\":\"" + settings.deviceId + u"\"}");
  settings.accountPassword.clear();
  std::u16string error;
  EXPECT_FALSE(Reauthenticate(settings, error));
  EXPECT_EQ(U8(error), "Refresh failed (HTTP 403): DEVICE_REVOKED: This device has been revoked.");
  EXPECT_EQ(settings.accessToken, u"");
  EXPECT_EQ(settings.refreshToken, u"");
  EXPECT_EQ(LoadSettings().refreshToken, u"");
}

TEST_P(SessionTest, LogoutRevokesTheDeviceAndForgetsSecrets) {
  SignIn();
  const std::u16string device = settings.deviceId;
  std::u16string message;
  EXPECT_TRUE(LogoutDevice(settings, message));
  EXPECT_EQ(U8(message), "Logged out.");
  EXPECT_EQ(U8(JsonGetString(LoggedRequest(u"/v1/devices/revoke"), u"body")), U8(u"{\"device_id\":\"" + device + u"\"}"));
  EXPECT_EQ(ServiceState(u"revoked_devices"), device);
  const OpenAISettings stored = LoadSettings();
  for (const OpenAISettings* s : std::initializer_list<const OpenAISettings*>{&settings, &stored}) {
    EXPECT_EQ(s->accessToken, u"");
    EXPECT_EQ(s->refreshToken, u"");
    EXPECT_EQ(s->accountPassword, u"");
    EXPECT_EQ(s->accountEmail, kEmail);
    EXPECT_EQ(s->deviceId, device);
  }
}

TEST_P(SessionTest, LogoutOutcomeFollowsTheStatus) {
  struct Case {
    const char16_t* fault;
    bool loggedOut;
    const char* message;
  } cases[] = {
      {uR"({"kind":"status","status":404,"body":""})", true, "Logged out."},
      {uR"({"kind":"status","status":401,"body":""})", true, "Logged out."},
      {uR"({"kind":"status","status":409,"body":{"code":"DEVICE_REVOKED","message":"gone"}})", true, "Logged out."},
      {uR"({"kind":"status","status":500,"body":{"code":"E_DB","message":"Broken"}})", false,
       "Log out failed (HTTP 500): E_DB: Broken"},
  };
  for (const Case& c : cases) {
    settings.accessToken = u"at-1";
    settings.refreshToken = u"rt-1";
    settings.accountPassword = kPassword;
    std::u16string rule = c.fault;
    ArmFault(u"{\"path\":\"/v1/devices/revoke\"," + rule.substr(1));
    std::u16string message;
    EXPECT_EQ(LogoutDevice(settings, message), c.loggedOut) << c.message;
    EXPECT_EQ(U8(message), c.message);
    EXPECT_EQ(settings.accessToken.empty(), c.loggedOut);
    EXPECT_EQ(settings.accountPassword.empty(), c.loggedOut);
  }
}

TEST_P(SessionTest, CheckSessionRenewsARejectedTokenAndStoresTheEmail) {
  SignIn();
  Control(u"expire_tokens", u"{}");
  settings.accountEmail = u"  USER-typed@example.com ";
  const SessionStatus status = CheckSession(settings);
  EXPECT_EQ(status.state, 0) << U8(status.message);
  EXPECT_EQ(U8(status.message), "Authenticated");
  EXPECT_EQ(status.email, kEmail);
  EXPECT_EQ(settings.accountEmail, kEmail);
  EXPECT_EQ(LoadSettings().accountEmail, kEmail);
  EXPECT_EQ(RequestCount(u"/v1/me"), 2);
  EXPECT_EQ(RequestCount(u"/v1/auth/refresh"), 1);
  ExpectTokensFromService();
}

TEST_P(SessionTest, CheckSessionStates) {
  struct Case {
    const char* name;
    const char16_t* password;
    bool reachable;
    const char16_t* loginFault;
    int state;
    bool tokensKept;
    bool passwordKept;
  } cases[] = {
      {"no password", u"", true, nullptr, 1, true, true},
      {"unreachable", kPassword, false, nullptr, 2, true, true},
      {"wrong password", kPassword, true,
       uR"({"path":"/v1/auth/login","kind":"status","status":401,"body":{"code":"AUTH_INVALID_CREDENTIALS","message":"Invalid email or password."}})",
       1, false, true},
      {"device limit", kPassword, true,
       uR"({"path":"/v1/auth/login","kind":"status","status":403,"body":{"code":"DEVICE_LIMIT","message":"Too many devices."}})",
       1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.apiBaseUrl = lumora_test::ServiceBaseUrl(GetParam());
    if (!c.reachable) PointAtNothing();
    settings.accountPassword = c.password;
    settings.accessToken.clear();
    settings.refreshToken = u"rt-unknown";
    if (c.loginFault) ArmFault(c.loginFault);
    const SessionStatus status = CheckSession(settings);
    EXPECT_EQ(status.state, c.state) << U8(status.message);
    EXPECT_EQ(status.email, kEmail);
    EXPECT_FALSE(status.message.empty());
    EXPECT_EQ(settings.refreshToken == u"rt-unknown", c.tokensKept);
    EXPECT_EQ(settings.accountPassword == c.password, c.passwordKept);
  }
}

TEST_P(SessionTest, NetworkFailuresNeverCostCredentials) {
  SignIn();
  SaveSettings(settings);
  const OpenAISettings before = settings;
  PointAtNothing();
  std::u16string message;
  EXPECT_FALSE(TranslateRaw(settings, u"Line-1: a", u"").ok);
  settings.accessToken.clear();  // forces a refresh and a sign-in, both unreachable
  EXPECT_FALSE(TranslateRaw(settings, u"Line-1: a", u"").ok);
  EXPECT_FALSE(LogoutDevice(settings, message));
  EXPECT_TRUE(IsNetworkError(message)) << U8(message);
  EXPECT_EQ(CheckSession(settings).state, 2);
  EXPECT_EQ(settings.refreshToken, before.refreshToken);
  EXPECT_EQ(settings.accountPassword, before.accountPassword);
  const OpenAISettings stored = LoadSettings();
  EXPECT_EQ(stored.accessToken, before.accessToken);
  EXPECT_EQ(stored.refreshToken, before.refreshToken);
  EXPECT_EQ(stored.accountPassword, before.accountPassword);
}

TEST_P(SessionTest, RenewedTokensLeaveOptionsChangedMeanwhile) {
  SignIn();
  SaveSettings(settings);
  // Another window or process changes options while this run holds its old record.
  OpenAISettings other = LoadSettings();
  other.targetLanguage = u"Korean";
  other.promptSuffix = u"Keep it short.";
  other.batchSize = 7;
  SaveSettings(other);
  Control(u"expire_tokens", u"{}");
  ASSERT_TRUE(TranslateRaw(settings, u"Line-1: a", u"").ok);
  ASSERT_EQ(RequestCount(u"/v1/auth/refresh"), 1);
  const OpenAISettings stored = LoadSettings();
  EXPECT_EQ(U8(stored.targetLanguage), "Korean");
  EXPECT_EQ(U8(stored.promptSuffix), "Keep it short.");
  EXPECT_EQ(stored.batchSize, 7u);
  EXPECT_EQ(stored.accessToken, settings.accessToken);
  EXPECT_EQ(stored.refreshToken, settings.refreshToken);
  ExpectTokensFromService();
}

// A revoked device stays revoked: no sign-in with the stored password, which would
// re-activate it; the session ends as a sign-out ends it.
TEST_P(SessionTest, RevokedDeviceSignsOutInsteadOfSigningIn) {
  struct Case {
    const char* name;
    bool dropAccessToken;  // the refresh, not the request, meets the revocation
    bool viaCheckSession;
    const char* error;
  } cases[] = {
      {"request", false, false,
       "Authentication failed during translation: HTTP 403: DEVICE_REVOKED: This device has been revoked."},
      {"refresh", true, false, "Refresh failed (HTTP 403): DEVICE_REVOKED: This device has been revoked."},
      {"session check", false, true, "Session check failed (HTTP 403): DEVICE_REVOKED: This device has been revoked."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lumora_test::ResetService();
    settings.accountPassword = kPassword;
    SignIn();
    Control(u"revoke_device", u"{\"device_id\":\"" + settings.deviceId + u"\"}");
    if (c.dropAccessToken) settings.accessToken.clear();
    std::u16string error;
    if (c.viaCheckSession) {
      const SessionStatus status = CheckSession(settings);
      EXPECT_EQ(status.state, 1);
      error = status.message;
    } else {
      const OpenAIResponseResult result = TranslateRaw(settings, u"Line-1: a", u"");
      EXPECT_FALSE(result.ok);
      error = result.error;
    }
    EXPECT_EQ(U8(error), c.error);
    EXPECT_EQ(RequestCount(u"/v1/auth/login"), 1) << "only the first sign-in";
    EXPECT_EQ(ServiceState(u"revoked_devices"), settings.deviceId);
    const OpenAISettings stored = LoadSettings();
    for (const OpenAISettings* s : std::initializer_list<const OpenAISettings*>{&settings, &stored}) {
      EXPECT_EQ(s->accessToken, u"");
      EXPECT_EQ(s->refreshToken, u"");
      EXPECT_EQ(s->accountPassword, u"");
      EXPECT_EQ(s->accountEmail, kEmail);
    }
    // Later calls fail without a request until the user signs in again.
    EXPECT_FALSE(TranslateRaw(settings, u"Line-1: a", u"").ok);
    EXPECT_EQ(RequestCount(u"/v1/auth/login"), 1);
  }
}

TEST_P(SessionTest, OtherRefreshFailuresStillFallBackToThePassword) {
  SignIn();
  settings.accessToken.clear();
  ArmFault(uR"({"path":"/v1/auth/refresh","kind":"status","status":401,"body":{"code":"AUTH_REVOKED","message":"Refresh token is revoked."}})");
  std::u16string error;
  EXPECT_TRUE(EnsureAuthenticated(settings, error)) << U8(error);
  EXPECT_EQ(RequestCount(u"/v1/auth/login"), 2);
  ExpectTokensFromService();
}

// A configured address that is not an http(s) URL never falls back to the default
// host, where the sign-in body would carry the password.
TEST_P(SessionTest, UnusableServiceAddressSendsNothing) {
  struct Case {
    const char* name;
    std::u16string stored;
    std::optional<std::u16string> variable;
    const char* error;
  } cases[] = {
      {"variable without scheme", u"", u"127.0.0.1:9",
       "The service address '127.0.0.1:9' (LUMORA_API_BASE_URL) is not an http:// or https:// URL; nothing was sent."},
      {"stored without scheme", u"svc.example:8080", std::nullopt,
       "The service address 'svc.example:8080' (settings value LumoraApiBaseUrl) is not an http:// or https:// URL; "
       "nothing was sent."},
      {"other scheme", u"", u"ftp://svc.example",
       "The service address 'ftp://svc.example' (LUMORA_API_BASE_URL) is not an http:// or https:// URL; nothing "
       "was sent."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lumora_test::ScopedEnvironment scoped;
    if (c.variable) scoped.env().variables[kApiBaseUrlVariable] = *c.variable;
    settings.apiBaseUrl = c.stored;
    settings.accessToken.clear();
    settings.refreshToken = u"rt-1";
    std::u16string error;
    EXPECT_FALSE(LoginWithPassword(settings, error));
    EXPECT_EQ(U8(error), c.error);
    EXPECT_FALSE(EnsureAuthenticated(settings, error));
    EXPECT_EQ(U8(error), c.error);
    EXPECT_FALSE(IsNetworkError(error));
    EXPECT_EQ(U8(EffectiveBaseUrl(settings)), U8(c.variable ? *c.variable : c.stored));
    EXPECT_EQ(settings.refreshToken, u"rt-1");
    EXPECT_EQ(settings.accountPassword, kPassword);
  }
}

TEST_P(SessionTest, PasswordIsSentExactlyAsTyped) {
  Control(u"account", uR"({"email":"blank@example.com","password":" pw with blanks "})");
  settings.accountEmail = u"  blank@example.com ";
  struct Case {
    const char16_t* password;
    bool accepted;
  } cases[] = {{u" pw with blanks ", true}, {u"pw with blanks", false}, {u" pw with blanks  ", false}};
  for (const Case& c : cases) {
    settings.accountPassword = c.password;
    std::u16string error;
    EXPECT_EQ(LoginWithPassword(settings, error), c.accepted) << U8(c.password) << ": " << U8(error);
    EXPECT_EQ(U8(JsonGetString(JsonGetString(LoggedRequest(u"/v1/auth/login"), u"body"), u"password")),
              U8(c.password));
    EXPECT_EQ(U8(settings.accountEmail), "blank@example.com");
  }
  SaveSettings(settings);
  EXPECT_EQ(U8(LoadSettings().accountPassword), U8(settings.accountPassword));
}

// --- translation calls ----------------------------------------------------------

TEST_P(SessionTest, RawCallSendsItsBodyAndReturnsTheTranslation) {
  lumora_test::ScopedEnvironment scoped;
  SignIn();
  settings.model = u"  ";
  const OpenAIResponseResult result = TranslateRaw(settings, u"Translate.\r\n\r\nLine-1: Hello \"you\"\r\n", u"");
  ASSERT_TRUE(result.ok) << U8(result.error);
  EXPECT_EQ(result.httpStatus, 200u);
  EXPECT_EQ(U8(result.outputText), "Line-1: Uryyb \"lbh\"");
  const std::u16string requestId = u"00000000-0000-4000-8000-000000000003";  // after device and machine ids
  const std::u16string expected = u"{\"model\":\"gpt-5.2\",\"prompt\":\"Translate.\\r\\n\\r\\nLine-1: Hello "
                                  u"\\\"you\\\"\\r\\n\",\"doc_id\":\"hwp-" + requestId + u"\",\"job_id\":\"hwp-" +
                                  requestId + u"\",\"client_request_id\":\"" + requestId +
                                  u"\",\"client_version\":\"hwp-addon\"}";
  EXPECT_EQ(U8(result.requestJson), U8(expected));
  const std::u16string logged = LoggedRequest(kRawPath);
  EXPECT_EQ(U8(JsonGetString(logged, u"body")), U8(expected));
  EXPECT_EQ(JsonGetString(logged, u"authorization"), u"Bearer " + settings.accessToken);
  EXPECT_EQ(JsonGetString(logged, u"content_type"), u"application/json; charset=utf-8");
}

TEST_P(SessionTest, CallerJobIdIsTrimmedAndKept) {
  SignIn();
  const OpenAIResponseResult result = TranslateRaw(settings, u"Line-1: a", u"  job-7 ");
  ASSERT_TRUE(result.ok) << U8(result.error);
  EXPECT_NE(result.requestJson.find(u"\"job_id\":\"job-7\""), std::u16string::npos);
}

TEST_P(SessionTest, ReplyFieldVariantsAreRead) {
  SignIn();
  struct Case {
    const char16_t* fault;
    const char* output;
  } cases[] = {
      {uR"({"path":"/v1/translate/raw","kind":"override","set":{"output_text":"a\\nb"}})", "a\nb"},
      {uR"({"path":"/v1/translate/raw","kind":"override","remove":["output_text"],"set":{"text":"from text"}})",
       "from text"},
  };
  for (const Case& c : cases) {
    ArmFault(c.fault);
    const OpenAIResponseResult result = TranslateRaw(settings, u"Line-1: a", u"");
    EXPECT_TRUE(result.ok) << U8(result.error);
    EXPECT_EQ(U8(result.outputText), c.output);
  }
  ArmFault(uR"({"path":"/v1/translate/raw","kind":"override","set":{"output_text":""}})");
  const OpenAIResponseResult empty = TranslateRaw(settings, u"Line-1: a", u"");
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(U8(empty.error), "Lumora API returned an empty output_text.");
}

TEST_P(SessionTest, ServiceCanLeaveOutLineRecords) {
  SignIn();
  ArmFault(uR"({"path":"/v1/translate/raw","kind":"drop_lines","drop_lines":[2]})");
  const OpenAIResponseResult result = TranslateRaw(settings, u"Line-1: a\r\nLine-2: b\r\nLine-3: {{REDACTED_1}} c", u"");
  ASSERT_TRUE(result.ok) << U8(result.error);
  EXPECT_EQ(U8(result.outputText), "Line-1: n\r\nLine-3: {{REDACTED_1}} p");
}

TEST_P(SessionTest, ExpiredTokenIsRenewedAndTheSameBodySentOnce) {
  SignIn();
  Control(u"expire_tokens", u"{}");
  const OpenAIResponseResult result = TranslateRaw(settings, u"Line-1: a", u"");
  ASSERT_TRUE(result.ok) << U8(result.error);
  EXPECT_EQ(RequestCount(kRawPath), 2);
  EXPECT_EQ(RequestCount(u"/v1/auth/refresh"), 1);
  EXPECT_EQ(JsonGetString(LoggedRequest(kRawPath, 0), u"body"), result.requestJson);
  EXPECT_EQ(JsonGetString(LoggedRequest(kRawPath, 1), u"body"), result.requestJson);
  EXPECT_EQ(JsonGetString(LoggedRequest(kRawPath, 1), u"authorization"), u"Bearer " + settings.accessToken);
  ExpectTokensFromService();
}

TEST_P(SessionTest, RejectionOutcomes) {
  struct Case {
    const char* name;
    std::vector<const char16_t*> faults;
    uint32_t status;
    const char* error;
    int rawRequests;
  } cases[] = {
      {"server error is not retried",
       {uR"({"path":"/v1/translate/raw","kind":"status","status":500,"body":{"code":"E_X","message":"Broken"}})"},
       500, "HTTP 500: E_X: Broken", 1},
      {"second rejection ends the call",
       {uR"({"path":"/v1/translate/raw","kind":"status","status":401,"times":2,"body":{"code":"AUTH_X","message":"No"}})"},
       401, "HTTP 401: AUTH_X: No", 2},
      {"failed renewal",
       {uR"({"path":"/v1/translate/raw","kind":"status","status":403,"body":{"code":"AUTH_FORBIDDEN","message":"Gone"}})",
        uR"({"path":"/v1/auth/refresh","kind":"status","status":401,"body":{"code":"AUTH_REVOKED","message":"Refresh token is revoked."}})",
        uR"({"path":"/v1/auth/login","kind":"status","status":401,"body":{"code":"AUTH_INVALID_CREDENTIALS","message":"Invalid email or password."}})"},
       403,
       "Authentication failed during translation: Login failed (HTTP 401): AUTH_INVALID_CREDENTIALS: Invalid email or "
       "password.",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lumora_test::ResetService();
    SignIn();
    for (const char16_t* fault : c.faults) ArmFault(fault);
    const OpenAIResponseResult result = TranslateRaw(settings, u"Line-1: a", u"");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.httpStatus, c.status);
    EXPECT_EQ(U8(result.error), c.error);
    EXPECT_FALSE(result.responseBody.empty());
    EXPECT_EQ(RequestCount(kRawPath), c.rawRequests);
  }
}

TEST_P(SessionTest, StalledTranslationReportsTheTimeout) {
  SignIn();
  const std::u16string token = settings.accessToken;
  ArmFault(uR"({"path":"/v1/translate/raw","kind":"stall_body","partial_bytes":5})");
  const OpenAIResponseResult result = TranslateRaw(settings, u"Line-1: a", u"");
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.timedOut);
  EXPECT_NE(result.winError, 0u);
  EXPECT_EQ(result.httpStatus, 200u);
  EXPECT_EQ(U8(result.responseBody), "{\"out");
  EXPECT_EQ(settings.accessToken, token);
}

TEST_P(SessionTest, Pass1SendsItsBodyWithDefaults) {
  lumora_test::ScopedEnvironment scoped;
  SignIn();
  const OpenAIResponseResult result =
      TranslatePass1(settings, u" ", u"", u"[Line-1]: Hello\r\n[Line-2]: [[B]]x", u"", u"", u"shared-job");
  ASSERT_TRUE(result.ok) << U8(result.error);
  EXPECT_EQ(U8(result.outputText), "[Line-1]: Uryyb\r\n[Line-2]: [[B]]k");
  const std::u16string rid = u"00000000-0000-4000-8000-000000000003";
  const std::u16string expected =
      u"{\"sourceLang\":\"auto\",\"targetLang\":\"English\",\"contentType\":\"line_block_v1\",\"lineBlock\":"
      u"\"[Line-1]: Hello\\r\\n[Line-2]: [[B]]x\",\"options\":{\"domain\":\"general\",\"tone\":\"neutral\","
      u"\"preserveTokens\":true},\"doc_id\":\"hwp-pass1-" + rid + u"\",\"job_id\":\"shared-job\","
      u"\"client_request_id\":\"" + rid + u"\",\"client_version\":\"hwp-addon\",\"docId\":\"hwp-pass1-" + rid +
      u"\",\"clientRequestId\":\"" + rid + u"\",\"jobId\":\"shared-job\"}";
  EXPECT_EQ(U8(result.requestJson), U8(expected));
  EXPECT_EQ(U8(JsonGetString(LoggedRequest(u"/v2/translate/pass1"), u"body")), U8(expected));
}

TEST_P(SessionTest, Pass1AcceptsTheAlternativeKey) {
  SignIn();
  ArmFault(uR"({"path":"/v2/translate/pass1","kind":"override","remove":["lineBlock"],"set":{"translatedLineBlock":"[Line-1]: x"}})");
  const OpenAIResponseResult result = TranslatePass1(settings, u"ko", u"en", u"[Line-1]: a", u"law", u"formal", u"");
  EXPECT_TRUE(result.ok) << U8(result.error);
  EXPECT_EQ(U8(result.outputText), "[Line-1]: x");
  EXPECT_NE(result.requestJson.find(u"\"job_id\":\"hwp-pass1-"), std::u16string::npos);
}

TEST_P(SessionTest, Pass2CarriesStylesAndReadsItsFlags) {
  SignIn();
  const Pass2FormatResult result = FormatPass2(settings, u"Uryyb jbeyq", u"<b>Hello</b> world", u"");
  ASSERT_TRUE(result.ok) << U8(result.error);
  EXPECT_EQ(U8(result.formattedHtml), "<b>Uryyb</b> jbeyq");
  EXPECT_TRUE(result.appliedAnyFormatting);
  EXPECT_TRUE(result.stripHtmlEqualsLocked);
  const std::u16string expected =
      u"{\"hostApp\":\"word\",\"lockedTranslatedText\":\"Uryyb jbeyq\",\"sourceReferenceHtml\":\"<b>Hello</b> world\","
      u"\"options\":{\"allowBold\":true,\"allowItalic\":true,\"allowUnderline\":true,\"allowStrike\":true,"
      u"\"allowDoubleStrike\":false,\"allowFontSize\":true,\"allowFontColor\":true,\"allowBackgroundColor\":true,"
      u"\"preserveSemanticTokens\":true,\"dropIfLowConfidence\":true}}";
  EXPECT_EQ(U8(result.requestJson), U8(expected));

  ArmFault(uR"({"path":"/v2/format/pass2","kind":"override","remove":["appliedAnyFormatting"]})");
  const Pass2FormatResult partial = FormatPass2(settings, u"a", u"<i>b</i>", u"word");
  EXPECT_TRUE(partial.ok) << U8(partial.error);
  EXPECT_FALSE(partial.appliedAnyFormatting);
  EXPECT_TRUE(partial.stripHtmlEqualsLocked);
}

TEST_P(SessionTest, NoSecretReachesTheDebugLog) {
  lumora_test::ScopedEnvironment scoped;
  Registry().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
  ResetDebugLogSwitchForTesting();
  settings.accountPassword = u"pw-Secret-123";
  Control(u"account", uR"({"email":"user@example.com","password":"pw-Secret-123"})");
  std::vector<std::u16string> secrets{settings.accountPassword};
  SignIn();
  secrets.push_back(settings.accessToken);
  secrets.push_back(settings.refreshToken);
  Control(u"expire_tokens", u"{}");
  EXPECT_TRUE(TranslateRaw(settings, u"Line-1: a", u"").ok);
  secrets.push_back(settings.accessToken);
  secrets.push_back(settings.refreshToken);
  EXPECT_EQ(CheckSession(settings).state, 0);
  std::u16string message;
  EXPECT_TRUE(LogoutDevice(settings, message));
  Registry().DeleteTree(kDebugSwitchKey);
  ResetDebugLogSwitchForTesting();

  std::string log;
  for (const auto& [path, bytes] : scoped.env().files) log += bytes;
  EXPECT_NE(log.find("/v1/translate/raw"), std::string::npos) << "the calls were logged";
  for (const std::u16string& secret : secrets) {
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(log.find(U8(secret)), std::string::npos) << U8(secret);
  }
}

INSTANTIATE_TEST_SUITE_P(Schemes, SessionTest, testing::Values(Scheme::Http, Scheme::Https),
                         [](const auto& info) { return std::string(lumora_test::SchemeName(info.param)); });

}  // namespace session_cases
