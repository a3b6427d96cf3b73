// Reading the cell texts of a table selection: the host converts the selected
// table to delimited text, the text is read, and the conversion is undone.
#pragma once

#include <string>

#include "hwp/hwp_object.h"

inline constexpr char16_t kCellDelimiter[] = u"||_HWP_CELL_DELIM_||";
inline constexpr DispId kDispIdIsActionAvailable = 30092;

// True when the host reports the action as available (a failed call: false).
bool IsActionAvailable(CHwpObject& hwp, std::u16string_view action);
// True when any cell-navigation action is available (the caret is in a table).
bool TableNavigationAvailable(CHwpObject& hwp);
// The selected cells as text with kCellDelimiter between cells; the document is
// restored afterwards (up to 8 undo tries). Problems go to `trace`; never throws.
bool ProbeTableToString(CHwpObject& hwp, std::u16string& delimitedText, std::u16string& trace);
