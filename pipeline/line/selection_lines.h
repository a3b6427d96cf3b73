// Selection line mode: the run's units cut down to the lines the selection
// touches, with the kept beginning and end of the boundary lines.
#pragma once

#include "pipeline/line/line_run.h"

// Infers the range, keeps its units and prepares the boundary trim; false (after
// closing the dialog and telling the user) when no lines can be kept.
bool RestrictToSelection(LineRun& run);
