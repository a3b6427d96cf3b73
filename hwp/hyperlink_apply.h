// Turning a span of a translated line into a host hyperlink: checks whether the
// span already carries the link, selects it, inserts the link through "Hyperlink",
// then "InsertHyperlink" by the global objects and by a fresh action, verifying
// each. Every step leaves a diagnostic; selected values go to the run trace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

struct LinkRange {
  int32_t start = 0;  // characters of the unit's visible text, [start, end)
  int32_t end = 0;
};

// The current selection already holds a link to `target` over `visible`.
bool PreflightExistingLink(CHwpObject& hwp, std::u16string_view visible, std::u16string_view target,
                           std::u16string& diagnostic);
// Selects `range` of the unit and runs PreflightExistingLink on it.
bool PreflightExpandedRange(CHwpObject& hwp, const LineUnit& unit, LinkRange range, std::u16string_view visible,
                            std::u16string_view target, std::u16string& diagnostic);
// Exports the whole unit and looks for a link to `target` covering `range`.
bool PreflightWholeUnit(CHwpObject& hwp, const LineUnit& unit, int32_t line, LinkRange range,
                        std::u16string_view visible, std::u16string_view target, std::u16string& diagnostic);
// Links the current selection; `alreadyLinked` tells that nothing had to be inserted.
bool ApplyHyperlink(CHwpObject& hwp, std::u16string_view visible, std::u16string_view target,
                    std::u16string& diagnostic, bool& alreadyLinked);
// Selects `range` of the unit (by its text first when `findFirst`) and links it.
bool SelectHyperlink(CHwpObject& hwp, const LineUnit& unit, int32_t line, LinkRange range,
                     std::u16string_view visible, std::u16string_view target, bool findFirst,
                     std::u16string& diagnostic);
