// The opening steps of a formatted translation run, before any unit exists: the
// entry log, settings and rules, the trace's identity values, the sign-in check,
// and in LM3 the one-pass switches and the document DOM cache.
#pragma once

#include "pipeline/rich/rich_run.h"

// "<tag> Entered <action>" to the log (and the debugger while logging), then the
// runtime stamp.
void LogRunEntered(const RichRun& run);
// Settings, fake mode and rules, then the trace begun with the run's identity.
// False when the user declined to reset unreadable rules: the run ends silently.
bool LoadRunInputs(RichRun& run);
// The account sign-in (skipped in fake mode); a failure carries "AuthFailed".
RichStageResult CheckRunSignIn(RichRun& run);
// LM3: records the EnableDomDocCache and Lm3StrictOnePass switches, which change
// nothing, and turns the document cache and strict one-pass on.
void RecordLm3Switches(RichRun& run);
// LM3 with the cache on: builds the document DOM cache; in strict mode a failed
// build carries "Lm3DomInitFailed".
RichStageResult BuildDocumentCache(RichRun& run);
