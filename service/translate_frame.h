// The frame shared by the translation calls: session, send, one resend after a
// rejected token, status check. Internal to the service client.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "settings/settings.h"

struct ServiceCallOutcome {
  bool timedOut = false;
  uint32_t winError = 0;
  uint32_t httpStatus = 0;
  std::u16string requestJson;
  std::u16string responseBody;
  std::u16string error;
};

// Builds the body from the token-time copy of the model.
using BodyBuilder = std::function<std::u16string(const std::u16string& model)>;

// True when a 2xx reply is in outcome.responseBody, ready for the caller to read.
bool RunServiceCall(OpenAISettings& settings, std::u16string_view path, const char16_t* authPrefix,
                    const BodyBuilder& buildBody, ServiceCallOutcome& outcome);

// Copies the frame's fields into a call's result record.
template <typename Result>
void CopyOutcome(const ServiceCallOutcome& outcome, Result& result) {
  result.timedOut = outcome.timedOut;
  result.winError = outcome.winError;
  result.httpStatus = outcome.httpStatus;
  result.requestJson = outcome.requestJson;
  result.responseBody = outcome.responseBody;
  result.error = outcome.error;
}
