// Which document lines a selection covers, inferred by eight strategies in turn.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

inline constexpr int kCaretWindowUnits = 120;

struct SelectionRange {
  int first = 0;
  int last = 0;
  std::u16string reason;
};

// The first strategy that yields a range wins and names its reason. False when none
// does (the caret's line cannot be found, or a window is empty or inverted).
bool InferSelectionRange(const std::vector<LineUnit>& documentUnits, const std::vector<LineUnit>& selectionUnits,
                         std::u16string_view selectedText, const std::vector<std::u16string>& fragments,
                         bool tableContext, const HwpPos& caret, SelectionRange& range);

// The index of the caret's unit: the nearest unit of its list and paragraph, else
// the nearest of its paragraph number in any list, else the first; -1 without units.
int CaretUnitIndex(const std::vector<LineUnit>& units, const HwpPos& caret);
