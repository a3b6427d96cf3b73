#include "pipeline/line/selection_fragments.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "hwp/text_normalize.h"

namespace {

constexpr size_t kMinFragmentUnits = 2;

std::optional<size_t> FindFrom(const std::vector<std::u16string>& texts, std::u16string_view fragment,
                               size_t start) {
  for (size_t i = start; i < texts.size(); ++i)
    if (texts[i].find(fragment) != std::u16string::npos) return i;
  return std::nullopt;
}

// The index of the document unit one selection unit maps to, at or after `from`.
std::optional<size_t> MapOneUnit(const LineUnit& unit, const std::vector<LineUnit>& documentUnits,
                                 const std::vector<std::u16string>& documentNorm, size_t from) {
  const std::u16string text = NormalizeForCompare(unit.text);
  std::optional<size_t> best;
  bool bestEqual = false;
  long bestDistance = 0;
  for (size_t i = from; i < documentUnits.size(); ++i) {
    const LineUnit& d = documentUnits[i];
    if (d.list != unit.list || d.para != unit.para) continue;
    const bool equal = documentNorm[i] == text;
    const long distance = std::labs(static_cast<long>(d.pos) - unit.pos);
    if (!best || (equal && !bestEqual) || (equal == bestEqual && distance < bestDistance)) {
      best = i;
      bestEqual = equal;
      bestDistance = distance;
    }
  }
  if (best) return best;
  for (size_t i = from; i < documentUnits.size(); ++i)
    if (documentNorm[i] == text) return i;
  return std::nullopt;
}

}  // namespace

std::vector<std::u16string> SplitSelectionFragments(std::u16string_view selectedText) {
  std::vector<std::u16string> fragments;
  size_t start = 0;
  for (size_t i = 0; i <= selectedText.size(); ++i) {
    if (i < selectedText.size() && selectedText[i] != u'\r' && selectedText[i] != u'\n' && selectedText[i] != u'\t')
      continue;
    std::u16string piece = NormalizeForCompare(selectedText.substr(start, i - start));
    if (!piece.empty()) fragments.push_back(std::move(piece));
    start = i + 1;
  }
  return fragments;
}

std::vector<std::u16string> NormalizedUnitTexts(const std::vector<LineUnit>& units) {
  std::vector<std::u16string> texts;
  texts.reserve(units.size());
  for (const LineUnit& u : units) texts.push_back(NormalizeForCompare(u.text));
  return texts;
}

bool MatchFragmentsToLines(const std::vector<LineUnit>& units, const std::vector<std::u16string>& fragments,
                           int& first, int& last) {
  const std::vector<std::u16string> texts = NormalizedUnitTexts(units);
  size_t cursor = 0;
  bool any = false;
  for (const std::u16string& fragment : fragments) {
    if (fragment.size() < kMinFragmentUnits) continue;
    std::optional<size_t> hit = FindFrom(texts, fragment, cursor);
    if (!hit) hit = FindFrom(texts, fragment, 0);
    if (!hit) continue;
    const int line = units[*hit].line;
    first = any ? std::min(first, line) : line;
    last = any ? std::max(last, line) : line;
    any = true;
    cursor = *hit + 1;
  }
  return any;
}

std::vector<int> MapSelectionToDocumentLines(const std::vector<LineUnit>& selectionUnits,
                                             const std::vector<LineUnit>& documentUnits) {
  const std::vector<std::u16string> documentNorm = NormalizedUnitTexts(documentUnits);
  std::vector<int> lines;
  size_t from = 0;
  for (const LineUnit& unit : selectionUnits) {
    const std::optional<size_t> hit = MapOneUnit(unit, documentUnits, documentNorm, from);
    if (!hit) continue;
    lines.push_back(documentUnits[*hit].line);
    from = *hit;
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}
