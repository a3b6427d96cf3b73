// The user's current selection: its exact range and the paragraphs inside it.
#pragma once

#include <string>
#include <vector>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

// The selection's start and end as the host reports them (GetSelectedPos); all six
// outputs are zeroed first. `log` may be null.
bool GetSelectionRange(CHwpObject& hwp, HwpPos* start, HwpPos* end, std::u16string* log);
// The non-empty paragraphs inside the selection as units numbered from 1, without
// position sets; true when at least one was captured. `log` may be null.
bool SelectionScan(CHwpObject& hwp, std::vector<LineUnit>& units, std::u16string* log);
// Orders a range of one list from its earlier to its later end; true when swapped.
bool OrderRange(HwpPos& start, HwpPos& end);
