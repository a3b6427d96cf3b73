#include "service/translate_frame.h"

#include "common/text.h"
#include "diag/debuglog.h"
#include "service/http.h"
#include "service/json.h"
#include "service/service_text.h"
#include "service/session.h"

namespace {

constexpr char16_t kTokenMissing[] = u"Access token is missing after authentication.";
constexpr char16_t kHttpFailure[] = u"HTTP %lu: %s";

HttpResult Post(const OpenAISettings& settings, std::u16string_view path, const std::u16string& body,
                const std::u16string& token) {
  HttpResult reply = HttpRequest(ResolveEndpoint(settings, path), u"POST", body, BuildHeaders(token, true));
  DebugLogF(u"[OpenAI] POST %s -> HTTP %lu (%u bytes)", std::u16string(path).c_str(),
            static_cast<unsigned long>(reply.httpStatus), static_cast<unsigned>(reply.body.size()));
  return reply;
}

// Caller saw 401/403: renew under the lock; the new token, or empty with the reason.
std::u16string RenewToken(OpenAISettings& settings, std::u16string& error) {
  std::lock_guard<std::mutex> lock(SessionMutex());
  settings.accessToken.clear();
  if (!Reauthenticate(settings, error)) return {};
  return TrimServiceText(settings.accessToken);
}

// A rejection that names a revoked device ends the session instead of renewing it.
bool SignedOutAfterRevocation(OpenAISettings& settings, const HttpResult& reply, const char16_t* authPrefix,
                              ServiceCallOutcome& outcome) {
  const std::u16string apiError = ExtractApiError(reply.body);
  {
    std::lock_guard<std::mutex> lock(SessionMutex());
    if (!SignOutIfDeviceRevoked(settings, apiError)) return false;
  }
  outcome.httpStatus = reply.httpStatus;
  outcome.responseBody = reply.body;
  outcome.error = authPrefix + Format16(kHttpFailure, static_cast<unsigned long>(reply.httpStatus), apiError.c_str());
  return true;
}

}  // namespace

bool RunServiceCall(OpenAISettings& settings, std::u16string_view path, const char16_t* authPrefix,
                    const BodyBuilder& buildBody, ServiceCallOutcome& outcome) {
  std::u16string error;
  if (!EnsureAuthenticated(settings, error)) {
    outcome.error = error;
    return false;
  }
  std::u16string token;
  std::u16string model;
  {
    std::lock_guard<std::mutex> lock(SessionMutex());
    token = TrimServiceText(settings.accessToken);
    model = settings.model;
  }
  if (token.empty()) {
    outcome.error = kTokenMissing;
    return false;
  }
  outcome.requestJson = buildBody(model);
  HttpResult reply = Post(settings, path, outcome.requestJson, token);
  if (reply.ok && (reply.httpStatus == 401 || reply.httpStatus == 403)) {
    if (SignedOutAfterRevocation(settings, reply, authPrefix, outcome)) return false;
    token = RenewToken(settings, error);
    if (token.empty()) {
      outcome.httpStatus = reply.httpStatus;
      outcome.responseBody = reply.body;
      outcome.error = authPrefix + error;
      return false;
    }
    reply = Post(settings, path, outcome.requestJson, token);
  }
  outcome.httpStatus = reply.httpStatus;
  outcome.responseBody = reply.body;
  if (!reply.ok) {
    outcome.timedOut = reply.timedOut;
    outcome.winError = reply.winError;
    outcome.error = reply.error;
    return false;
  }
  if (reply.httpStatus < 200 || reply.httpStatus > 299) {
    outcome.error = Format16(kHttpFailure, static_cast<unsigned long>(reply.httpStatus),
                             ExtractApiError(reply.body).c_str());
    return false;
  }
  return true;
}
