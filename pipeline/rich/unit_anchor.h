// The one-line anchor summary of a unit that the run trace records.
#pragma once

#include <string>

#include "hwp/line_unit.h"

// "line=%d list=%ld para=%ld pos=%ld end=%ld len=%d hasPosSet=%d"
std::u16string UnitAnchorSummary(const LineUnit& unit);
