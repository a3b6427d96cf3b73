// Selection line mode keeps the unselected beginning of the first line and the
// unselected end of the last line: only the selected parts are translated, and the
// kept parts are joined back around the translations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hwp/line_unit.h"

struct BoundaryTrim {
  bool hasPrefix = false;
  bool hasSuffix = false;
  int firstLine = 0;
  int lastLine = 0;
  std::u16string prefix;  // of the first line, before the selection
  std::u16string suffix;  // of the last line, after the selection
};

// Finds the selection's first and last fragments in the first and last range
// units; true when either was found.
bool PrepareBoundaryTrim(const std::vector<LineUnit>& rangeUnits, std::u16string_view selectedText,
                         BoundaryTrim& trim);
// Cuts the first and last units to their selected parts (trimmed); a cut that
// would leave nothing keeps the unit as it was.
void TrimBoundaryUnits(std::vector<LineUnit>& rangeUnits, const BoundaryTrim& trim);
// The two texts joined with one space unless either side already has white space
// there; an empty side gives the other unchanged.
std::u16string JoinBoundaryText(std::u16string_view first, std::u16string_view second);
// The update of a boundary line with its kept prefix and/or suffix around it.
std::u16string ApplyBoundaryTrim(const BoundaryTrim& trim, int line, std::u16string_view update);
