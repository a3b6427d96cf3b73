#include "cli/selection_range.h"

#include <charconv>

#include "common/text.h"

namespace {

bool ParseNumber(std::string_view text, int& value) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool ParsePoint(std::string_view text, LinePoint& point, std::string& error) {
  const size_t colon = text.find(':');
  const std::string_view line = text.substr(0, colon);
  if (!ParseNumber(line, point.line) || point.line < 1) {
    error = "bad line number '" + std::string(line) + "' (lines count from 1)";
    return false;
  }
  if (colon == std::string_view::npos) return true;
  int offset = 0;
  if (!ParseNumber(text.substr(colon + 1), offset)) {
    error = "bad offset '" + std::string(text.substr(colon + 1)) + "'";
    return false;
  }
  point.offset = offset;
  return true;
}

const LineUnit* FindLine(const LineMap& map, int line) {
  for (const LineUnit& unit : map.units)
    if (unit.line == line) return &unit;
  return nullptr;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Characters (code points) in `text`: a surrogate pair counts once.
int CharacterCount(std::u16string_view text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i, ++count)
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
  return count;
}

// The UTF-16 units of the first `characters` characters of `text`, so that an
// offset never splits a surrogate pair.
int UnitsOfCharacters(std::u16string_view text, int characters) {
  size_t i = 0;
  for (int n = 0; n < characters && i < text.size(); ++n)
    i += (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ? 2 : 1;
  return static_cast<int>(i);
}

// The host position of `offset` units into the text of `unit`.
dochost::Position PositionIn(const LineUnit& unit, int offset) {
  const int length = static_cast<int>(unit.text.size());
  const int pos = (offset == length && unit.HasSpan()) ? unit.endPos : unit.pos + offset;
  return dochost::Position{unit.list, unit.para, pos};
}

bool ResolvePoint(const LineMap& map, const LinePoint& point, bool isEnd, dochost::Position& out, int& offset,
                  std::string& error) {
  const LineUnit* unit = FindLine(map, point.line);
  if (!unit) {
    error = "the document has no Line-" + std::to_string(point.line) + " (it has " +
            std::to_string(map.units.size()) + " lines; see 'lumora lines')";
    return false;
  }
  const int length = CharacterCount(unit->text);
  offset = point.offset.value_or(isEnd ? length : 0);
  if (offset > length) {
    error = "offset " + std::to_string(offset) + " is past the end of Line-" + std::to_string(point.line) +
            " (" + std::to_string(length) + " characters)";
    return false;
  }
  out = PositionIn(*unit, UnitsOfCharacters(unit->text, offset));
  return true;
}

}  // namespace

bool ParseSelectionArg(std::string_view text, SelectionArg& selection, std::string& error) {
  const size_t dots = text.find("..");
  if (dots == std::string_view::npos) {
    error = "selection '" + std::string(text) + "' is not FROM..TO (for example 2:0..4:10)";
    return false;
  }
  return ParsePoint(text.substr(0, dots), selection.from, error) && ParsePoint(text.substr(dots + 2), selection.to, error);
}

bool ResolveSelection(const LineMap& map, const SelectionArg& selection, HostRange& range, std::string& error) {
  int fromOffset = 0, toOffset = 0;
  if (!ResolvePoint(map, selection.from, false, range.from, fromOffset, error)) return false;
  if (!ResolvePoint(map, selection.to, true, range.to, toOffset, error)) return false;
  // TO before FROM is a selection made right to left, as a user may drag it.
  if (selection.to.line == selection.from.line && toOffset == fromOffset) {
    error = "the selection is empty";
    return false;
  }
  return true;
}

bool FindTextSelection(const LineMap& map, std::u16string_view text, HostRange& range, std::string& error) {
  if (text.empty()) {
    error = "the text to select is empty";
    return false;
  }
  for (const LineUnit& unit : map.units) {
    const size_t at = unit.text.find(text);
    if (at == std::u16string::npos) continue;
    range.from = PositionIn(unit, static_cast<int>(at));
    range.to = PositionIn(unit, static_cast<int>(at + text.size()));
    return true;
  }
  error = "'" + Utf16ToUtf8(text) + "' was not found inside any one line (see 'lumora lines')";
  return false;
}
