// Host positions of character offsets inside a unit's paragraph. A host may give
// field and marker-pen marks (and inline controls) positions of their own while
// the unit's text has no character for them, so "start + offset" only holds up
// to the first mark. The mapping counts the characters the host itself reports
// for a selection from the unit's start, so it holds for any number of marks.
#pragma once

#include <cstdint>

#include "hwp/hwp_object.h"
#include "hwp/line_unit.h"

// Host positions [start, end) of a span, in the unit's paragraph.
struct PositionSpan {
  int32_t start = 0;
  int32_t end = 0;
};

// The characters of the unit's paragraph in positions [from, to), as the host's
// scan of that selection reports them (nested lists left out); -1 when the host
// cannot select or scan the range. Leaves no selection.
int32_t CountParaChars(CHwpObject& hwp, const LineUnit& unit, int32_t from, int32_t to);

// The first position after `count` characters from `base` (before any mark that
// follows them); false when the paragraph has fewer characters or the host
// cannot tell.
bool PositionAfterChars(CHwpObject& hwp, const LineUnit& unit, int32_t base, int32_t count, int32_t* pos);

// The position of character `offset` counted from `base` (after any mark in
// front of it); false as for PositionAfterChars.
bool PositionOfChar(CHwpObject& hwp, const LineUnit& unit, int32_t base, int32_t offset, int32_t* pos);

// The positions of characters [start, end) counted from `base`: the first one's
// position and the position after the last one, so that marks just outside the
// span stay outside the selection. Requires 0 <= start < end.
bool MapOffsetSpan(CHwpObject& hwp, const LineUnit& unit, int32_t base, int32_t start, int32_t end,
                   PositionSpan* span);
