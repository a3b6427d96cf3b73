/*
 * Runs the first translation pass in batches. Units are split into line blocks, and each block
 * becomes a job that carries the request parameters and the translator. RunPass1Batch calls the
 * service, retrying while replies time out, and parses the reply back into lines, or answers with
 * the batch's own source lines when the job allows it. CombinePass1Outcomes merges outcomes in job
 * order and stops at the first failed batch. BuildPass1ResponseBlock writes the merged lines back
 * as one block in unit order.
 */
#include "pipeline/rich/pass1_batch.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include "common/text.h"

namespace {

constexpr char16_t kWorkerException[] = u"Pass1 batch worker failed: %S";
constexpr char16_t kBatchFailedMessage[] = u"Pass1 batch %u/%u failed (%u lines): %s";
constexpr char16_t kResponseMissingLine[] = u"Pass 1 batched response is missing [Line-%d].";

uint64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  const auto elapsed = std::chrono::steady_clock::now() - since;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

OpenAIResponseResult CallService(const Lm2Pass1BatchJob& job) {
  // A job without a translator fails like an API error instead of being called.
  if (!job.translate) {
    OpenAIResponseResult none;
    none.error = kPass1ApiFailed;
    return none;
  }
  try {
    // Exceptions from the translator become an error result, so RunPass1Batch does not throw them
    // on to its caller.
    return job.translate(job.params, job.lineBlock);
  } catch (const std::exception& e) {
    OpenAIResponseResult failed;
    failed.error = Format16(kWorkerException, e.what());
    return failed;
  }
}

// The job's lines out of a parsed reply; the first missing line is an error.
bool PickJobLines(const Lm2Pass1BatchJob& job, const LineBlockMap& reply, LineBlockMap& lines,
                  std::u16string& error) {
  LineBlockMap picked;
  // Lines are taken in the job's order and extra lines in the reply are ignored; `lines` is set
  // only when every job line was found.
  for (int32_t line : job.lineNumbers) {
    const auto it = reply.find(line);
    if (it == reply.end()) {
      error = Format16(kPass1MissingLine, static_cast<int>(line));
      return false;
    }
    picked[line] = it->second;
  }
  lines = std::move(picked);
  return true;
}

// The batch's own source texts stand in for a translation that could not be had.
void FallBackToSource(const Lm2Pass1BatchJob& job, const LineBlockMap& source, Lm2Pass1BatchOutcome& outcome) {
  outcome.ok = true;
  outcome.sourceFallbackUsed = true;
  // The failure code is kept as the reason before errorCode is replaced, so errorCode must already
  // hold it, as RunPass1Batch ensures.
  outcome.fallbackReason = outcome.errorCode;
  outcome.lines.clear();
  std::vector<LineBlockEntry> entries;
  for (int32_t line : job.lineNumbers) {
    const auto it = source.find(line);
    // A line the request block did not parse back gets empty text rather than being dropped.
    const std::u16string text = it == source.end() ? std::u16string() : it->second;
    outcome.lines[line] = text;
    entries.push_back({line, text});
  }
  outcome.responseLineBlock = BuildLineBlock(entries);
  // A timeout in any attempt marks this as a timeout fallback, even when the last attempt failed
  // otherwise.
  outcome.errorCode = outcome.timedOutSeen ? kPass1TimeoutFallback : kPass1ApiFallback;
}

}  // namespace

Pass1TranslateFn MakePass1Translator(OpenAISettings& settings) {
  // The translator keeps a reference to `settings`, which must outlive every call of the returned
  // function.
  return [&settings](const Pass1RequestParams& p, std::u16string_view lineBlock) {
    return TranslatePass1(settings, p.sourceLanguage, p.targetLanguage, lineBlock, p.domain, p.tone, p.sharedJobId);
  };
}

Lm2Pass1BatchOutcome RunPass1Batch(const Lm2Pass1BatchJob& job) {
  Lm2Pass1BatchOutcome outcome;
  outcome.batchIndex = job.batchIndex;
  LineBlockMap source;
  // The request is parsed up front only to have the source texts ready for a fallback; a parse
  // failure leaves `source` empty.
  ParseLineBlock(job.lineBlock, source);
  const auto started = std::chrono::steady_clock::now();
  std::u16string lastError;
  for (int attempt = 1; attempt <= job.maxAttempts; ++attempt) {
    outcome.attempts = attempt;
    const OpenAIResponseResult reply = CallService(job);
    // The last non-empty reply text is kept even when it fails to parse.
    if (!reply.outputText.empty()) outcome.responseLineBlock = reply.outputText;
    if (reply.timedOut) outcome.timedOutSeen = true;
    if (reply.ok) {
      LineBlockMap parsed;
      if (!ParseLineBlock(reply.outputText, parsed)) {
        lastError = kPass1ParseFailed;
      } else if (PickJobLines(job, parsed, outcome.lines, lastError)) {
        outcome.ok = true;
        break;
      }
    } else {
      lastError = reply.error.empty() ? std::u16string(kPass1ApiFailed) : reply.error;
    }
    // Only a timed-out reply is retried; success, a parse failure, a missing line or another error
    // ends the loop. E.g. with maxAttempts 3 and three timeouts, attempts ends at 3 and
    // timedOutSeen is set.
    if (!reply.timedOut) break;
  }
  outcome.latencyMs = ElapsedMs(started);
  if (outcome.ok) return outcome;
  // With maxAttempts 0 or less no call is made, lastError stays empty and the batch fails with
  // kPass1BatchFailed.
  outcome.errorCode = lastError.empty() ? std::u16string(kPass1BatchFailed) : lastError;
  if (job.allowSourceFallback) FallBackToSource(job, source, outcome);
  return outcome;
}

std::u16string BuildPass1RequestBlock(std::span<const RichUnit> units) {
  std::vector<LineBlockEntry> entries;
  entries.reserve(units.size());
  for (const RichUnit& u : units) entries.push_back({u.unit.line, u.pass1InputText});
  return BuildLineBlock(entries);
}

std::vector<Pass1Batch> BuildPass1Batches(std::span<const RichUnit> units, int batchSize) {
  // A size of zero or less uses kPass1BatchSize; e.g. 25 units with size 10 give batches 0, 1 and
  // 2 of 10, 10 and 5 lines.
  const size_t size = batchSize > 0 ? static_cast<size_t>(batchSize) : static_cast<size_t>(kPass1BatchSize);
  std::vector<Pass1Batch> batches;
  for (size_t first = 0; first < units.size(); first += size) {
    const std::span<const RichUnit> slice = units.subspan(first, std::min(size, units.size() - first));
    Pass1Batch batch;
    batch.batchIndex = static_cast<uint32_t>(batches.size());
    batch.lineBlock = BuildPass1RequestBlock(slice);
    for (const RichUnit& u : slice) batch.lineNumbers.push_back(u.unit.line);
    batches.push_back(std::move(batch));
  }
  return batches;
}

// Batches are taken by value so their blocks and line numbers can be moved into the jobs.
std::vector<Lm2Pass1BatchJob> MakePass1BatchJobs(std::vector<Pass1Batch> batches, const Pass1RequestParams& params,
                                                 const Pass1TranslateFn& translate, bool allowSourceFallback,
                                                 int maxAttempts) {
  std::vector<Lm2Pass1BatchJob> jobs;
  jobs.reserve(batches.size());
  for (Pass1Batch& batch : batches) {
    Lm2Pass1BatchJob job;
    job.batchIndex = batch.batchIndex;
    job.lineBlock = std::move(batch.lineBlock);
    job.lineNumbers = std::move(batch.lineNumbers);
    job.params = params;
    job.translate = translate;
    job.allowSourceFallback = allowSourceFallback;
    job.maxAttempts = maxAttempts;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

std::u16string BuildFakePass1ResponseBlock(std::span<const RichUnit> units) {
  std::vector<LineBlockEntry> entries;
  entries.reserve(units.size());
  // Each line's text is its input with kFakeTranslationPrefix in front, in the same block shape as
  // a real reply.
  for (const RichUnit& u : units) entries.push_back({u.unit.line, kFakeTranslationPrefix + u.pass1InputText});
  return BuildLineBlock(entries);
}

Pass1Combination CombinePass1Outcomes(std::span<const Lm2Pass1BatchJob> jobs,
                                      std::span<const Lm2Pass1BatchOutcome> outcomes) {
  Pass1Combination combined;
  const unsigned total = static_cast<unsigned>(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    const Lm2Pass1BatchJob& job = jobs[i];
    Lm2Pass1BatchOutcome missing;
    missing.errorCode = kPass1BatchFailed;
    // Outcomes are matched to jobs by index; a job with no outcome counts as a failed batch.
    const Lm2Pass1BatchOutcome& outcome = i < outcomes.size() ? outcomes[i] : missing;
    combined.latencyTotalMs += outcome.latencyMs;
    if (outcome.attempts > 1) ++combined.retryCount;
    if (outcome.sourceFallbackUsed) {
      ++combined.sourceFallbackBatchCount;
      combined.sourceFallbackLineCount += static_cast<uint32_t>(job.lineNumbers.size());
    }
    for (int32_t line : job.lineNumbers) {
      // Attempts are recorded as at least 1, so a batch that never called the service still
      // reports one.
      combined.lineRecords.push_back({line, outcome.attempts > 0 ? outcome.attempts : 1, outcome.sourceFallbackUsed,
                                      outcome.fallbackReason});
    }
    if (!outcome.ok) {
      const std::u16string code = outcome.errorCode.empty() ? std::u16string(kPass1BatchFailed) : outcome.errorCode;
      // The message numbers batches from 1, e.g. "Pass1 batch 2/4 failed (10 lines): " followed by
      // the code; totals and records from the batches already seen are kept, but `lines` stays
      // incomplete and ok stays false.
      combined.error = Format16(kBatchFailedMessage, static_cast<unsigned>(i + 1), total,
                                static_cast<unsigned>(job.lineNumbers.size()), code.c_str());
      return combined;
    }
    // A line present in more than one batch takes the text of the later batch.
    for (const auto& [line, text] : outcome.lines) combined.lines[line] = text;
  }
  combined.ok = true;
  return combined;
}

Pass1ResponseBlock BuildPass1ResponseBlock(const LineBlockMap& lines, std::span<const RichUnit> units) {
  Pass1ResponseBlock response;
  std::vector<LineBlockEntry> entries;
  entries.reserve(units.size());
  // The block follows the units' order, not the map's, and a unit whose line is missing ends the
  // build with an error and no block.
  for (const RichUnit& u : units) {
    const auto it = lines.find(u.unit.line);
    if (it == lines.end()) {
      response.error = Format16(kResponseMissingLine, static_cast<int>(u.unit.line));
      return response;
    }
    entries.push_back({u.unit.line, it->second});
  }
  response.block = BuildLineBlock(entries);
  response.ok = true;
  return response;
}
