// Sign-out and the session check of the settings dialog.
#include "common/text.h"
#include "diag/debuglog.h"
#include "service/http.h"
#include "service/json.h"
#include "service/service_text.h"
#include "service/session.h"
#include "service/template.h"

namespace {

constexpr char16_t kRevokePath[] = u"/v1/devices/revoke";
constexpr char16_t kMePath[] = u"/v1/me";
constexpr char16_t kLoggedOut[] = u"Logged out.";
constexpr char16_t kLogoutFailed[] = u"Log out failed (HTTP %lu): %s";
constexpr char16_t kDeviceRevokedCode[] = u"DEVICE_REVOKED";
constexpr char16_t kRevokeBody[] = u"{\"device_id\":\"%s\"}";
constexpr char16_t kSignInPrompt[] = u"Sign in to enable translation.";
constexpr char16_t kSessionCheckFailed[] = u"Session check failed (HTTP %lu): %s";
constexpr char16_t kAuthenticated[] = u"Authenticated";

bool IsSuccessStatus(uint32_t status) { return status >= 200 && status <= 299; }

bool LogOutLocally(OpenAISettings& settings, std::u16string& message) {
  std::lock_guard<std::mutex> lock(SessionMutex());
  ClearTokens(settings, true);
  message = kLoggedOut;
  return true;
}

HttpResult GetMe(const OpenAISettings& settings, const std::u16string& token) {
  HttpResult reply = HttpRequest(ResolveEndpoint(settings, kMePath), u"GET", u"", BuildHeaders(token, false));
  DebugLogF(u"[OpenAI] GET %s -> HTTP %lu", kMePath, static_cast<unsigned long>(reply.httpStatus));
  return reply;
}

// Caller holds the lock: drops what an authentication failure invalidated.
void ForgetAfterAuthFailure(OpenAISettings& settings, std::u16string_view error) {
  if (IsAuthError(error)) ClearTokens(settings, IsRevokedError(error));
}

// A rejection that names a revoked device signs out; the reply stays as it is, and is
// reported as a failed check below.
bool SignedOutAfterRevocation(OpenAISettings& settings, const HttpResult& reply) {
  std::lock_guard<std::mutex> lock(SessionMutex());
  return SignOutIfDeviceRevoked(settings, ExtractApiError(reply.body));
}

// The reply to a rejected token: re-authenticate once and ask again.
bool RetryAfterRejection(OpenAISettings& settings, HttpResult& reply, SessionStatus& status) {
  std::u16string error;
  std::u16string token;
  bool renewed = false;
  {
    std::lock_guard<std::mutex> lock(SessionMutex());
    settings.accessToken.clear();
    renewed = Reauthenticate(settings, error);
    if (renewed) token = settings.accessToken;
    else ForgetAfterAuthFailure(settings, error);
  }
  if (!renewed) {
    status.state = IsNetworkError(error) ? 2 : 1;
    status.message = error;
    return false;
  }
  reply = GetMe(settings, token);
  if (!reply.ok) {
    status.state = 2;
    status.message = reply.error;
    return false;
  }
  return true;
}

}  // namespace

bool LogoutDevice(OpenAISettings& settings, std::u16string& message) {
  std::u16string error;
  if (!EnsureAuthenticated(settings, error)) {
    if (IsNetworkError(error)) {
      message = error;
      return false;
    }
    return LogOutLocally(settings, message);
  }
  std::u16string token;
  std::u16string deviceId;
  {
    std::lock_guard<std::mutex> lock(SessionMutex());
    EnsureDeviceId(settings);
    token = settings.accessToken;
    deviceId = settings.deviceId;
  }
  const HttpResult reply = HttpRequest(ResolveEndpoint(settings, kRevokePath), u"POST",
                                       FillTemplate(kRevokeBody, {JsonEscape(deviceId)}), BuildHeaders(token, true));
  DebugLogF(u"[OpenAI] POST %s -> HTTP %lu", kRevokePath, static_cast<unsigned long>(reply.httpStatus));
  if (!reply.ok) {
    message = reply.error;
    return false;
  }
  const uint32_t status = reply.httpStatus;
  if (IsSuccessStatus(status) || status == 401 || status == 403 || status == 404)
    return LogOutLocally(settings, message);
  const std::u16string apiError = ExtractApiError(reply.body);
  if (apiError.find(kDeviceRevokedCode) != std::u16string::npos) return LogOutLocally(settings, message);
  message = Format16(kLogoutFailed, static_cast<unsigned long>(status), apiError.c_str());
  return false;
}

SessionStatus CheckSession(OpenAISettings& settings) {
  SessionStatus status;
  std::u16string password;
  {
    std::lock_guard<std::mutex> lock(SessionMutex());
    status.email = TrimServiceText(settings.accountEmail);
    password = TrimServiceText(settings.accountPassword);
  }
  if (status.email.empty() || password.empty()) {
    status.message = kSignInPrompt;
    return status;
  }
  std::u16string error;
  if (!EnsureAuthenticated(settings, error)) {
    status.state = IsNetworkError(error) ? 2 : 1;
    if (status.state == 1) {
      std::lock_guard<std::mutex> lock(SessionMutex());
      ForgetAfterAuthFailure(settings, error);
    }
    status.message = error;
    return status;
  }
  std::u16string token;
  {
    std::lock_guard<std::mutex> lock(SessionMutex());
    token = settings.accessToken;
  }
  HttpResult reply = GetMe(settings, token);
  if (!reply.ok) {
    status.state = 2;
    status.message = reply.error;
    return status;
  }
  if ((reply.httpStatus == 401 || reply.httpStatus == 403) && !SignedOutAfterRevocation(settings, reply) &&
      !RetryAfterRejection(settings, reply, status))
    return status;
  if (!IsSuccessStatus(reply.httpStatus)) {
    const std::u16string apiError = ExtractApiError(reply.body);
    if (reply.httpStatus == 401 || reply.httpStatus == 403 || IsAuthError(apiError)) {
      std::lock_guard<std::mutex> lock(SessionMutex());
      ClearTokens(settings, IsRevokedError(apiError));
    }
    status.state = 1;
    status.message = Format16(kSessionCheckFailed, static_cast<unsigned long>(reply.httpStatus), apiError.c_str());
    return status;
  }
  std::u16string email = TrimServiceText(JsonGetString(reply.body, u"email"));
  {
    std::lock_guard<std::mutex> lock(SessionMutex());
    if (email.empty()) email = TrimServiceText(settings.accountEmail);
    if (!email.empty()) {
      settings.accountEmail = email;
      SaveAccountValues(settings);
    }
  }
  status.email = email;
  status.state = 0;
  status.message = kAuthenticated;
  return status;
}
