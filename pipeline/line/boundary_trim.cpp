#include "pipeline/line/boundary_trim.h"

#include "hwp/text_normalize.h"
#include "pipeline/line/line_text.h"
#include "pipeline/line/selection_fragments.h"

namespace {

// The unit's comparison form cut by `head` units at the front and `tail` at the end.
void CutUnit(LineUnit& unit, size_t head, size_t tail) {
  const std::u16string norm = NormalizeForCompare(unit.text);
  if (head + tail >= norm.size()) return;
  const std::u16string cut(TrimWhiteSpace(std::u16string_view(norm).substr(head, norm.size() - head - tail)));
  if (!cut.empty()) unit.text = cut;
}

}  // namespace

bool PrepareBoundaryTrim(const std::vector<LineUnit>& rangeUnits, std::u16string_view selectedText,
                         BoundaryTrim& trim) {
  trim = BoundaryTrim{};
  const std::vector<std::u16string> fragments = SplitSelectionFragments(selectedText);
  if (rangeUnits.empty() || fragments.empty()) return false;
  trim.firstLine = rangeUnits.front().line;
  trim.lastLine = rangeUnits.back().line;
  const std::u16string first = NormalizeForCompare(rangeUnits.front().text);
  const std::u16string last = NormalizeForCompare(rangeUnits.back().text);
  const size_t at = first.find(fragments.front());
  if (at != std::u16string::npos) {
    trim.hasPrefix = true;
    trim.prefix = first.substr(0, at);
  }
  const size_t end = last.rfind(fragments.back());
  if (end != std::u16string::npos) {
    trim.hasSuffix = true;
    trim.suffix = last.substr(end + fragments.back().size());
  }
  return trim.hasPrefix || trim.hasSuffix;
}

void TrimBoundaryUnits(std::vector<LineUnit>& rangeUnits, const BoundaryTrim& trim) {
  if (rangeUnits.empty()) return;
  const size_t head = trim.hasPrefix ? trim.prefix.size() : 0;
  const size_t tail = trim.hasSuffix ? trim.suffix.size() : 0;
  if (rangeUnits.size() == 1) {
    CutUnit(rangeUnits.front(), head, tail);
    return;
  }
  CutUnit(rangeUnits.front(), head, 0);
  CutUnit(rangeUnits.back(), 0, tail);
}

std::u16string JoinBoundaryText(std::u16string_view first, std::u16string_view second) {
  if (first.empty()) return std::u16string(second);
  if (second.empty()) return std::u16string(first);
  std::u16string joined(first);
  if (!IsLineWhiteSpace(first.back()) && !IsLineWhiteSpace(second.front())) joined += u' ';
  joined += second;
  return joined;
}

std::u16string ApplyBoundaryTrim(const BoundaryTrim& trim, int line, std::u16string_view update) {
  std::u16string text(update);
  if (trim.hasPrefix && line == trim.firstLine) text = JoinBoundaryText(trim.prefix, text);
  if (trim.hasSuffix && line == trim.lastLine) text = JoinBoundaryText(text, trim.suffix);
  return text;
}
