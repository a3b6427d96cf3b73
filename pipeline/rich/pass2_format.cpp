/*
 * Decides which units get a pass-2 formatting request, runs each request with retries and
 * fallback, and judges the replies. SelectPass2Units first sets every unit's pass-3 source text to
 * its locked translation and returns the queue. MakePass2Jobs copies each queued unit's texts into
 * a job, and RunPass2Request runs one job on a worker. ApplyPass2Outcome then writes the result
 * back, replacing the pass-3 source with the reply only when CheckPass2Html finds its stripped
 * text equal to the locked translation.
 */
#include "pipeline/rich/pass2_format.h"

#include <chrono>
#include <exception>
#include <utility>

#include "common/text.h"
#include "markup/line_html.h"
#include "markup/style_spans.h"

namespace {

constexpr char16_t kWorkerException[] = u"Pass2 worker failed: %S";

uint64_t ElapsedMs(std::chrono::steady_clock::time_point since) {
  const auto elapsed = std::chrono::steady_clock::now() - since;
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// A job without a format function fails as an API failure; only exceptions derived from
// std::exception are turned into an error here.
Pass2FormatResult CallService(const Lm2Pass2Job& job) {
  if (!job.format) {
    Pass2FormatResult none;
    none.error = kPass2ApiFailed;
    return none;
  }
  try {
    return job.format(job.lockedTranslatedText, job.sourceReferenceHtml);
  } catch (const std::exception& e) {
    Pass2FormatResult failed;
    failed.error = Format16(kWorkerException, e.what());
    return failed;
  }
}

// The plain locked translation stands in for formatting that could not be had.
void FallBackToLocked(const Lm2Pass2Job& job, bool timedOutSeen, Lm2Pass2Outcome& outcome) {
  // fallbackReason must copy the error before the last line overwrites it with the fallback code.
  outcome.fallbackReason = outcome.error;
  outcome.sourceFallbackUsed = true;
  outcome.ok = true;
  outcome.winError = 0;
  outcome.httpStatus = 0;
  outcome.requestJson.clear();
  outcome.responseBody.clear();
  // ok is set and the locked text stands as the HTML, so ApplyPass2Outcome still runs its check on
  // this plain text.
  outcome.formattedHtml = job.lockedTranslatedText;
  outcome.appliedAnyFormatting = false;
  outcome.stripHtmlEqualsLocked = true;
  outcome.reasonIfFalse = kPass2SourceFallback;
  outcome.error = timedOutSeen ? kPass2TimeoutFallback : kPass2ApiFallback;
}

}  // namespace

Pass2FormatFn MakePass2Formatter(OpenAISettings& settings) {
  return [&settings](std::u16string_view locked, std::u16string_view sourceHtml) {
    return FormatPass2(settings, locked, sourceHtml, kPass2HostApp);
  };
}

Lm2Pass2Outcome RunPass2Request(const Lm2Pass2Job& job) {
  Lm2Pass2Outcome outcome;
  outcome.unitIndex = job.unitIndex;
  bool timedOutSeen = false;
  const auto started = std::chrono::steady_clock::now();
  // Only a time-out earns another attempt: with maxAttempts 3, three time-outs end after 3
  // attempts with timedOutSeen set, while a non-time-out error on attempt 1 stops at once.
  for (int attempt = 1; attempt <= job.maxAttempts; ++attempt) {
    outcome.attempts = attempt;
    // Overwrites only the base result, so each attempt replaces the previous reply's fields while
    // unitIndex and attempts stay.
    static_cast<Pass2FormatResult&>(outcome) = CallService(job);
    if (outcome.ok) break;
    if (outcome.error.empty()) outcome.error = kPass2ApiFailed;
    if (outcome.timedOut) timedOutSeen = true;
    if (!outcome.timedOut) break;
  }
  if (!outcome.ok && job.allowSourceFallback) FallBackToLocked(job, timedOutSeen, outcome);
  outcome.latencyMs = ElapsedMs(started);
  return outcome;
}

bool IsPass2Eligible(const std::vector<StyledSpan>& sourceSpans, const HtmlSpanStyle& sourceBase,
                     std::u16string_view sourceReferenceHtml) {
  return !sourceReferenceHtml.empty() && SpansNeedMarkup(sourceSpans, sourceBase);
}

Pass2Selection SelectPass2Units(std::span<RichUnit> units, bool multiCellSelection) {
  Pass2Selection selection;
  for (size_t i = 0; i < units.size(); ++i) {
    RichUnit& unit = units[i];
    unit.pass3SourceText = unit.lockedTranslation;
    const bool eligible = unit.pass2Eligible && !unit.sourceReferenceHtml.empty();
    // skippedUniformCount counts every unit not queued, including eligible ones held back: 4 units
    // with 2 eligible under a multi-cell selection give an empty queue, 2 multi-cell skips and 4
    // skipped.
    if (eligible && multiCellSelection) selection.multiCellSkips.push_back(static_cast<uint32_t>(i));
    if (eligible && !multiCellSelection) {
      ++selection.eligibleCount;
      selection.queue.push_back(static_cast<uint32_t>(i));
    } else {
      ++selection.skippedUniformCount;
    }
  }
  return selection;
}

std::vector<Lm2Pass2Job> MakePass2Jobs(std::span<const RichUnit> units, std::span<const uint32_t> queue,
                                       const Pass2FormatFn& format, bool allowSourceFallback, int maxAttempts) {
  std::vector<Lm2Pass2Job> jobs;
  jobs.reserve(queue.size());
  for (uint32_t index : queue) {
    // Indices past the units are dropped without a job.
    if (index >= units.size()) continue;
    Lm2Pass2Job job;
    job.unitIndex = index;
    job.lockedTranslatedText = units[index].lockedTranslation;
    job.sourceReferenceHtml = units[index].sourceReferenceHtml;
    job.format = format;
    job.allowSourceFallback = allowSourceFallback;
    job.maxAttempts = maxAttempts;
    jobs.push_back(std::move(job));
  }
  return jobs;
}

Pass2Acceptance CheckPass2Html(std::u16string_view formattedHtml, std::u16string_view lockedTranslatedText) {
  Pass2Acceptance check;
  check.accepted = VerifyStrippedHtml(formattedHtml, lockedTranslatedText, &check.rejectReason);
  return check;
}

bool ApplyPass2Outcome(RichUnit& unit, const Lm2Pass2Outcome& outcome) {
  if (!outcome.ok) {
    unit.pass2Rejected = true;
    unit.pass2RejectReason = outcome.error.empty() ? std::u16string(kPass2ApiFailed) : outcome.error;
    return false;
  }
  // pass2Html is set before the check, so a rejected unit keeps the reply it got.
  unit.pass2Html = outcome.formattedHtml;
  const Pass2Acceptance check = CheckPass2Html(outcome.formattedHtml, unit.lockedTranslation);
  if (!check.accepted) {
    unit.pass2Rejected = true;
    unit.pass2RejectReason = check.rejectReason;
    return false;
  }
  unit.pass2Accepted = true;
  unit.pass3SourceText = unit.pass2Html;
  return true;
}
