// The pass-1 text of the first and last unit of a selection run: only the part
// the user selected is translated, so the unselected beginning of the first line
// and end of the last are cut from its plain text.
#pragma once

#include <string>
#include <string_view>

#include "pipeline/line/boundary_trim.h"

struct BoundaryPass1 {
  bool applies = false;  // the unit is a boundary line with a prefix or suffix to cut
  std::u16string text;   // the selected part; empty when nothing would be left
};

// The visible text in its comparison form, cut by the trim's prefix and suffix
// lengths where `line` is the first or last line, and trimmed.
BoundaryPass1 TrimBoundaryPass1(const BoundaryTrim& trim, int line, std::u16string_view visible);
