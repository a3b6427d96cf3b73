/*
 * Writes and reads the "[Line-N]: text" block. Building formats each entry and joins them with
 * "\r\n", in the span's order or the map's ascending line order. ParseLineBlock splits a reply at
 * each LF, recognizes headers with ParseLineBlockHeader, and folds any other piece into the entry
 * that is still open.
 */
#include "pipeline/rich/line_block.h"

#include <limits>

#include "common/text.h"
#include "hwp/text_normalize.h"

namespace {

// A header is "[" + "line-" + digits + "]" + ":" at the least.
constexpr size_t kMinHeaderLength = 10;
constexpr std::u16string_view kLinePrefix = u"line-";

// One or more ASCII digits with a value that fits and is above zero.
bool ReadPositiveNumber(std::u16string_view digits, int32_t& value) {
  // Only digits are accepted, with no sign; the value is checked after each digit so a long digit
  // string cannot overflow, and leading zeros are fine: "007" reads as 7 while "000" is rejected
  // as zero.
  if (digits.empty()) return false;
  int64_t v = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    if (v > std::numeric_limits<int32_t>::max()) return false;
  }
  if (v <= 0) return false;
  value = static_cast<int32_t>(v);
  return true;
}

std::u16string_view TrimLeadingWhiteSpace(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace16(text[i])) ++i;
  return text.substr(i);
}

}  // namespace

std::u16string FormatLineBlockEntry(int32_t line, std::u16string_view text) {
  return Format16(u"[Line-%d]: ", static_cast<int>(line)) + std::u16string(text);
}

std::u16string BuildLineBlock(std::span<const LineBlockEntry> entries) {
  std::u16string block;
  for (const LineBlockEntry& entry : entries) {
    if (!block.empty()) block += u"\r\n";
    block += FormatLineBlockEntry(entry.line, entry.text);
  }
  return block;
}

std::u16string BuildLineBlock(const LineBlockMap& lines) {
  std::u16string block;
  for (const auto& [line, text] : lines) {
    if (!block.empty()) block += u"\r\n";
    block += FormatLineBlockEntry(line, text);
  }
  return block;
}

bool ParseLineBlockHeader(std::u16string_view piece, int32_t& line, std::u16string& text) {
  if (piece.size() < kMinHeaderLength || piece.front() != u'[') return false;
  const size_t close = piece.find(u']', 1);
  if (close == std::u16string_view::npos) return false;
  // The text begins after the first colon that follows the closing bracket.
  const size_t colon = piece.find(u':', close + 1);
  if (colon == std::u16string_view::npos) return false;
  // The label between "[" and the first "]" is trimmed and lower-cased, so "[ LINE- 12 ]" gives
  // "line- 12" and, after the prefix and a second trim, the number 12.
  const std::u16string label = AsciiLowerText(Trim16(piece.substr(1, close - 1)));
  if (label.compare(0, kLinePrefix.size(), kLinePrefix) != 0) return false;
  int32_t number = 0;
  if (!ReadPositiveNumber(Trim16(std::u16string_view(label).substr(kLinePrefix.size())), number)) return false;
  line = number;
  text = std::u16string(TrimLeadingWhiteSpace(piece.substr(colon + 1)));
  return true;
}

bool ParseLineBlock(std::u16string_view block, LineBlockMap& lines) {
  LineBlockMap parsed;
  bool open = false;
  int32_t openLine = 0;
  std::u16string openText;
  size_t begin = 0;
  // The `<=` lets the last piece, which has no LF after it, be read; when the block ends in LF
  // that last piece is empty and skipped.
  while (begin <= block.size()) {
    size_t end = block.find(u'\n', begin);
    if (end == std::u16string_view::npos) end = block.size();
    std::u16string_view raw = block.substr(begin, end - begin);
    begin = end + 1;
    // CRLF and bare LF endings are both accepted by dropping a single CR left at the end of the
    // piece.
    if (!raw.empty() && raw.back() == u'\r') raw.remove_suffix(1);
    const std::u16string piece = Trim16(raw);
    if (piece.empty()) continue;
    int32_t line = 0;
    std::u16string text;
    if (ParseLineBlockHeader(piece, line, text)) {
      // A new header stores the entry it closes before opening its own.
      if (open) parsed[openLine] = std::move(openText);
      open = true;
      openLine = line;
      openText = std::move(text);
    } else if (open) {
      if (!openText.empty()) openText += u' ';
      openText += piece;
    }
  }
  if (open) parsed[openLine] = std::move(openText);
  if (parsed.empty()) return false;
  // `lines` is replaced only on success; on false the caller's map is left untouched.
  lines = std::move(parsed);
  return true;
}
