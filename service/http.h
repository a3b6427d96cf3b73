// The HTTP transport: turns a service path into a request target and sends one
// synchronous request per call (WinHTTP on Windows, libcurl on Linux). It knows
// nothing of JSON, tokens or retries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct OpenAISettings;

struct HttpEndpoint {
  std::u16string host;
  uint16_t port = 443;
  bool secure = true;
  std::u16string path;
  std::u16string error;  // non-empty: the configured address is unusable; HttpRequest sends nothing
};

struct HttpResult {
  bool ok = false;         // response received and its body read completely (any status)
  bool timedOut = false;   // the failing step ran into the receive/connect time-out
  uint32_t winError = 0;   // platform error code of the failing step from sending on
  uint32_t httpStatus = 0; // 0 when no response arrived
  std::u16string body;     // decoded from UTF-8, as much as was received
  std::u16string error;    // readable failure text, empty on success
};

inline constexpr char16_t kHttpUserAgent[] = u"LumoraHWP/1.0";
inline constexpr uint32_t kDefaultHttpTimeoutMs = 60000;
inline constexpr char16_t kApiBaseUrlVariable[] = u"LUMORA_API_BASE_URL";

// Process-wide transport options. Production keeps the defaults; tests shorten the
// time-out and point libcurl at a test CA bundle.
struct HttpTransportConfig {
  uint32_t timeoutMs = kDefaultHttpTimeoutMs;  // each phase: resolve, connect, send, receive
  std::string caBundlePath;                    // libcurl only; empty = system trust
};
HttpTransportConfig GetHttpTransportConfig();
void SetHttpTransportConfig(const HttpTransportConfig& config);

// The split of a full URL; what WinHttpCrackUrl reports for host, port, scheme and path.
struct CrackedUrl {
  std::u16string host;
  uint16_t port = 0;
  bool secure = false;
  std::u16string path;
};
// Platform URL split (WinHttpCrackUrl / libcurl's URL parser); false when rejected.
bool CrackUrl(const std::u16string& url, CrackedUrl& out);

// The base URL requests go to: settings, then LUMORA_API_BASE_URL, then the default.
// A configured value that is not a usable http(s) address is an error, never a silent
// fall-back to the default host: the sign-in body carries the password.
struct BaseUrlChoice {
  std::u16string url;    // without trailing slashes; the offending value when `error` is set
  std::u16string error;  // non-empty: nothing may be sent
};
BaseUrlChoice ChooseBaseUrl(const OpenAISettings& settings);
// The base URL in effect (ChooseBaseUrl's url).
std::u16string EffectiveBaseUrl(const OpenAISettings& settings);
// True when `url` is an http:// or https:// address that the platform can split.
bool IsUsableBaseUrl(std::u16string_view url);
// Settings and a service path ("/v1/me") → host, port, scheme and request path, or
// an endpoint whose `error` names an unusable configured address.
HttpEndpoint ResolveEndpoint(const OpenAISettings& settings, std::u16string_view servicePath);
// True for this machine's own addresses (localhost, 127.x.x.x, ::1). They are always
// reached directly: a proxy the system or the environment names for the user's other
// traffic cannot reach a service on the user's own machine.
bool IsLoopbackHost(std::u16string_view host);
// Bearer token (may be empty) and JSON flag → the additional request headers.
std::u16string BuildHeaders(std::u16string_view accessToken, bool jsonBody);
// One request ("GET"/"POST"); never throws; every outcome is in the result. An
// endpoint carrying an error sends nothing and returns that error.
HttpResult HttpRequest(const HttpEndpoint& endpoint, std::u16string_view method,
                       std::u16string_view body, std::u16string_view headers);
