// The first pass's batches: cutting the units into line blocks, the worker that
// translates one block on a worker task (attempts, retry after a time-out, source
// fallback), and the combination of the outcomes in batch order. The worker sees
// only its job; everything here is free of document and UI access.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/rich/line_block.h"
#include "pipeline/rich/rich_unit.h"
#include "service/translate.h"

// The request parameters every batch of a run shares.
struct Pass1RequestParams {
  std::u16string targetLanguage;
  std::u16string sourceLanguage = kRichSourceLanguage;
  std::u16string domain = kRichDomain;
  std::u16string tone = kRichTone;
  std::u16string documentId;   // for the trace; the endpoint names its own document
  std::u16string sharedJobId;  // one per pass, carried by every batch request
};

// Sends one line block to the pass-1 endpoint.
using Pass1TranslateFn =
    std::function<OpenAIResponseResult(const Pass1RequestParams& params, std::u16string_view lineBlock)>;

// TranslatePass1 over the run's settings record, which every task shares under the
// session lock (a token renewed by one task serves the others).
Pass1TranslateFn MakePass1Translator(OpenAISettings& settings);

struct Lm2Pass1BatchJob {
  uint32_t batchIndex = 0;
  std::u16string lineBlock;
  std::vector<int32_t> lineNumbers;  // the batch's units, in order
  Pass1RequestParams params;
  Pass1TranslateFn translate;
  bool allowSourceFallback = false;
  int maxAttempts = 1;
};

struct Lm2Pass1BatchOutcome {
  uint32_t batchIndex = 0;
  bool ok = false;
  std::u16string errorCode;
  std::u16string responseLineBlock;
  uint64_t latencyMs = 0;
  LineBlockMap lines;  // the batch's lines only
  int attempts = 0;
  bool timedOutSeen = false;
  bool sourceFallbackUsed = false;
  std::u16string fallbackReason;
};

inline constexpr char16_t kPass1ParseFailed[] = u"pass1_batch_parse_failed";
inline constexpr char16_t kPass1MissingLine[] = u"pass1_batch_missing_line_%d";
inline constexpr char16_t kPass1ApiFailed[] = u"pass1_batch_api_failed";
inline constexpr char16_t kPass1BatchFailed[] = u"pass1_batch_failed";
inline constexpr char16_t kPass1TimeoutFallback[] = u"pass1_timeout_retry_failed_fallback_source";
inline constexpr char16_t kPass1ApiFallback[] = u"pass1_api_failed_fallback_source";
inline constexpr char16_t kFakeTranslationPrefix[] = u"[FAKE] ";

// Translates one batch; never throws. Touches only the job and what its
// translate function reaches, so it runs on a worker task.
Lm2Pass1BatchOutcome RunPass1Batch(const Lm2Pass1BatchJob& job);

// One batch before it becomes a job.
struct Pass1Batch {
  uint32_t batchIndex = 0;
  std::u16string lineBlock;
  std::vector<int32_t> lineNumbers;
};

// The units' pass-1 input texts as one block, in unit order.
std::u16string BuildPass1RequestBlock(std::span<const RichUnit> units);
// The units cut in order into batches of `batchSize` (the last may be shorter).
std::vector<Pass1Batch> BuildPass1Batches(std::span<const RichUnit> units, int batchSize = kPass1BatchSize);
// One job per batch, all sharing the parameters, the call and the retry policy.
std::vector<Lm2Pass1BatchJob> MakePass1BatchJobs(std::vector<Pass1Batch> batches, const Pass1RequestParams& params,
                                                 const Pass1TranslateFn& translate, bool allowSourceFallback,
                                                 int maxAttempts);
// The offline reply: every unit's pass-1 input behind "[FAKE] ".
std::u16string BuildFakePass1ResponseBlock(std::span<const RichUnit> units);

// What one line of a combined batch records in the run trace.
struct Pass1LineRecord {
  int32_t line = 0;
  int attempts = 1;
  bool sourceFallbackUsed = false;
  std::u16string sourceFallbackReason;
};

struct Pass1Combination {
  bool ok = false;
  std::u16string error;  // "Pass1 batch %u/%u failed (%u lines): %s"
  LineBlockMap lines;
  uint64_t latencyTotalMs = 0;
  uint32_t retryCount = 0;                 // batches that needed more than one attempt
  uint32_t sourceFallbackBatchCount = 0;
  uint32_t sourceFallbackLineCount = 0;
  std::vector<Pass1LineRecord> lineRecords;  // of the batches combined, in order
};

// Combines the outcomes (indexed by batch) in batch order; stops at the first
// batch that is not ok. A batch without an outcome counts as failed.
Pass1Combination CombinePass1Outcomes(std::span<const Lm2Pass1BatchJob> jobs,
                                      std::span<const Lm2Pass1BatchOutcome> outcomes);

struct Pass1ResponseBlock {
  bool ok = false;
  std::u16string block;
  std::u16string error;  // "Pass 1 batched response is missing [Line-%d]."
};

// The combined response in unit order; fails at the first unit without an entry.
Pass1ResponseBlock BuildPass1ResponseBlock(const LineBlockMap& lines, std::span<const RichUnit> units);
