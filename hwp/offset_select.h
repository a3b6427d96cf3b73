// Turning character offsets inside a unit's visible text into a verified host
// selection, with the host's find as the fallback when the offsets no longer fit.
// Every refusal after a selection was made cancels it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

inline constexpr char16_t kForwardFindAction[] = u"ForwardFind";
inline constexpr char16_t kBackwardFindAction[] = u"BackwardFind";

// Runs the named find for `text` from the caret; true when a selection results with
// the caret in the unit's paragraph. `log` may be null.
bool Find(CHwpObject& hwp, std::u16string_view actionName, std::u16string_view text, const LineUnit& unit,
          std::u16string* log);
// Find forward, then backward; each hit must hold exactly `text` (visible-text form).
bool FindExactInUnit(CHwpObject& hwp, std::u16string_view text, const LineUnit& unit, std::u16string* log);
// Selects [start, end) of the unit and checks it against `expected` (when not empty).
bool SelectOffsets(CHwpObject& hwp, const LineUnit& unit, int32_t start, int32_t end, std::u16string_view expected,
                   std::u16string* log);
// Selects the whole unit text (its span length, then its text length, then find).
bool SelectWholeUnit(CHwpObject& hwp, const LineUnit& unit, std::u16string& log);
// Puts the caret at the unit without logging; true when it lands in the unit's paragraph.
bool LocateUnitQuiet(CHwpObject& hwp, const LineUnit& unit);
// Puts the caret at `offset` positions after the unit's start, within its paragraph
// (through a position set when SetPos lands elsewhere); false when it cannot.
bool CaretToUnitOffset(CHwpObject& hwp, const LineUnit& unit, int32_t offset);
// The text without its leading white space (no-break spaces included).
std::u16string LeftTrimmed(std::u16string_view text);
