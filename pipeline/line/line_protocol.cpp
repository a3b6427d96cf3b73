#include "pipeline/line/line_protocol.h"

#include <algorithm>
#include <climits>

#include "common/text.h"
#include "pipeline/line/line_text.h"
#include "platform/env.h"

namespace {

constexpr char16_t kRecordHeadFormat[] = u"Line-%d: ";
constexpr char16_t kCrLf[] = u"\r\n";

constexpr char16_t kCustomBasePrompt[] =
    u"Translate the provided Line-N entries according to the prompt instructions below.\r\n"
    u"Output a Line-N record for EVERY input Line-N (if unchanged, output it unchanged).\r\n"
    u"Output ONLY Line-N lines in the exact form: Line-<number>: <text>.\r\n"
    u"Do not change line numbers.\r\n"
    u"Preserve symbols/bullets as literal characters; do not output unicode escape sequences like \\\\uXXXX or uXXXX.\r\n"
    u"Do not add any extra commentary, code blocks, or JSON.\r\n\r\n";
constexpr char16_t kTargetBasePromptFormat[] =
    u"Translate the provided Line-N entries into %s.\r\n"
    u"Output a Line-N record for EVERY input Line-N (if unchanged, output it unchanged).\r\n"
    u"Output ONLY Line-N lines in the exact form: Line-<number>: <text>.\r\n"
    u"Do not change line numbers.\r\n"
    u"Preserve symbols/bullets as literal characters; do not output unicode escape sequences like \\\\uXXXX or uXXXX.\r\n"
    u"Do not add any extra commentary, code blocks, or JSON.\r\n\r\n";
constexpr char16_t kPlaceholderRule[] =
    u"Do not translate, reformat, split, or alter placeholders like {{REDACTED_1}} / "
    u"{{REDACTED_EMAIL_1}}. Keep them EXACTLY unchanged.\r\n";
constexpr char16_t kRetryGuidanceHeader[] = u"RETRY GUIDANCE FROM PRIOR ATTEMPT FAILURE:\r\n";
constexpr char16_t kRetryGuidanceFooter[] =
    u"Re-translate the same Line-N entries now.\r\n"
    u"Fix the issue above while preserving exact Line-N mapping.\r\n\r\n";

bool EndsWithCrLf(std::u16string_view text) { return text.ends_with(kCrLf); }

// Splits at "\n", drops trailing "\r" characters and lead-strips each piece.
std::vector<std::u16string_view> SplitLeadStrippedLines(std::u16string_view text) {
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(u'\n', start);
    std::u16string_view piece = text.substr(start, end == std::u16string_view::npos ? text.npos : end - start);
    while (!piece.empty() && piece.back() == u'\r') piece.remove_suffix(1);
    pieces.push_back(LeadStrip(piece));
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

std::u16string_view DropLeadingInvisible(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (IsLeadingInvisible(text[i]) || IsLineWhiteSpace(text[i]))) ++i;
  return text.substr(i);
}

// Digits only, value in 1..INT_MAX.
bool ParseRecordNumber(std::u16string_view head, int& number) {
  if (head.empty()) return false;
  long long value = 0;
  for (char16_t c : head) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    if (value > INT_MAX) return false;
  }
  if (value <= 0) return false;
  number = static_cast<int>(value);
  return true;
}

}  // namespace

// The text is appended, not formatted through "%s", which would end it at a NUL.
std::u16string FormatLineRecord(int number, std::u16string_view text) {
  std::u16string record = Format16(kRecordHeadFormat, number);
  record += text;
  record += kCrLf;
  return record;
}

std::vector<LineBatch> BuildLineBatches(std::span<const NumberedLine> units,
                                        std::u16string_view documentText, int batchSize) {
  if (batchSize <= 0) batchSize = kDefaultLineBatchSize;
  std::map<int, std::u16string> headerOf;
  std::u16string currentHeader;
  for (std::u16string_view piece : SplitLeadStrippedLines(documentText)) {
    int number = 0;
    std::u16string text;
    if (IsHeaderLine(piece)) {
      currentHeader = piece;
    } else if (ParseLineRecord(piece, number, text)) {
      headerOf[number] = currentHeader;
    }
  }
  std::vector<LineBatch> batches;
  for (size_t first = 0; first < units.size(); first += static_cast<size_t>(batchSize)) {
    const size_t last = std::min(units.size(), first + static_cast<size_t>(batchSize));
    LineBatch batch;
    auto header = headerOf.find(units[first].number);
    if (header != headerOf.end() && !header->second.empty()) batch.blockText = header->second + kCrLf;
    for (size_t i = first; i < last; ++i) {
      batch.blockText += FormatLineRecord(units[i].number, units[i].text);
      batch.lines[units[i].number] = units[i].text;
    }
    batch.lineCount = static_cast<int>(last - first);
    batches.push_back(std::move(batch));
  }
  return batches;
}

std::u16string BuildBasePrompt(std::u16string_view promptSuffix, std::u16string_view targetLanguage) {
  if (!TrimWhiteSpace(promptSuffix).empty()) return kCustomBasePrompt;
  const std::u16string language(TrimWhiteSpace(targetLanguage));
  if (language.empty()) return {};
  return Format16(kTargetBasePromptFormat, language.c_str());
}

std::u16string BuildBatchPrompt(const BatchPromptContext& context, const LineBatch& batch,
                                std::u16string_view retryGuidance) {
  std::u16string prompt = context.basePrompt;
  if (context.redactionActive) prompt += kPlaceholderRule;
  if (!context.promptSuffix.empty()) {
    prompt += context.promptSuffix;
    if (!EndsWithCrLf(prompt)) prompt += kCrLf;
    prompt += kCrLf;
  }
  if (!retryGuidance.empty()) {
    prompt += kRetryGuidanceHeader;
    prompt += retryGuidance;
    if (!EndsWithCrLf(prompt)) prompt += kCrLf;
    prompt += kRetryGuidanceFooter;
  }
  prompt += batch.blockText;
  return prompt;
}

std::u16string BuildRetryGuidance(std::u16string_view reason) {
  const std::u16string_view stripped = LeadStrip(reason);
  std::u16string oneLine;
  oneLine.reserve(stripped.size());
  for (size_t i = 0; i < stripped.size(); ++i) {
    const char16_t c = stripped[i];
    if (c == u'\r' && i + 1 < stripped.size() && stripped[i + 1] == u'\n') ++i;
    oneLine += (c == u'\r' || c == u'\n') ? u' ' : c;
  }
  std::u16string guidance(TrimWhiteSpace(oneLine));
  if (guidance.size() > kRetryGuidanceMaxUnits) {
    size_t keep = kRetryGuidanceMaxUnits;
    // Never leave half of a surrogate pair at the cut.
    if (guidance[keep - 1] >= 0xD800 && guidance[keep - 1] <= 0xDBFF) --keep;
    guidance.resize(keep);
  }
  return guidance;
}

std::u16string FakeReplyPrefix() {
  std::optional<std::u16string> prefix = Env().GetVariable(kFakePrefixVariable);
  if (!prefix || prefix->empty()) return kDefaultFakePrefix;
  return *prefix;
}

std::u16string BuildFakeReply(const LineBatch& batch, std::u16string_view prefix) {
  std::u16string reply;
  for (const auto& [number, text] : batch.lines) reply += FormatLineRecord(number, std::u16string(prefix) + text);
  return reply;
}

bool ParseLineRecord(std::u16string_view line, int& number, std::u16string& text) {
  line = LeadStrip(line);
  if (line.empty() || IsHeaderLine(line)) return false;
  const size_t colon = line.find(u':');
  if (colon == std::u16string_view::npos) return false;
  std::u16string_view head = LeadStrip(line.substr(0, colon));
  const std::u16string_view body = DropLeadingInvisible(line.substr(colon + 1));
  if (!head.empty() && (head.front() == u'-' || head.front() == u'*')) head = LeadStrip(head.substr(1));
  if (head.size() >= 4 && EqualsIgnoreAsciiCase(head.substr(0, 4), u"Line")) {
    head = TrimWhiteSpace(head.substr(4));
    if (!head.empty() && head.front() == u'-') head = TrimWhiteSpace(head.substr(1));
  }
  int parsed = 0;
  if (!ParseRecordNumber(head, parsed)) return false;
  number = parsed;
  text = body;
  return true;
}

LineTextMap ParseLineReply(std::u16string_view replyText) {
  LineTextMap records;
  bool open = false;
  int openNumber = 0;
  std::u16string openText;
  auto close = [&] {
    if (open) records[openNumber] = std::u16string(TrimWhiteSpace(openText));
    open = false;
  };
  for (std::u16string_view piece : SplitLeadStrippedLines(replyText)) {
    if (piece.empty() || IsHeaderLine(piece)) continue;
    int number = 0;
    std::u16string text;
    if (ParseLineRecord(piece, number, text)) {
      close();
      open = true;
      openNumber = number;
      openText = std::move(text);
    } else if (open) {
      if (!openText.empty()) openText += u' ';
      openText += piece;
    }
  }
  close();
  return records;
}

BatchReplyMatch MatchReplyToBatch(const LineTextMap& batchLines, const LineTextMap& reply) {
  BatchReplyMatch match;
  for (const auto& entry : batchLines) {
    auto found = reply.find(entry.first);
    if (found != reply.end()) match.updates.emplace(found->first, found->second);
  }
  match.complete = match.updates.size() == batchLines.size();
  return match;
}
