// Bringing the caret back to a line's unit after the document may have changed.
#pragma once

#include <string>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

inline constexpr char16_t kWinnerSetPos[] = u"SetPos(list,para,pos)";
inline constexpr char16_t kWinnerBySet[] = u"SetPosBySet(list,para,pos)";
inline constexpr char16_t kWinnerListParaZero[] = u"SetPos(list,para,0)";
inline constexpr char16_t kWinnerPosSet[] = u"SetPosBySet(posSet)";
inline constexpr char16_t kWinnerNone[] = u"(none)";

// The caret and the unit are in the same list and paragraph (pos is not compared).
bool MatchListPara(const HwpPos& caret, const LineUnit& unit);
// The exact caret strategies in order; the first that lands in the unit's paragraph wins.
bool LocateUnitForEdit(CHwpObject& hwp, const LineUnit& unit, std::u16string& log, std::u16string& winner);
// The unit's position set first, then LocateUnitForEdit.
bool LocateUnitByPosSet(CHwpObject& hwp, const LineUnit& unit, std::u16string& log, std::u16string& winner);
// Walks the document to line `line`, captures its unit and leaves the caret at its start.
bool LocateLineByScan(CHwpObject& hwp, int32_t line, LineUnit& unit, std::u16string& log);
