// The document's units as they are now: collected again after the apply, looked
// up by line number, and compared with what was planned.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

// Collects the document's units; false with the collector's error text.
bool CollectLiveUnits(CHwpObject& hwp, std::vector<LineUnit>& units, std::u16string& error);

// Line number → index into the live units.
class LiveLineMap {
 public:
  explicit LiveLineMap(const std::vector<LineUnit>& units) { Rebuild(units); }
  void Rebuild(const std::vector<LineUnit>& units);
  // The index of the live unit of `line`, or npos.
  size_t Find(int32_t line) const;
  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  std::map<int32_t, size_t> index_;
};

// The comparison form: no-break spaces, line breaks and tabs as spaces, runs of
// spaces collapsed, trimmed.
std::u16string ComparisonForm(std::u16string_view text);
// Equal comparison forms that are not empty.
bool SameVisibleText(std::u16string_view a, std::u16string_view b);
// "(list,para,pos..end)".
std::u16string AnchorText(const LineUnit& unit);
