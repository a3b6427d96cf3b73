// Transport behaviour against the reference service over HTTP and HTTPS, shared by
// the libcurl (native) and WinHTTP (Wine) test programs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <winhttp.h>
#endif

#include "common/text.h"
#include "reference_service.h"
#include "service/http.h"
#include "service/json.h"
#include "service/session.h"

namespace transport_cases {

using lumora_test::ArmFault;
using lumora_test::LoggedRequest;
using lumora_test::Scheme;
using lumora_test::ServiceEndpoint;

std::string U8(std::u16string_view text) { return Utf16ToUtf8(text); }

class TransportTest : public lumora_test::ReferenceServiceTest, public testing::WithParamInterface<Scheme> {
 protected:
  HttpResult Send(std::u16string_view method, std::u16string_view path, std::u16string_view body = u"",
                  std::u16string_view headers = u"") {
    return HttpRequest(ServiceEndpoint(GetParam(), path), method, body, headers);
  }
};

TEST_P(TransportTest, RejectionWithJsonBodyIsAResponse) {
  const HttpResult reply = Send(u"GET", u"/v1/me");
  EXPECT_TRUE(reply.ok) << U8(reply.error);
  EXPECT_EQ(reply.httpStatus, 401u);
  EXPECT_EQ(reply.error, u"");
  EXPECT_EQ(U8(ExtractApiError(reply.body)), "AUTH_MISSING_TOKEN: Authorization header is missing.");
}

TEST_P(TransportTest, SendsBodyAndHeadersAsGiven) {
  const std::u16string body = uR"({"email":"user@example.com","password":"비밀 \"pw\"","device_id":"D"})";
  const HttpResult reply = Send(u"POST", u"/v1/auth/login", body, BuildHeaders(u"tok-1", true));
  ASSERT_TRUE(reply.ok) << U8(reply.error);
  EXPECT_EQ(reply.httpStatus, 401u);  // wrong password, but the request arrived intact
  const std::u16string logged = LoggedRequest(u"/v1/auth/login");
  EXPECT_EQ(U8(JsonGetString(logged, u"body")), U8(body));
  EXPECT_EQ(JsonGetString(logged, u"method"), u"POST");
  EXPECT_EQ(JsonGetString(logged, u"user_agent"), kHttpUserAgent);
  EXPECT_EQ(JsonGetString(logged, u"authorization"), u"Bearer tok-1");
  EXPECT_EQ(JsonGetString(logged, u"content_type"), u"application/json; charset=utf-8");
  EXPECT_EQ(JsonGetString(logged, u"scheme"), GetParam() == Scheme::Http ? u"http" : u"https");
}

TEST_P(TransportTest, ErrorStatusesKeepTheirBodies) {
  struct Case {
    const char16_t* fault;
    uint32_t status;
    const char* body;
  } cases[] = {
      {uR"({"path":"/v1/me","kind":"status","status":500,"body":{"code":"E_DOWN","message":"Down"}})", 500,
       R"({"code": "E_DOWN", "message": "Down"})"},
      {uR"({"path":"/v1/me","kind":"status","status":503,"body":"plain failure 한"})", 503, "plain failure 한"},
      {uR"({"path":"/v1/me","kind":"status","status":404,"body":""})", 404, ""},
  };
  for (const Case& c : cases) {
    ArmFault(c.fault);
    const HttpResult reply = Send(u"GET", u"/v1/me");
    EXPECT_TRUE(reply.ok) << U8(reply.error);
    EXPECT_EQ(reply.httpStatus, c.status);
    EXPECT_EQ(U8(reply.body), c.body);
  }
}

TEST_P(TransportTest, BodyThatStallsTimesOutAndKeepsWhatArrived) {
  ArmFault(uR"({"path":"/v1/me","kind":"stall_body","partial_bytes":9})");
  const HttpResult reply = Send(u"GET", u"/v1/me");
  EXPECT_FALSE(reply.ok);
  EXPECT_TRUE(reply.timedOut);
  EXPECT_EQ(reply.httpStatus, 200u);
  EXPECT_EQ(U8(reply.body), R"({"code": )");
  EXPECT_NE(reply.error.find(u"timeout after 1500 ms"), std::u16string::npos) << U8(reply.error);
  EXPECT_NE(reply.winError, 0u);
  EXPECT_TRUE(IsNetworkError(reply.error));
#ifdef _WIN32
  EXPECT_TRUE(reply.error.starts_with(u"WinHttpReadData failed") ||
              reply.error.starts_with(u"WinHttpQueryDataAvailable failed")) << U8(reply.error);
#else
  EXPECT_TRUE(reply.error.starts_with(u"ReadData failed")) << U8(reply.error);
#endif
}

TEST_P(TransportTest, ServerThatAnswersLateWithinTheTimeoutIsFine) {
  ArmFault(uR"({"path":"/v1/me","kind":"slow_start","delay_ms":400})");
  const HttpResult reply = Send(u"GET", u"/v1/me");
  EXPECT_TRUE(reply.ok) << U8(reply.error);
  EXPECT_EQ(reply.httpStatus, 401u);
}

TEST_P(TransportTest, ServerThatNeverStartsTimesOutWithoutStatus) {
  ArmFault(uR"({"path":"/v1/me","kind":"hold","gate":"never"})");  // no answer until the client gives up
  const HttpResult reply = Send(u"GET", u"/v1/me");
  EXPECT_FALSE(reply.ok);
  EXPECT_TRUE(reply.timedOut);
  EXPECT_EQ(reply.httpStatus, 0u);
  EXPECT_EQ(reply.body, u"");
  EXPECT_NE(reply.error.find(u"timeout after 1500 ms"), std::u16string::npos) << U8(reply.error);
}

TEST_P(TransportTest, ClosedConnectionIsATransportFailure) {
  ArmFault(uR"({"path":"/v1/me","kind":"close"})");
  const HttpResult reply = Send(u"GET", u"/v1/me");
  EXPECT_FALSE(reply.ok);
  EXPECT_FALSE(reply.timedOut);
  EXPECT_EQ(reply.httpStatus, 0u);
  EXPECT_NE(reply.winError, 0u);
  EXPECT_TRUE(IsNetworkError(reply.error)) << U8(reply.error);
}

INSTANTIATE_TEST_SUITE_P(Schemes, TransportTest, testing::Values(Scheme::Http, Scheme::Https),
                         [](const auto& info) { return std::string(lumora_test::SchemeName(info.param)); });

using TransportRefusalTest = lumora_test::ReferenceServiceTest;

TEST_F(TransportRefusalTest, UntrustedCertificateIsRefused) {
  const HttpResult reply = HttpRequest(ServiceEndpoint(Scheme::Untrusted, u"/v1/me"), u"GET", u"", u"");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.httpStatus, 0u);
  EXPECT_NE(reply.winError, 0u);
  EXPECT_TRUE(IsNetworkError(reply.error)) << U8(reply.error);
  EXPECT_EQ(lumora_test::RequestCount(u"/v1/me"), 0);
}

TEST_F(TransportRefusalTest, NothingListeningIsATransportFailure) {
  // The service holds this port bound without listening, so nobody else can listen there.
  const uint16_t refused = lumora_test::ReferenceService().refused;
  ASSERT_NE(refused, 0);
  HttpEndpoint endpoint{u"127.0.0.1", refused, false, u"/v1/me", {}};
  const HttpResult reply = HttpRequest(endpoint, u"GET", u"", u"");
  EXPECT_FALSE(reply.ok);
  EXPECT_FALSE(reply.timedOut);
  EXPECT_EQ(reply.httpStatus, 0u);
  EXPECT_TRUE(IsNetworkError(reply.error)) << U8(reply.error);
}

// A user behind a proxy: this machine's own service is reached directly, other
// hosts through the proxy. The proxy is the system's WinHTTP setting on Windows
// (what "netsh winhttp set proxy" writes) and the environment's variables for
// libcurl; each test puts back what was there before.
class ProxyEnvironmentTest : public lumora_test::ReferenceServiceTest {
 protected:
  void SetUp() override {
    SaveProxySetting();
    lumora_test::ReferenceServiceTest::SetUp();
  }
  void TearDown() override {
    RestoreProxySetting();
    lumora_test::ReferenceServiceTest::TearDown();
  }

#ifdef _WIN32
  static constexpr wchar_t kConnectionsKey[] =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
  static constexpr wchar_t kWinHttpSettings[] = L"WinHttpSettings";

  void SaveProxySetting() {
    DWORD size = 0;
    hadSetting_ = RegGetValueW(HKEY_LOCAL_MACHINE, kConnectionsKey, kWinHttpSettings, RRF_RT_REG_BINARY, nullptr,
                               nullptr, &size) == ERROR_SUCCESS;
    saved_.assign(size, 0);
    if (hadSetting_ && size > 0)
      RegGetValueW(HKEY_LOCAL_MACHINE, kConnectionsKey, kWinHttpSettings, RRF_RT_REG_BINARY, nullptr, saved_.data(),
                   &size);
  }
  void RestoreProxySetting() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kConnectionsKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (hadSetting_)
      RegSetValueExW(key, kWinHttpSettings, 0, REG_BINARY, saved_.data(), static_cast<DWORD>(saved_.size()));
    else
      RegDeleteValueW(key, kWinHttpSettings);
    RegCloseKey(key);
  }
  // Every request now names this loopback port as its proxy, with no bypass list.
  static void UseProxy(uint16_t port) {
    std::wstring proxy = L"127.0.0.1:" + std::to_wstring(port);
    WINHTTP_PROXY_INFO info{WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.data(), nullptr};
    ASSERT_TRUE(WinHttpSetDefaultProxyConfiguration(&info)) << GetLastError();
  }

  bool hadSetting_ = false;
  std::vector<BYTE> saved_;
#else
  static constexpr const char* kVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                               "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

  void SaveProxySetting() {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void RestoreProxySetting() {
    for (const auto& [name, value] : saved_) SetVariable(name, value);
  }
  // Every request now names this loopback port as its proxy, with no exceptions listed.
  static void UseProxy(uint16_t port) {
    const std::string proxy = "http://127.0.0.1:" + std::to_string(port);
    for (const char* name : kVariables) SetVariable(name, std::nullopt);
    SetVariable("http_proxy", proxy);
    SetVariable("https_proxy", proxy);
  }
  static void SetVariable(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }

  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
#endif
};

TEST_F(ProxyEnvironmentTest, LoopbackServiceIsReachedDirectly) {
  UseProxy(lumora_test::ReferenceService().refused);  // a proxy that refuses every connection
  for (Scheme scheme : {Scheme::Http, Scheme::Https}) {
    const HttpResult reply = HttpRequest(ServiceEndpoint(scheme, u"/v1/me"), u"GET", u"", u"");
    EXPECT_TRUE(reply.ok) << lumora_test::SchemeName(scheme) << ": " << U8(reply.error);
    EXPECT_EQ(reply.httpStatus, 401u) << lumora_test::SchemeName(scheme);
    EXPECT_EQ(JsonGetString(LoggedRequest(u"/v1/me"), u"target"), u"/v1/me");
  }
}

TEST_F(ProxyEnvironmentTest, OtherHostsGoThroughTheProxy) {
  UseProxy(lumora_test::ReferenceService().http);  // the service answers as the proxy too
  const HttpEndpoint remote{u"lumora-remote.invalid", 80, false, u"/v1/me", {}};
  const HttpResult reply = HttpRequest(remote, u"GET", u"", u"");
  ASSERT_TRUE(reply.ok) << U8(reply.error);
  EXPECT_EQ(reply.httpStatus, 401u);
  // A request to a proxy names the whole URL (the default port may be spelled out).
  const std::string target = U8(JsonGetString(LoggedRequest(u"/v1/me"), u"target"));
  EXPECT_TRUE(target == "http://lumora-remote.invalid/v1/me" || target == "http://lumora-remote.invalid:80/v1/me")
      << target;
}

}  // namespace transport_cases
