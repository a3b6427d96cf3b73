/*
 * Fills a unit's snapshot from its slice of the whole-document cache instead of selecting and
 * exporting the unit. The cache is readied on first need, and the whole-document exports and DOM
 * parses that this causes are added to the current run's counters. A disabled cache, a failed
 * build or a failed slice leaves an empty snapshot with a warning.
 */
#include "pipeline/rich/snapshot_cache.h"

#include <utility>

#include "markup/doc_cache_export.h"
#include "pipeline/rich/rich_run_state.h"

namespace {

bool EnsureCache(Lm3DocCache& cache, CHwpObject& hwp, std::u16string& warning) {
  RichRunThreadState& state = CurrentRichRunState();
  HwpmlRunCounters counters;
  const bool ready = cache.EnsureReady(state.docCacheEnabled, true, HostDocumentExporter(hwp), warning, &counters);
  state.HwpmlDocExportCallCount += counters.wholeDocumentExports;
  state.HwpmlDomDocParseCount += counters.documentDomParses;
  return ready;
}

}  // namespace

bool TakeCacheSnapshot(Lm3DocCache& cache, CHwpObject& hwp, const LineUnit& unit, HwpmlUnitSnapshot& snapshot) {
  snapshot = HwpmlUnitSnapshot{};
  if (!CurrentRichRunState().docCacheEnabled) {
    snapshot.warning = kSnapshotCacheDisabled;
    return false;
  }
  std::u16string warning;
  HwpmlParseResult slice;
  if (!EnsureCache(cache, hwp, warning) || !cache.TakeSlice(unit.text, slice, warning)) {
    snapshot.warning = warning.empty() ? std::u16string(kSnapshotCacheFailed) : warning;
    return false;
  }
  // Only the parse-result base is replaced, so both flags are set by hand afterwards and raw stays
  // empty in this mode.
  static_cast<HwpmlParseResult&>(snapshot) = std::move(slice);
  snapshot.selectionOk = snapshot.exportOk = true;
  return true;
}
