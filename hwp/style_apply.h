// Styling a unit, a span of it or a super/subscript range: select, then apply the
// character shape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"
#include "markup/html_style.h"

inline constexpr int32_t kScriptSuper = 0;
inline constexpr int32_t kScriptSub = 1;

// Selects the whole unit and applies `request` (no super/subscript).
bool ApplyStyleToWholeUnit(CHwpObject& hwp, const LineUnit& unit, const HtmlSpanStyle& request, bool allowMarkPen,
                           std::u16string& log);
// Styles [start, end) of the unit, found by its text first and by offsets second.
// An empty range is nothing to do.
bool ApplyStyleSpan(CHwpObject& hwp, const LineUnit& unit, int32_t start, int32_t end, std::u16string_view spanText,
                    const HtmlSpanStyle& request, bool allowMarkPen, std::u16string& log);
// Puts superscript (kind 0) or subscript (kind 1) on [start, end); another kind
// changes nothing. The host's char shape sets every flag at once, so the bold,
// italic, underline and strike of `keep` are put again with the script (the
// range's own flags; all off by default).
bool ApplyScriptSpan(CHwpObject& hwp, const LineUnit& unit, int32_t start, int32_t end, int32_t kind,
                     std::u16string& log, const HtmlSpanStyle& keep = {});
