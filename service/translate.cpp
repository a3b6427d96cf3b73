// The raw, pass-1 and pass-2 translation calls: their bodies and result fields.
#include "service/translate.h"

#include "service/json.h"
#include "service/service_text.h"
#include "service/session.h"
#include "service/template.h"
#include "service/translate_frame.h"

namespace {

constexpr char16_t kRawPath[] = u"/v1/translate/raw";
constexpr char16_t kPass1Path[] = u"/v2/translate/pass1";
constexpr char16_t kPass2Path[] = u"/v2/format/pass2";
constexpr char16_t kRawAuthPrefix[] = u"Authentication failed during translation: ";
constexpr char16_t kPass1AuthPrefix[] = u"Authentication failed during pass1 translation: ";
constexpr char16_t kPass2AuthPrefix[] = u"Authentication failed during pass2 formatting: ";
constexpr char16_t kRawEmpty[] = u"Lumora API returned an empty output_text.";
constexpr char16_t kPass1Empty[] = u"Lumora pass1 API returned an empty lineBlock.";
constexpr char16_t kPass2Empty[] = u"Lumora pass2 API returned an empty formattedTranslatedHtml.";
constexpr char16_t kRawBody[] =
    u"{\"model\":\"%s\",\"prompt\":\"%s\",\"doc_id\":\"%s\",\"job_id\":\"%s\",\"client_request_id\":\"%s\","
    u"\"client_version\":\"%s\"}";
constexpr char16_t kPass1Body[] =
    u"{\"sourceLang\":\"%s\",\"targetLang\":\"%s\",\"contentType\":\"line_block_v1\",\"lineBlock\":\"%s\","
    u"\"options\":{\"domain\":\"%s\",\"tone\":\"%s\",\"preserveTokens\":true},\"doc_id\":\"%s\",\"job_id\":\"%s\","
    u"\"client_request_id\":\"%s\",\"client_version\":\"%s\",\"docId\":\"%s\",\"clientRequestId\":\"%s\","
    u"\"jobId\":\"%s\"}";
constexpr char16_t kPass2Body[] =
    u"{\"hostApp\":\"%s\",\"lockedTranslatedText\":\"%s\",\"sourceReferenceHtml\":\"%s\",\"options\":{"
    u"\"allowBold\":true,\"allowItalic\":true,\"allowUnderline\":true,\"allowStrike\":true,"
    u"\"allowDoubleStrike\":%s,\"allowFontSize\":true,\"allowFontColor\":true,\"allowBackgroundColor\":true,"
    u"\"preserveSemanticTokens\":true,\"dropIfLowConfidence\":true}}";

std::u16string OrDefault(std::u16string_view value, const char16_t* fallback) {
  std::u16string trimmed = TrimServiceText(value);
  return trimmed.empty() ? std::u16string(fallback) : trimmed;
}

}  // namespace

OpenAIResponseResult TranslateRaw(OpenAISettings& settings, std::u16string_view prompt, std::u16string_view jobId) {
  const std::u16string requestId = NewClientId();
  const std::u16string docId = u"hwp-" + requestId;
  const std::u16string job = OrDefault(jobId, docId.c_str());
  const BodyBuilder build = [&](const std::u16string& model) {
    return FillTemplate(kRawBody, {JsonEscape(OrDefault(model, kDefaultModel)), JsonEscape(prompt),
                                   JsonEscape(docId), JsonEscape(job), JsonEscape(requestId),
                                   JsonEscape(kClientVersion)});
  };
  ServiceCallOutcome outcome;
  OpenAIResponseResult result;
  const bool replied = RunServiceCall(settings, kRawPath, kRawAuthPrefix, build, outcome);
  CopyOutcome(outcome, result);
  if (!replied) return result;
  std::u16string text = JsonGetString(result.responseBody, u"output_text");
  if (text.empty()) text = JsonGetString(result.responseBody, u"text");
  text = JsonUnescape(text);
  if (text.empty()) {
    result.error = kRawEmpty;
    return result;
  }
  result.ok = true;
  result.outputText = text;
  return result;
}

OpenAIResponseResult TranslatePass1(OpenAISettings& settings, std::u16string_view sourceLang,
                                    std::u16string_view targetLang, std::u16string_view lineBlock,
                                    std::u16string_view domain, std::u16string_view tone, std::u16string_view jobId) {
  const std::u16string requestId = NewClientId();
  const std::u16string docId = u"hwp-pass1-" + requestId;
  const std::u16string job = OrDefault(jobId, docId.c_str());
  const BodyBuilder build = [&](const std::u16string&) {
    return FillTemplate(kPass1Body,
                        {JsonEscape(OrDefault(sourceLang, u"auto")), JsonEscape(OrDefault(targetLang, u"English")),
                         JsonEscape(lineBlock), JsonEscape(OrDefault(domain, u"general")),
                         JsonEscape(OrDefault(tone, u"neutral")), JsonEscape(docId), JsonEscape(job),
                         JsonEscape(requestId), JsonEscape(kClientVersion), JsonEscape(docId),
                         JsonEscape(requestId), JsonEscape(job)});
  };
  ServiceCallOutcome outcome;
  OpenAIResponseResult result;
  const bool replied = RunServiceCall(settings, kPass1Path, kPass1AuthPrefix, build, outcome);
  CopyOutcome(outcome, result);
  if (!replied) return result;
  std::u16string block = JsonGetString(result.responseBody, u"lineBlock");
  if (block.empty()) block = JsonGetString(result.responseBody, u"translatedLineBlock");
  if (block.empty()) {
    result.error = kPass1Empty;
    return result;
  }
  result.ok = true;
  result.outputText = block;
  return result;
}

Pass2FormatResult FormatPass2(OpenAISettings& settings, std::u16string_view lockedTranslatedText,
                              std::u16string_view sourceReferenceHtml, std::u16string_view hostApp) {
  const BodyBuilder build = [&](const std::u16string&) {
    return FillTemplate(kPass2Body, {JsonEscape(OrDefault(hostApp, u"word")), JsonEscape(lockedTranslatedText),
                                     JsonEscape(sourceReferenceHtml), u"false"});
  };
  ServiceCallOutcome outcome;
  Pass2FormatResult result;
  const bool replied = RunServiceCall(settings, kPass2Path, kPass2AuthPrefix, build, outcome);
  CopyOutcome(outcome, result);
  if (!replied) return result;
  result.formattedHtml = JsonGetString(result.responseBody, u"formattedTranslatedHtml");
  if (result.formattedHtml.empty()) {
    result.error = kPass2Empty;
    return result;
  }
  result.appliedAnyFormatting = JsonGetBool(result.responseBody, u"appliedAnyFormatting");
  result.stripHtmlEqualsLocked = JsonGetBool(result.responseBody, u"stripHtmlEqualsLocked");
  result.reasonIfFalse = JsonGetString(result.responseBody, u"reasonIfFalse");
  result.ok = true;
  return result;
}
