// The per-batch work of the translate action: one batch translated on a worker
// task with up to three attempts, retry guidance and best-effort partial results.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "pipeline/line/line_protocol.h"
#include "service/translate.h"

inline constexpr int kMaxBatchAttempts = 3;

struct BatchWorkResult {
  bool ok = false;          // updates were obtained
  bool bestEffort = false;  // the updates cover only part of the batch
  bool empty = false;       // nothing to do or nothing obtained
  bool failed = false;      // a non-retryable error
  std::u16string error;
  LineTextMap updates;
};

// Sends one prompt to the raw endpoint; the default calls TranslateRaw.
using RawTranslateFn = std::function<OpenAIResponseResult(std::u16string_view prompt)>;

// Shared read-only by every batch task of a run.
struct BatchTaskContext {
  int maxAttempts = kMaxBatchAttempts;
  bool fakeMode = false;
  std::u16string fakePrefix;  // read on the UI thread before tasks start
  BatchPromptContext prompt;  // base prompt, placeholder flag, suffix
  RawTranslateFn translate;
  // Set once the run will use no further results (Stop, or a batch failed): no new
  // attempt starts; a request already in flight ends at its time-out at the latest.
  const std::atomic<bool>* cancel = nullptr;
};

// The service call of a run: TranslateRaw with the run's settings and request id.
RawTranslateFn MakeRawTranslator(OpenAISettings& settings, std::u16string requestId);

// Translates one batch; never throws. Worker-task safe: touches only its arguments
// and what `context.translate` reaches.
BatchWorkResult TranslateBatchWithRetry(const BatchTaskContext& context, const LineBatch& batch,
                                        const LineTextMap& linesMap);
