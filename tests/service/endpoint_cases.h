// Endpoint resolution and request headers, shared by the native and the Windows
// test programs: both URL splitters must give the same answers.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "common/text.h"
#include "service/http.h"
#include "settings/settings.h"
#include "support/test_environment.h"

namespace endpoint_cases {

struct ResolveCase {
  const char* name;
  std::u16string settingsBaseUrl;
  std::optional<std::u16string> variable;
  std::u16string host;
  uint16_t port;
  bool secure;
  std::u16string path;
  bool rejected = false;  // an error names the value and nothing may be sent
};

const std::u16string kDefaultHost = u"api.lumora.ai";

std::u16string LongUrl(size_t units) {
  std::u16string url = u"http://env.example/";
  url.append(units - url.size(), u'p');
  return url;
}

class ResolveEndpointTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveEndpointTest, SplitsBaseUrlAndPath) {
  lumora_test::ScopedEnvironment scoped;
  if (GetParam().variable) scoped.env().variables[kApiBaseUrlVariable] = *GetParam().variable;
  OpenAISettings settings;
  settings.apiBaseUrl = GetParam().settingsBaseUrl;
  const HttpEndpoint endpoint = ResolveEndpoint(settings, u"/v1/me");
  if (GetParam().rejected) {
    const std::u16string value = GetParam().variable ? *GetParam().variable : GetParam().settingsBaseUrl;
    EXPECT_NE(endpoint.error.find(value.substr(0, 40)), std::u16string::npos) << Utf16ToUtf8(endpoint.error);
    const HttpResult result = HttpRequest(endpoint, u"GET", u"", u"");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.httpStatus, 0u);
    EXPECT_EQ(result.error, endpoint.error);
    return;
  }
  EXPECT_EQ(endpoint.error, u"");
  EXPECT_EQ(Utf16ToUtf8(endpoint.host), Utf16ToUtf8(GetParam().host));
  EXPECT_EQ(endpoint.port, GetParam().port);
  EXPECT_EQ(endpoint.secure, GetParam().secure);
  EXPECT_EQ(Utf16ToUtf8(endpoint.path), Utf16ToUtf8(GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveEndpointTest,
    testing::Values(
        ResolveCase{"HttpsPortTrailingSlash", u"https://svc.example:8443/", {}, u"svc.example", 8443, true, u"/v1/me"},
        ResolveCase{"HttpDefaultPort", u"http://svc.example", {}, u"svc.example", 80, false, u"/v1/me"},
        ResolveCase{"HttpsDefaultPort", u"https://svc.example", {}, u"svc.example", 443, true, u"/v1/me"},
        ResolveCase{"NoSchemeIsRejected", u"svc.example", {}, u"", 0, false, u"", true},
        ResolveCase{"HostAndPortWithoutSchemeIsRejected", u"127.0.0.1:9", {}, u"", 0, false, u"", true},
        ResolveCase{"OtherSchemeIsRejected", u"ftp://svc.example", {}, u"", 0, false, u"", true},
        ResolveCase{"VariableWithoutSchemeIsRejected", u"", u"127.0.0.1:9", u"", 0, false, u"", true},
        ResolveCase{"SchemeInCapitals", u"HTTPS://svc.example", {}, u"svc.example", 443, true, u"/v1/me"},
        ResolveCase{"PathPrefix", u"https://svc.example/api", {}, u"svc.example", 443, true, u"/api/v1/me"},
        ResolveCase{"BlanksAndSeveralSlashes", u"  http://svc.example:81///  ", {}, u"svc.example", 81, false,
                    u"/v1/me"},
        ResolveCase{"HostTooLongForItsBufferIsRejected", u"https://" + std::u16string(600, u'h') + u".example", {},
                    u"", 0, false, u"", true},
        ResolveCase{"EmptyUsesDefault", u"", {}, kDefaultHost, 443, true, u"/v1/me"},
        ResolveCase{"VariableWhenSettingsEmpty", u"", u" http://env.example:9000/ ", u"env.example", 9000, false,
                    u"/v1/me"},
        ResolveCase{"VariableWhenSettingsHoldTheDefault", kDefaultApiBaseUrl, u"http://env.example:9000",
                    u"env.example", 9000, false, u"/v1/me"},
        ResolveCase{"ConfiguredUrlBeatsVariable", u"https://svc.example", u"http://env.example:9000",
                    u"svc.example", 443, true, u"/v1/me"},
        ResolveCase{"EmptyVariableIgnored", u"", u"", kDefaultHost, 443, true, u"/v1/me"},
        ResolveCase{"BlankVariableIgnored", u"", u"   ", kDefaultHost, 443, true, u"/v1/me"},
        ResolveCase{"VariableOf1023UnitsUsed", u"", LongUrl(1023), u"env.example", 80, false,
                    LongUrl(1023).substr(18) + u"/v1/me"},
        ResolveCase{"VariableOf1024UnitsIsRejected", u"", LongUrl(1024), u"", 0, false, u"", true},
        ResolveCase{"VariableOf2000UnitsIsRejected", u"", LongUrl(2000), u"", 0, false, u"", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeaderCase {
  const char* name;
  std::u16string token;
  bool json;
  std::u16string expected;
};

class BuildHeadersTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(BuildHeadersTest, BuildsTheAdditionalHeaders) {
  EXPECT_EQ(BuildHeaders(GetParam().token, GetParam().json), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildHeadersTest,
    testing::Values(HeaderCase{"Neither", u"", false, u""},
                    HeaderCase{"TokenOnly", u"tok", false, u"Authorization: Bearer tok\r\n"},
                    HeaderCase{"JsonOnly", u"", true, u"Content-Type: application/json; charset=utf-8"},
                    HeaderCase{"Both", u"tok", true,
                               u"Authorization: Bearer tok\r\nContent-Type: application/json; charset=utf-8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Loopback hosts bypass any proxy; everything else may be a remote name.
TEST(LoopbackHost, OnlyThisMachinesOwnAddresses) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"127.0.0.1", true},         {u"127.1.2.3", true},      {u"localhost", true},
      {u"LocalHost", true},         {u"::1", true},            {u"[::1]", true},
      {u"", false},                 {u"128.0.0.1", false},     {u"127.0.0.1.example.com", false},
      {u"localhost.example", false}, {u"127.0.0", false},      {u"127..0.1", false},
      {u"api.lumora.ai", false},    {u"::2", false},           {u"1127.0.0.1", false},
  };
  for (const auto& [host, loopback] : cases) EXPECT_EQ(IsLoopbackHost(host), loopback) << Utf16ToUtf8(host);
}

}  // namespace endpoint_cases
