// Selecting exactly a unit's text, or refusing (with no selection left behind).
#pragma once

#include <string>
#include <string_view>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

// Selects the unit's text: its span (with the find fallback), or for a unit without
// a span its whole paragraph, verified to hold exactly the unit text.
bool SelectStrategy(CHwpObject& hwp, const LineUnit& unit, std::u16string& log);
// Selects the paragraph that holds the caret, from the caret to the paragraph end.
bool SelectPara(CHwpObject& hwp, std::u16string& log);
// Selects [pos, endPos) of the unit within its paragraph.
bool SelectSpan(CHwpObject& hwp, const LineUnit& unit, std::u16string& log);
// SelectSpan checked against the unit text, then the forward and backward find.
bool SelectSpanWithFind(CHwpObject& hwp, const LineUnit& unit, std::u16string& log);
// The current selection holds exactly the unit text; otherwise the selection is cancelled.
bool VerifySelectedExact(CHwpObject& hwp, const LineUnit& unit, std::u16string_view label, std::u16string& log);
// Finds `findText` with the named find action and accepts the match only where the unit is.
bool FindFallback(CHwpObject& hwp, std::u16string_view actionName, std::u16string_view findText,
                  const LineUnit& unit, std::u16string& log);
