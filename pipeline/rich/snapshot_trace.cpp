/*
 * Writes snapshot diagnostics into the run trace: one writer for a snapshot the loop accepted, one
 * for the snapshot that was refused, and one for the run-level snapshot counters. The two unit
 * writers share the helper for the four status flags. Only the accepted writer also records
 * run-list counts and previews. Both unit writers return at once when the trace is disabled. The
 * counter writer has no such check of its own.
 */
#include "pipeline/rich/snapshot_trace.h"

#include "markup/link_trace.h"
#include "pipeline/rich/snapshot_previews.h"

namespace {

void RecordFlags(RunTrace& trace, int line, const HwpmlUnitSnapshot& s) {
  trace.UnitNumber(line, u"HwpmlSelectionOk", s.selectionOk ? 1 : 0);
  trace.UnitNumber(line, u"HwpmlExportOk", s.exportOk ? 1 : 0);
  trace.UnitNumber(line, u"HwpmlParseOk", s.parseOk ? 1 : 0);
  trace.UnitNumber(line, u"HwpmlTextMatchesUnit", s.textMatchesUnit ? 1 : 0);
}

void RecordRunLists(RunTrace& trace, int line, const HwpmlUnitSnapshot& s) {
  trace.UnitNumber(line, u"HwpmlRunRefCount", static_cast<int64_t>(s.runRefs.size()));
  trace.UnitNumber(line, u"HwpmlDistinctCharPrIdCount", static_cast<int64_t>(s.distinctCharPrIds.size()));
  trace.UnitNumber(line, u"HwpmlMarkpenRunCount", static_cast<int64_t>(s.markpenRuns.size()));
  trace.UnitNumber(line, u"HwpmlHyperlinkRunCount", static_cast<int64_t>(s.hyperlinkRuns.size()));
  trace.UnitNumber(line, u"SourceLinkRunCount", static_cast<int64_t>(s.hyperlinkRuns.size()));
  trace.UnitNumber(line, u"HwpmlHasInlineFormatMapVariation", s.HasFormatMapVariation() ? 1 : 0);
  trace.UnitString(line, u"HwpmlRunRefPreview", RunRefPreview(s.runRefs));
  trace.UnitString(line, u"HwpmlMarkpenPreview", MarkpenPreview(s.markpenRuns));
  // The link summary is built once and written under both the HWPML key and the source-link key.
  // The link count above is likewise written under two keys.
  const std::u16string links = LinkListSummary(s.hyperlinkRuns);
  trace.UnitString(line, u"HwpmlHyperlinkPreview", links);
  trace.UnitString(line, u"SourceLinkRunPreview", links);
}

}  // namespace

void RecordAcceptedSnapshot(RunTrace& trace, const RichUnit& unit) {
  if (!trace.Enabled()) return;
  const int line = unit.unit.line;
  const HwpmlUnitSnapshot& s = unit.snapshot;
  trace.UnitString(line, u"Pass1TextSource", u"HWPML2X");
  // The accepted snapshot's visible text is recorded under three keys: source text, pass-1 input
  // and the HWPML visible text.
  trace.UnitString(line, u"SourceUnitText", s.visibleText, true);
  trace.UnitString(line, u"Pass1InputText", s.visibleText, true);
  RecordFlags(trace, line, s);
  RecordRunLists(trace, line, s);
  trace.UnitString(line, u"HwpmlWarning", s.warning);
  trace.UnitString(line, u"HwpmlVisibleText", s.visibleText, true);
  // Only a per-unit export fills raw. A cache snapshot leaves it empty, so this key and the forced
  // capture below are skipped for it.
  if (!s.raw.empty()) trace.UnitString(line, u"HwpmlRaw", s.raw, true);
  // A fragment without any character property id is kept whole: it is the
  // evidence for why such a unit carries no formatting.
  if (!s.raw.empty() && s.parseOk && s.textMatchesUnit && s.distinctCharPrIds.empty()) {
    trace.KeyChunked(RunTrace::UnitKey(line), u"HwpmlRaw", s.raw);
    trace.UnitNumber(line, u"HwpmlForcedRawCaptureBecauseNoRunIds", 1);
  }
}

void RecordRefusedSnapshot(RunTrace& trace, const RichUnit& unit) {
  if (!trace.Enabled()) return;
  const int line = unit.unit.line;
  const HwpmlUnitSnapshot& s = unit.snapshot;
  RecordFlags(trace, line, s);
  trace.UnitString(line, u"HwpmlVisibleText", s.visibleText, true);
  trace.UnitString(line, u"SourceUnitText", unit.unit.text, true);
  if (!s.raw.empty()) {
    trace.KeyChunked(RunTrace::UnitKey(line), u"HwpmlRaw", s.raw);
    // The preview keeps at most the first 768 UTF-16 units, and substr keeps a shorter fragment
    // whole. The chunked write above keeps all of it.
    trace.UnitString(line, u"HwpmlRawPreview", std::u16string_view(s.raw).substr(0, kHwpmlRawPreviewUnits));
  }
  trace.UnitString(line, u"HwpmlWarning", s.warning);
}

// Unlike the two unit writers, this one does not check Enabled before writing.
void RecordSnapshotCounts(RunTrace& trace, const SnapshotCounts& counts) {
  trace.RunNumber(u"HwpmlSelectionOkCount", counts.selectionOk);
  trace.RunNumber(u"HwpmlExportOkCount", counts.exportOk);
  trace.RunNumber(u"HwpmlParseOkCount", counts.parseOk);
  trace.RunNumber(u"HwpmlTextMismatchCount", counts.textMismatch);
  trace.RunNumber(u"HwpmlMixedRunCount", counts.mixedRuns);
  trace.RunNumber(u"HwpmlWarningCount", counts.warnings);
}
