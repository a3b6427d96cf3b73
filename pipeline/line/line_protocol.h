// The Line-N text protocol of the line pipeline: numbered source lines grouped
// into batches, the prompt of one attempt, the fake reply, and the parser that
// turns a service reply back into per-line texts.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One collected line as the protocol sees it: its number (> 0) and its text.
struct NumberedLine {
  int number = 0;
  std::u16string text;
};

// Line number → text, in ascending line order.
using LineTextMap = std::map<int, std::u16string>;

struct LineBatch {
  std::u16string blockText;  // optional page header, then one record per line
  int lineCount = 0;
  LineTextMap lines;
};

// What every attempt of a run shares when its prompt is assembled.
struct BatchPromptContext {
  std::u16string basePrompt;
  bool redactionActive = false;  // redaction replaced something in this run
  std::u16string promptSuffix;   // as stored (redacted when redaction is active)
};

inline constexpr int kDefaultLineBatchSize = 25;
inline constexpr size_t kRetryGuidanceMaxUnits = 700;
inline constexpr char16_t kRetryReasonTimedOut[] = u"Translation request timed out; retrying translation.";
inline constexpr char16_t kRetryReasonMissingLines[] = u"Missing Line-N updates; retrying translation.";
inline constexpr char16_t kFakePrefixVariable[] = u"LUMORA_FAKE_PREFIX";
inline constexpr char16_t kDefaultFakePrefix[] = u"[FAKE] ";

// "Line-%d: %s\r\n" for one line.
std::u16string FormatLineRecord(int number, std::u16string_view text);

// Cuts `units` (ascending numbers) into batches of `batchSize` (<= 0 means 25);
// a batch starts with the page header under which its first line stands in
// `documentText`.
std::vector<LineBatch> BuildLineBatches(std::span<const NumberedLine> units,
                                        std::u16string_view documentText, int batchSize);

// The instruction block of a run: the custom-prompt form when the trimmed suffix is
// not empty, else the target-language form; empty when both are empty.
std::u16string BuildBasePrompt(std::u16string_view promptSuffix, std::u16string_view targetLanguage);

// The full prompt of one attempt: base, placeholder rule, suffix, retry guidance, block.
std::u16string BuildBatchPrompt(const BatchPromptContext& context, const LineBatch& batch,
                                std::u16string_view retryGuidance);

// The reason on one line, lead-stripped and trimmed, at most 700 units.
std::u16string BuildRetryGuidance(std::u16string_view reason);

// LUMORA_FAKE_PREFIX unchanged, or "[FAKE] " when it is unset or empty.
std::u16string FakeReplyPrefix();
// One record per batch line with `prefix` before the source text.
std::u16string BuildFakeReply(const LineBatch& batch, std::u16string_view prefix);

// Reads one "Line-N: text" record; on success sets number and text.
bool ParseLineRecord(std::u16string_view line, int& number, std::u16string& text);
// Every record of a reply, continuation lines joined; the last record of a number wins.
LineTextMap ParseLineReply(std::u16string_view replyText);

struct BatchReplyMatch {
  LineTextMap updates;    // the reply's text for each batch line it covers
  bool complete = false;  // every batch line has an update (empty texts count)
};
// Picks the batch's lines out of a parsed reply; other numbers are ignored.
BatchReplyMatch MatchReplyToBatch(const LineTextMap& batchLines, const LineTextMap& reply);
