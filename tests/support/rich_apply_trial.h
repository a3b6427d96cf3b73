// One randomized trial of the rich appliers: a generated document on the document
// host, random units, spans and style, script and link requests applied through
// the appliers, then the document exported as HWPML2X, parsed with our own parser,
// and every character compared with what was requested. Shared by the native
// property test and the one that runs the same trials over real COM under Wine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "hwp/dispatch.h"

namespace lumora_test {

struct RichTrialResult {
  std::string fault;  // empty when the property held
  int operations = 0;
  int refused = 0;    // operations the appliers declined (nothing may have changed)
  std::string log;    // the appliers' diagnostics, for replaying a failure
};

// Turns the host's automation object into the object the appliers drive (identity
// when empty; the Wine test wraps it in a real IDispatch).
using WrapHostObject = std::function<DispatchPtr(DispatchPtr)>;

// The same seed and flag always give the same trial.
RichTrialResult RunRichApplyTrial(uint32_t seed, bool withQuirks, const WrapHostObject& wrap = {});

}  // namespace lumora_test
