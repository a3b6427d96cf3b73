// The document-level pass that follows the per-unit preparation. In LM2 each
// unit's fragment carries ids local to its own export: the whole document is
// exported and parsed once, each unit found in its text, marker pens that the
// unit's export lost recovered from it, and the local ids mapped to document ids
// by their definitions' signatures. LM3 snapshots already use the document's own
// ids, so only the cache's state is recorded.
#pragma once

#include <vector>

#include "markup/hwpml_model.h"
#include "pipeline/rich/rich_run.h"

inline constexpr char16_t kLm2RunRefIdNote[] =
    u"saveblock-local ids; use HwpmlRunDocCharPrIdPreview for doc/header-equivalent ids";
inline constexpr char16_t kLm3RunRefIdNote[] = u"LM3 uses document-global DOM IDs (no saveblock-local remap).";

void RunDocCharPrPass(RichRun& run);
void RecordDocCacheState(RichRun& run);

// The document's marker-pen runs inside [hit, hit + length), made relative to
// `hit`, with touching runs of one colour (ignoring case) merged.
std::vector<HwpmlMarkpenRun> MarkpenRunsInWindow(const std::vector<HwpmlMarkpenRun>& docRuns, int hit, int length);
