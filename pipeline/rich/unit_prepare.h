// "ParseCharPrDefs" for one unit: its character property definitions, and what
// the passes need from its snapshot (style and semantic spans, link styles, base
// style, pass-1 text, source reference HTML, pass-2 eligibility). The stage over
// all units is PrepareUnits (rich_stages.h).
#pragma once

#include "pipeline/rich/rich_run.h"

// The definitions of the unit's ids: from its own fragment (LM2) or the document
// cache (LM3). Records what was resolved.
void ReadUnitCharPrDefs(RichRun& run, RichUnit& unit);

// Everything derived from the snapshot and the definitions; run again when the
// snapshot changes (marker pens recovered from the whole document).
void PrepareUnitSource(RichRun& run, RichUnit& unit);
