/*
 * Keeps one RichRunThreadState per thread; a reset assigns a fresh default value.
 */
#include "pipeline/rich/rich_run_state.h"

namespace {
thread_local RichRunThreadState gRichRunState;
}  // namespace

RichRunThreadState& CurrentRichRunState() { return gRichRunState; }

void ResetRichRunState() { gRichRunState = RichRunThreadState{}; }
