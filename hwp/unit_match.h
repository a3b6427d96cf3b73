// Which unit (or which run of units of one paragraph) now holds an expected text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "hwp/line_unit.h"

inline constexpr char16_t kMatchExact[] = u"exact";
inline constexpr char16_t kMatchNorm[] = u"norm";
inline constexpr char16_t kMatchSubstring[] = u"substring";
inline constexpr char16_t kMatchNone[] = u"(none)";

// "exact", "norm" (equal visible-text forms) or "substring" (with its offset).
bool MatchUnitText(const LineUnit& unit, std::u16string_view expected, int32_t* offset, std::u16string* kind);

struct UnitChoice {
  LineUnit unit;
  size_t index = 0;   // first unit of the choice in the list
  size_t last = 0;    // last unit (the same for a single unit)
  int32_t offset = 0;
  std::u16string kind = kMatchNone;
};

// The first exact, else normalised, else substring match among the units not in `used`.
bool ChooseUnitForText(const std::vector<LineUnit>& units, const std::set<size_t>& used, std::u16string_view expected,
                       UnitChoice* choice, std::u16string* diagnostic);
// Joins consecutive units of the plan's paragraph and matches the joined text; the
// chosen units are added to `used`.
bool AggregateParagraphUnits(const std::vector<LineUnit>& units, int32_t planList, int32_t planPara,
                             std::u16string_view expected, std::set<size_t>& used, UnitChoice* choice,
                             std::u16string* diagnostic);
