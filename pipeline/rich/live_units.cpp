/*
 * Reads the document's current units and supports checking them against the plan. Collection runs
 * under a guard that turns exceptions into error text, LiveLineMap indexes the collected units by
 * line number, and the comparison helpers normalize visible text before matching.
 */
#include "pipeline/rich/live_units.h"

#include "common/text.h"
#include "hwp/doc_scan.h"
#include "hwp/log_format.h"
#include "hwp/text_normalize.h"
#include "pipeline/line/guarded.h"

namespace {

constexpr GuardTexts kCollectGuard{u"CException while collecting document text: %s",
                                   u"CException while collecting document text.",
                                   u"Unknown C++ exception while collecting document text."};
constexpr char16_t kAnchor[] = u"(%ld,%ld,%ld..%ld)";

}  // namespace

bool CollectLiveUnits(CHwpObject& hwp, std::vector<LineUnit>& units, std::u16string& error) {
  LineMap map;
  error = RunGuarded([&] { map = BuildLineMap(hwp); }, kCollectGuard);
  // On failure `units` is left as it was.
  if (!error.empty()) return false;
  units = std::move(map.units);
  return true;
}

void LiveLineMap::Rebuild(const std::vector<LineUnit>& units) {
  index_.clear();
  // emplace does not overwrite, so when two units share a line number Find returns the index of
  // the first.
  for (size_t i = 0; i < units.size(); ++i) index_.emplace(units[i].line, i);
}

size_t LiveLineMap::Find(int32_t line) const {
  const auto it = index_.find(line);
  return it == index_.end() ? npos : it->second;
}

std::u16string ComparisonForm(std::u16string_view text) { return NormalizeVisibleForCompare(text); }

bool SameVisibleText(std::u16string_view a, std::u16string_view b) {
  const std::u16string form = ComparisonForm(a);
  // Two texts whose forms are both empty never count as the same.
  return !form.empty() && form == ComparisonForm(b);
}

std::u16string AnchorText(const LineUnit& unit) {
  return Format16(kAnchor, L(unit.list), L(unit.para), L(unit.pos), L(unit.endPos));
}
