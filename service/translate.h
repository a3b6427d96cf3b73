// The three translation calls of the service. Each makes sure a session exists,
// posts its JSON body with the bearer token, re-authenticates and resends once on
// 401/403, and returns the request, the raw reply and the extracted fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"

struct OpenAIResponseResult {
  bool ok = false;
  bool timedOut = false;
  uint32_t winError = 0;
  uint32_t httpStatus = 0;
  std::u16string requestJson;
  std::u16string responseBody;
  std::u16string outputText;
  std::u16string error;
};

struct Pass2FormatResult {
  bool ok = false;
  bool timedOut = false;
  uint32_t winError = 0;
  uint32_t httpStatus = 0;
  std::u16string requestJson;
  std::u16string responseBody;
  std::u16string formattedHtml;
  bool appliedAnyFormatting = false;
  bool stripHtmlEqualsLocked = false;
  std::u16string reasonIfFalse;
  std::u16string error;
};

inline constexpr char16_t kClientVersion[] = u"hwp-addon";

// Raw prompt → translated text ("/v1/translate/raw"). An empty job id gets one.
OpenAIResponseResult TranslateRaw(OpenAISettings& settings, std::u16string_view prompt, std::u16string_view jobId);
// "[Line-N]: text" block → translated block ("/v2/translate/pass1").
OpenAIResponseResult TranslatePass1(OpenAISettings& settings, std::u16string_view sourceLang,
                                    std::u16string_view targetLang, std::u16string_view lineBlock,
                                    std::u16string_view domain, std::u16string_view tone, std::u16string_view jobId);
// Locked translation + source HTML → formatted HTML ("/v2/format/pass2").
Pass2FormatResult FormatPass2(OpenAISettings& settings, std::u16string_view lockedTranslatedText,
                              std::u16string_view sourceReferenceHtml, std::u16string_view hostApp);
