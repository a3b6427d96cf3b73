// Redaction of what the two passes send: every unit's pass-1 input and the
// selection's boundary texts go through the engine as one numbered block, so one
// placeholder numbering serves the whole run; each source reference HTML is then
// redacted with the same placeholders, between its tags only.
#pragma once

#include <cstdint>
#include <string>

#include "pipeline/line/boundary_trim.h"
#include "pipeline/rich/rich_run.h"

// The numbers under which the boundary texts travel in the redaction block.
inline constexpr int32_t kBoundaryPrefixLine = 2000000001;
inline constexpr int32_t kBoundarySuffixLine = 2000000002;

struct PassInputRedaction {
  bool ran = false;  // rules were in effect and there were units
  uint32_t redactedInputCount = 0;
  uint32_t redactedHtmlCount = 0;
  // The boundary trim to stitch with: the run's, with redacted prefix and suffix.
  BoundaryTrim stitchTrim;
};

// Redacts the units' pass-1 inputs and source reference HTML in place when the
// run's rules can replace anything; fills run.placeholders and run.redactionActive
// and records the redaction in the run trace.
PassInputRedaction RedactPassInputs(RichRun& run);
