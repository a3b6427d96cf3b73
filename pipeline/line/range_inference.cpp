#include "pipeline/line/range_inference.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "common/text.h"
#include "pipeline/line/selection_fragments.h"
#include "pipeline/line/table_cluster.h"

namespace {

constexpr char16_t kReasonCluster[] = u"matched table cell clustered lines (%d cells, range %d..%d)";
constexpr char16_t kReasonMapped[] = u"mapped from selection scan";
constexpr char16_t kReasonSaveblock[] = u"matched table saveblock fragments";
constexpr char16_t kReasonSnippet[] = u"matched selection snippet fragments";
constexpr char16_t kReasonDepth[] = u"expanded by control-depth around caret";
constexpr char16_t kReasonNearestDepth[] = u"expanded by nearest control-depth block";
constexpr char16_t kReasonCaretWindow[] = u"table-context fallback to caret window (+/-%d units)";
constexpr char16_t kReasonCaretLine[] = u"caret fallback line";

struct Inputs {
  const std::vector<LineUnit>& units;
  const std::vector<LineUnit>& selectionUnits;
  std::u16string_view selectedText;
  const std::vector<std::u16string>& fragments;
  int caretIndex;
};

using Strategy = std::function<std::optional<SelectionRange>(const Inputs&)>;

std::optional<size_t> Nearest(const std::vector<LineUnit>& units, const HwpPos& caret, bool sameList) {
  std::optional<size_t> best;
  long bestDistance = 0;
  for (size_t i = 0; i < units.size(); ++i) {
    if (units[i].para != caret.para || (sameList && units[i].list != caret.list)) continue;
    const long distance = std::labs(static_cast<long>(units[i].pos) - caret.pos);
    if (!best || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// The lines of the block of neighbouring units with a depth of at least 1 around `index`.
SelectionRange DepthBlock(const std::vector<LineUnit>& units, size_t index, std::u16string_view reason) {
  size_t low = index, high = index;
  while (low > 0 && units[low - 1].depth >= 1) --low;
  while (high + 1 < units.size() && units[high + 1].depth >= 1) ++high;
  return {units[low].line, units[high].line, std::u16string(reason)};
}

std::optional<SelectionRange> ByCluster(const Inputs& in) {
  ClusterMatch match;
  if (in.fragments.empty() || !MatchTableCluster(in.units, in.fragments, in.caretIndex, match)) return std::nullopt;
  return SelectionRange{match.first, match.last, Format16(kReasonCluster, match.cells, match.first, match.last)};
}

std::optional<SelectionRange> ByMapping(const Inputs& in) {
  const std::vector<int> lines = MapSelectionToDocumentLines(in.selectionUnits, in.units);
  if (lines.empty()) return std::nullopt;
  return SelectionRange{lines.front(), lines.back(), kReasonMapped};
}

std::optional<SelectionRange> ByFragments(const std::vector<LineUnit>& units,
                                          const std::vector<std::u16string>& fragments, const char16_t* reason) {
  int first = 0, last = 0;
  if (!MatchFragmentsToLines(units, fragments, first, last)) return std::nullopt;
  return SelectionRange{first, last, reason};
}

std::optional<SelectionRange> ByCaretDepth(const Inputs& in) {
  const size_t c = static_cast<size_t>(in.caretIndex);
  if (in.units[c].depth < 1) return std::nullopt;
  return DepthBlock(in.units, c, kReasonDepth);
}

std::optional<SelectionRange> ByNearestDepth(const Inputs& in) {
  const long c = in.caretIndex;
  const long n = static_cast<long>(in.units.size());
  for (long d = 1; d < n; ++d) {
    for (long i : {c - d, c + d})
      if (i >= 0 && i < n && in.units[static_cast<size_t>(i)].depth > 0)
        return DepthBlock(in.units, static_cast<size_t>(i), kReasonNearestDepth);
  }
  return std::nullopt;
}

std::optional<SelectionRange> ByCaretWindow(const Inputs& in) {
  const int low = std::max(0, in.caretIndex - kCaretWindowUnits);
  const int high = std::min(static_cast<int>(in.units.size()) - 1, in.caretIndex + kCaretWindowUnits);
  if (high < low) return std::nullopt;
  return SelectionRange{in.units[static_cast<size_t>(low)].line, in.units[static_cast<size_t>(high)].line,
                        Format16(kReasonCaretWindow, kCaretWindowUnits)};
}

std::optional<SelectionRange> ByCaretLine(const Inputs& in) {
  const int line = in.units[static_cast<size_t>(in.caretIndex)].line;
  return SelectionRange{line, line, kReasonCaretLine};
}

}  // namespace

int CaretUnitIndex(const std::vector<LineUnit>& units, const HwpPos& caret) {
  if (units.empty()) return -1;
  if (std::optional<size_t> i = Nearest(units, caret, true)) return static_cast<int>(*i);
  if (std::optional<size_t> i = Nearest(units, caret, false)) return static_cast<int>(*i);
  return 0;
}

bool InferSelectionRange(const std::vector<LineUnit>& documentUnits, const std::vector<LineUnit>& selectionUnits,
                         std::u16string_view selectedText, const std::vector<std::u16string>& fragments,
                         bool tableContext, const HwpPos& caret, SelectionRange& range) {
  const int caretIndex = CaretUnitIndex(documentUnits, caret);
  if (caretIndex < 0) return false;
  const Inputs in{documentUnits, selectionUnits, selectedText, fragments, caretIndex};
  const std::vector<std::u16string> snippetFragments = SplitSelectionFragments(selectedText);
  std::vector<Strategy> strategies{
      ByCluster, ByMapping,
      [](const Inputs& i) { return ByFragments(i.units, i.fragments, kReasonSaveblock); },
      [&snippetFragments](const Inputs& i) { return ByFragments(i.units, snippetFragments, kReasonSnippet); }};
  if (tableContext) strategies.insert(strategies.end(), {ByCaretDepth, ByNearestDepth, ByCaretWindow});
  else strategies.push_back(ByCaretLine);
  for (const Strategy& strategy : strategies) {
    if (std::optional<SelectionRange> found = strategy(in)) {
      if (found->first > found->last) return false;
      range = std::move(*found);
      return true;
    }
  }
  return false;
}
