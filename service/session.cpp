// Sign-in, token renewal and sign-out against the account endpoints.
#include "service/session.h"

#include "common/text.h"
#include "diag/debuglog.h"
#include "service/http.h"
#include "service/json.h"
#include "service/service_text.h"
#include "service/template.h"

namespace {

constexpr char16_t kLoginPath[] = u"/v1/auth/login";
constexpr char16_t kRefreshPath[] = u"/v1/auth/refresh";
constexpr char16_t kRefreshEmpty[] = u"Refresh token is empty.";
constexpr char16_t kRefreshIncomplete[] = u"Refresh succeeded but token payload was incomplete.";
constexpr char16_t kRefreshFailed[] = u"Refresh failed (HTTP %lu): %s";
constexpr char16_t kCredentialsRequired[] = u"Email/password are required. Open Settings and click Sign In.";
constexpr char16_t kLoginIncomplete[] = u"Login succeeded but token payload was incomplete.";
constexpr char16_t kLoginFailed[] = u"Login failed (HTTP %lu): %s";
constexpr char16_t kAuthenticationFailed[] = u"Authentication failed.";
constexpr char16_t kConfigureAccount[] =
    u"Authentication failed. Configure account email/password in Settings and sign in.";
constexpr char16_t kRefreshBody[] = u"{\"refresh_token\":\"%s\",\"device_id\":\"%s\",\"machine_id\":\"%s\"}";
constexpr char16_t kLoginBody[] =
    u"{\"email\":\"%s\",\"password\":\"%s\",\"device_id\":\"%s\",\"machine_id\":\"%s\","
    u"\"device_name\":\"LumoraHWP\"}";

bool IsSuccessStatus(uint32_t status) { return status >= 200 && status <= 299; }

// Stores both tokens of a 2xx reply; otherwise the failure text.
bool ReadTokenReply(const HttpResult& reply, OpenAISettings& settings, const char16_t* incomplete,
                    const char16_t* statusFormat, std::u16string& error) {
  if (!reply.ok) {
    error = reply.error;
    return false;
  }
  if (!IsSuccessStatus(reply.httpStatus)) {
    error = Format16(statusFormat, static_cast<unsigned long>(reply.httpStatus),
                     ExtractApiError(reply.body).c_str());
    return false;
  }
  const std::u16string access = TrimServiceText(JsonGetString(reply.body, u"access_token"));
  const std::u16string refresh = TrimServiceText(JsonGetString(reply.body, u"refresh_token"));
  if (access.empty() || refresh.empty()) {
    error = incomplete;
    return false;
  }
  settings.accessToken = access;
  settings.refreshToken = refresh;
  SaveAccountValues(settings);
  return true;
}

HttpResult PostJson(const OpenAISettings& settings, const char16_t* path, const std::u16string& body) {
  HttpResult reply = HttpRequest(ResolveEndpoint(settings, path), u"POST", body, BuildHeaders(u"", true));
  DebugLogF(u"[OpenAI] POST %s -> HTTP %lu (%u bytes)", path, static_cast<unsigned long>(reply.httpStatus),
            static_cast<unsigned>(reply.body.size()));
  return reply;
}

bool ContainsAny(std::u16string_view text, std::initializer_list<const char16_t*> words) {
  const std::u16string lower = LowerServiceText(text);
  for (const char16_t* word : words)
    if (lower.find(word) != std::u16string::npos) return true;
  return false;
}

}  // namespace

std::mutex& SessionMutex() {
  static std::mutex mutex;
  return mutex;
}

void EnsureDeviceId(OpenAISettings& settings) {
  settings.deviceId = TrimServiceText(settings.deviceId);
  if (!settings.deviceId.empty()) return;
  settings.deviceId = NewClientId();
  SaveAccountValues(settings);
}

void ClearTokens(OpenAISettings& settings, bool alsoPassword) {
  settings.accessToken.clear();
  settings.refreshToken.clear();
  if (alsoPassword) settings.accountPassword.clear();
  SaveAccountValues(settings);
}

bool SignOutIfDeviceRevoked(OpenAISettings& settings, std::u16string_view error) {
  if (!IsDeviceRevokedError(error)) return false;
  DebugLogF(u"[OpenAI] Device revoked; signed out.");
  ClearTokens(settings, true);
  return true;
}

bool RefreshSession(OpenAISettings& settings, std::u16string& error) {
  const std::u16string refresh = TrimServiceText(settings.refreshToken);
  if (refresh.empty()) {
    error = kRefreshEmpty;
    return false;
  }
  EnsureDeviceId(settings);
  const std::u16string body = FillTemplate(
      kRefreshBody, {JsonEscape(refresh), JsonEscape(settings.deviceId), JsonEscape(GetOrCreateMachineId())});
  const HttpResult reply = PostJson(settings, kRefreshPath, body);
  const bool ok = ReadTokenReply(reply, settings, kRefreshIncomplete, kRefreshFailed, error);
  if (!ok) DebugLogF(u"[OpenAI] Token refresh failed: %s", error.c_str());
  return ok;
}

bool LoginWithPassword(OpenAISettings& settings, std::u16string& error) {
  settings.accountEmail = TrimServiceText(settings.accountEmail);
  // The password goes out exactly as typed; blanks alone count as no password.
  if (settings.accountEmail.empty() || TrimServiceText(settings.accountPassword).empty()) {
    error = kCredentialsRequired;
    return false;
  }
  EnsureDeviceId(settings);
  const std::u16string body =
      FillTemplate(kLoginBody, {JsonEscape(settings.accountEmail), JsonEscape(settings.accountPassword),
                                JsonEscape(settings.deviceId), JsonEscape(GetOrCreateMachineId())});
  const HttpResult reply = PostJson(settings, kLoginPath, body);
  const bool ok = ReadTokenReply(reply, settings, kLoginIncomplete, kLoginFailed, error);
  if (!ok) DebugLogF(u"[OpenAI] Sign-in failed: %s", error.c_str());
  return ok;
}

bool Reauthenticate(OpenAISettings& settings, std::u16string& error) {
  std::u16string refreshError;
  if (RefreshSession(settings, refreshError)) {
    error.clear();
    return true;
  }
  // Signing in with the stored password would re-activate a revoked device.
  if (SignOutIfDeviceRevoked(settings, refreshError)) {
    error = refreshError;
    return false;
  }
  std::u16string loginError;
  if (!TrimServiceText(settings.accountEmail).empty() && !TrimServiceText(settings.accountPassword).empty()) {
    if (LoginWithPassword(settings, loginError)) {
      error.clear();
      return true;
    }
  }
  if (IsRevokedError(refreshError)) ClearTokens(settings, false);
  error = !loginError.empty() ? loginError : !refreshError.empty() ? refreshError : kAuthenticationFailed;
  return false;
}

bool EnsureAuthenticated(OpenAISettings& settings, std::u16string& error) {
  std::lock_guard<std::mutex> lock(SessionMutex());
  EnsureDeviceId(settings);
  if (!TrimServiceText(settings.accessToken).empty()) {
    error.clear();
    return true;
  }
  if (Reauthenticate(settings, error)) return true;
  if (error.empty()) error = kConfigureAccount;
  return false;
}

bool IsNetworkError(std::u16string_view text) {
  return ContainsAny(text, {u"timeout", u"timed out", u"network", u"winhttp", u"connect", u"connection",
                            u"resolved"});
}

bool IsAuthError(std::u16string_view text) {
  return ContainsAny(text, {u"auth_", u"device_", u"invalid email or password", u"authentication failed",
                            u"http 401", u"http 403"});
}

bool IsDeviceRevokedError(std::u16string_view text) { return ContainsAny(text, {u"device_revoked"}); }

bool IsRevokedError(std::u16string_view text) {
  return ContainsAny(text, {u"auth_revoked", u"device_revoked", u"device_limit", u"refresh token is revoked"});
}
