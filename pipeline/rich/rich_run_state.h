// The per-thread state of one rich-format run: flags the document appliers read
// while formatting and the export and parse counters the run trace records. It is
// thread-local so that worker tasks, which never touch the document, never see it.
#pragma once

#include <cstdint>

struct RichRunThreadState {
  bool selectionMode = false;       // the run works on the user's selection only
  bool docCacheEnabled = false;     // the whole-document DOM cache serves the snapshots
  bool strictOnePass = false;       // LM3 strict one-pass requests
  int32_t HwpmlDomDocParseCount = 0;
  int32_t HwpmlDocExportCallCount = 0;
  int32_t HwpmlSaveblockExportCallCount = 0;
};

// The calling thread's run state.
RichRunThreadState& CurrentRichRunState();
// Back to the state of a fresh run (the driver calls this when a run starts).
void ResetRichRunState();

// Resets the state for a scope and resets it again on every exit, so that nothing
// of one run leaks into the next action on the same thread.
class ScopedRichRun {
 public:
  ScopedRichRun() { ResetRichRunState(); }
  ~ScopedRichRun() { ResetRichRunState(); }
  ScopedRichRun(const ScopedRichRun&) = delete;
  ScopedRichRun& operator=(const ScopedRichRun&) = delete;
};
