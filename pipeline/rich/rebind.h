// Finding each unit's planned text in the document again after the apply (and
// repair), so that its formatting goes onto the characters that now hold it.
#pragma once

#include <vector>

#include "hwp/line_unit.h"
#include "pipeline/rich/live_units.h"
#include "pipeline/rich/rich_run.h"

// Binds every run unit to its live unit (filling each unit's binding) and returns
// the bound units, index-aligned with run.units; an unbound unit gets an empty record.
std::vector<LineUnit> RebindUnits(RichRun& run, const std::vector<LineUnit>& live, const LiveLineMap& map);
