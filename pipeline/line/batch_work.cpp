#include "pipeline/line/batch_work.h"

#include <exception>
#include <utility>

#include "common/text.h"

namespace {

constexpr char16_t kWorkerException[] = u"Batch translation failed: %S";

// One attempt's reply: the text, or the outcome that ends or repeats the batch.
struct AttemptReply {
  bool failed = false;
  bool timedOut = false;
  std::u16string error;
  std::u16string text;
};

AttemptReply RunAttempt(const BatchTaskContext& context, const LineBatch& batch, std::u16string_view guidance) {
  AttemptReply reply;
  if (context.fakeMode) {
    reply.text = BuildFakeReply(batch, context.fakePrefix);
    return reply;
  }
  const OpenAIResponseResult result = context.translate(BuildBatchPrompt(context.prompt, batch, guidance));
  if (!result.ok && !result.timedOut) {
    reply.failed = true;
    reply.error = result.error;
  } else if (result.timedOut) {
    reply.timedOut = true;
  } else {
    reply.text = result.outputText;
  }
  return reply;
}

BatchWorkResult RetryLoop(const BatchTaskContext& context, const LineBatch& batch, const LineTextMap& linesMap) {
  BatchWorkResult result;
  if (linesMap.empty()) {
    result.empty = true;
    return result;
  }
  LineTextMap best;
  std::u16string guidance;
  for (int attempt = 1; attempt <= context.maxAttempts; ++attempt) {
    if (context.cancel && context.cancel->load()) break;
    const AttemptReply reply = RunAttempt(context, batch, guidance);
    if (reply.failed) {
      result.failed = true;
      result.error = reply.error;
      return result;
    }
    if (reply.timedOut) {
      guidance = BuildRetryGuidance(kRetryReasonTimedOut);
      continue;
    }
    BatchReplyMatch match = MatchReplyToBatch(linesMap, ParseLineReply(reply.text));
    if (match.updates.size() >= best.size()) best = match.updates;
    if (match.complete) {
      result.ok = true;
      result.updates = std::move(match.updates);
      return result;
    }
    guidance = BuildRetryGuidance(kRetryReasonMissingLines);
  }
  if (best.empty()) {
    result.empty = true;
  } else {
    result.ok = true;
    result.bestEffort = true;
    result.updates = std::move(best);
  }
  return result;
}

}  // namespace

RawTranslateFn MakeRawTranslator(OpenAISettings& settings, std::u16string requestId) {
  return [&settings, id = std::move(requestId)](std::u16string_view prompt) {
    return TranslateRaw(settings, prompt, id);
  };
}

BatchWorkResult TranslateBatchWithRetry(const BatchTaskContext& context, const LineBatch& batch,
                                        const LineTextMap& linesMap) {
  try {
    return RetryLoop(context, batch, linesMap);
  } catch (const std::exception& e) {
    BatchWorkResult result;
    result.failed = true;
    result.error = Format16(kWorkerException, e.what());
    return result;
  }
}
