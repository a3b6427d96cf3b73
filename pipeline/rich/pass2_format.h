// The second pass per unit: which units are sent, the worker that asks the
// service to carry the source's inline formatting onto the locked translation
// (attempts, retry after a time-out, fallback to the plain locked text), and the
// local check that decides whether a reply is used. The worker sees only its job.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/rich/rich_unit.h"
#include "service/translate.h"

// Sends one locked translation with its source reference HTML to the pass-2 endpoint.
using Pass2FormatFn =
    std::function<Pass2FormatResult(std::u16string_view lockedTranslatedText, std::u16string_view sourceReferenceHtml)>;

inline constexpr char16_t kPass2HostApp[] = u"word";

// FormatPass2 over the run's shared settings record, for the host application "word".
Pass2FormatFn MakePass2Formatter(OpenAISettings& settings);

struct Lm2Pass2Job {
  uint32_t unitIndex = 0;
  std::u16string lockedTranslatedText;
  std::u16string sourceReferenceHtml;
  Pass2FormatFn format;
  bool allowSourceFallback = false;
  int maxAttempts = 1;
};

// The last reply's fields, and how the request went.
struct Lm2Pass2Outcome : Pass2FormatResult {
  uint32_t unitIndex = 0;
  uint64_t latencyMs = 0;
  int attempts = 0;
  bool sourceFallbackUsed = false;
  std::u16string fallbackReason;
};

inline constexpr char16_t kPass2ApiFailed[] = u"pass2_api_failed";
inline constexpr char16_t kPass2SourceFallback[] = u"pass2_source_fallback";
inline constexpr char16_t kPass2TimeoutFallback[] = u"pass2_timeout_retry_failed_fallback_source";
inline constexpr char16_t kPass2ApiFallback[] = u"pass2_api_failed_fallback_source";
inline constexpr char16_t kPass2SkipMultiCell[] = u"selection_multi_cell";

// Formats one unit; never throws. Runs on a worker task.
Lm2Pass2Outcome RunPass2Request(const Lm2Pass2Job& job);

// A source with inline style variation against its base style and a reference HTML
// to show it. Links alone do not count: they travel as tokens in the pass-1 text.
bool IsPass2Eligible(const std::vector<StyledSpan>& sourceSpans, const HtmlSpanStyle& sourceBase,
                     std::u16string_view sourceReferenceHtml);

struct Pass2Selection {
  std::vector<uint32_t> queue;          // unit indices to send, in unit order
  std::vector<uint32_t> multiCellSkips; // eligible units held back by a multi-cell selection
  uint32_t eligibleCount = 0;
  uint32_t skippedUniformCount = 0;
};

// Starts every unit's pass-3 source text from its locked translation and picks
// the units to send. A multi-cell selection sends none.
Pass2Selection SelectPass2Units(std::span<RichUnit> units, bool multiCellSelection);

// One job per queued unit.
std::vector<Lm2Pass2Job> MakePass2Jobs(std::span<const RichUnit> units, std::span<const uint32_t> queue,
                                       const Pass2FormatFn& format, bool allowSourceFallback, int maxAttempts);

struct Pass2Acceptance {
  bool accepted = false;
  std::u16string rejectReason;  // parser's code, "html_parse_failed" or "strip_html_decode_mismatch"
};

// The reply is used only when it parses and its stripped, decoded text is exactly
// the locked translation, so formatting can never change the words.
Pass2Acceptance CheckPass2Html(std::u16string_view formattedHtml, std::u16string_view lockedTranslatedText);

// Applies one outcome to its unit: accepted HTML becomes the pass-3 source text;
// anything else rejects the unit, which keeps its locked translation. Returns
// whether the unit was accepted.
bool ApplyPass2Outcome(RichUnit& unit, const Lm2Pass2Outcome& outcome);
