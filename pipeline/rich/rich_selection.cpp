/*
 * Turns the host's selection into trace values and then cuts the collected units down to it.
 * ClassifySelection runs before collection: it analyses the selection, stores the multi-cell
 * decision on the run and records the analysis. FilterUnitsToSelection runs on the collected units
 * with the same analysis: it infers an inclusive line range, keeps only units inside it, prepares
 * the boundary trim of its ends and turns selection mode on in both the run and the thread state.
 * An inference that fails or leaves no unit returns a failure with its own status and message.
 */
#include "pipeline/rich/rich_selection.h"

#include <utility>

#include "addin/translate_mode.h"
#include "common/text.h"
#include "diag/debuglog.h"
#include "pipeline/line/range_inference.h"
#include "pipeline/line/selection_analysis.h"
#include "pipeline/line/table_probe.h"
#include "pipeline/rich/rich_run_state.h"

namespace {

constexpr size_t kSelectionTraceUnits = 3000;
constexpr char16_t kRangeFailedStatus[] = u"SelectionRangeFailed";
constexpr char16_t kRangeEmptyStatus[] = u"SelectionRangeEmpty";
constexpr char16_t kRangeFailedError[] = u"Selection range inference failed.";
constexpr char16_t kRangeEmptyError[] = u"Selection range inferred but no translatable lines exist in that range.";
constexpr char16_t kRangeFailedMessage[] = u"Selection exists but line boundaries could not be inferred.";
constexpr char16_t kRangeEmptyMessage[] =
    u"Selection range was inferred, but no translatable lines exist in that range.";
constexpr char16_t kRangeFailedReason[] = u"no inference strategy matched the selection";
constexpr char16_t kSelectionActive[] = u"%s Selection mode active: units=%d lines %d..%d";

// Puts kCellDelimiter only between neighbours: {"a", "b"} gives a, delimiter, b; one fragment
// comes back unchanged and none gives an empty string.
std::u16string JoinedFragments(const std::vector<std::u16string>& fragments) {
  std::u16string joined;
  for (const std::u16string& f : fragments) {
    if (!joined.empty()) joined += kCellDelimiter;
    joined += f;
  }
  return joined;
}

// Each flag is written as 1 or 0; multi-cell by units needs table navigation and more than one
// unit, while multi-cell by delimiter needs only more than one fragment.
void RecordSelection(RunTrace& trace, const SelectionAnalysis& s, const SelectionDecision& d) {
  trace.RunNumber(u"SelectionOnlyMode", 1);
  trace.RunNumber(u"ExactSelectionSnippetMode", s.exactPath ? 1 : 0);
  trace.RunNumber(u"SelectionTableContext", s.tableContext ? 1 : 0);
  trace.RunNumber(u"SelectionTableBlockMode", s.tableNavigation && d.multiCell ? 1 : 0);
  trace.RunNumber(u"SelectionMultiUnit", s.units.size() > 1 ? 1 : 0);
  trace.RunNumber(u"SelectionMultiCellByUnits", s.tableNavigation && s.units.size() > 1 ? 1 : 0);
  trace.RunNumber(u"SelectionMultiCellByDelimiter", s.fragments.size() > 1 ? 1 : 0);
  trace.RunNumber(u"SelectionMultiCellMode", d.multiCell ? 1 : 0);
  trace.RunNumber(u"SelectionMultiSpanSnippet", s.crossesParagraph ? 1 : 0);
  trace.RunNumber(u"SelectionCaptureSeh", s.scanError.empty() ? 0 : 1);
  // substr caps the scan error at kSelectionTraceUnits code units; a shorter error is written
  // whole.
  trace.RunString(u"SelectionCaptureTrace", std::u16string_view(s.scanError).substr(0, kSelectionTraceUnits));
  trace.RunString(u"SelectionSnippetPreview", TracePreview(s.selectedText));
  const std::u16string delimited = JoinedFragments(s.fragments);
  trace.RunString(u"SelectionTableDelimitedTrace", std::u16string_view(delimited).substr(0, kSelectionTraceUnits));
}

void RecordRange(RunTrace& trace, const SelectionRange& range, const BoundaryTrim& trim, size_t filtered) {
  trace.RunNumber(u"SelectionFirstLine", range.first);
  trace.RunNumber(u"SelectionLastLine", range.last);
  trace.RunNumber(u"SelectionLineCount", range.last - range.first + 1);
  trace.RunNumber(u"SelectionBoundaryTrimHasFirst", trim.hasPrefix ? 1 : 0);
  trace.RunNumber(u"SelectionBoundaryTrimHasLast", trim.hasSuffix ? 1 : 0);
  trace.RunNumber(u"SelectionBoundaryTrimFirstLine", trim.firstLine);
  trace.RunNumber(u"SelectionBoundaryTrimLastLine", trim.lastLine);
  trace.RunString(u"SelectionBoundaryTrimFirstPrefix", TracePreview(trim.prefix));
  trace.RunString(u"SelectionBoundaryTrimLastSuffix", TracePreview(trim.suffix));
  trace.RunNumber(u"FilteredUnitCount", static_cast<int64_t>(filtered));
}

RichStageResult RangeFailure(RunTrace& trace, const char16_t* error, std::u16string_view reason,
                             const char16_t* status, const char16_t* message) {
  trace.RunString(u"SelectionRangeError", error);
  // The reason is recorded only when it is non-empty.
  if (!reason.empty()) trace.RunString(u"SelectionRangeReason", reason);
  return RichStageResult::Failure(status, {}, message);
}

}  // namespace

void ClassifySelection(RichRun& run, SelectionAnalysis& selection) {
  AnalyseSelection(run.hwp, selection);
  // Without a selection only SelectionOnlyMode 0 is written; FilterUnitsToSelection then keeps the
  // whole document.
  if (!selection.present) {
    run.trace.RunNumber(u"SelectionOnlyMode", 0);
    return;
  }
  const SelectionDecision decision =
      DecideSelection({selection.scanOk, selection.units.size(), selection.tableNavigation, selection.selectedText,
                       selection.fragments, selection.crossesParagraph});
  // Only the multi-cell decision is kept on the run; the rest goes to the trace.
  run.multiCellSelection = decision.multiCell;
  RecordSelection(run.trace, selection, decision);
}

RichStageResult FilterUnitsToSelection(RichRun& run, const SelectionAnalysis& s, std::vector<LineUnit>& units) {
  if (!s.present) {
    run.trace.RunString(u"SelectionHandling", u"WholeDocument");
    return RichStageResult::Success();
  }
  run.trace.RunString(u"SelectionHandling", u"LM1ParityRangeAndBoundaryTrim");
  SelectionRange range;
  if (!InferSelectionRange(units, s.units, s.selectedText, s.fragments, s.tableContext, s.caret, range))
    return RangeFailure(run.trace, kRangeFailedError, kRangeFailedReason, kRangeFailedStatus, kRangeFailedMessage);
  // Orders the ends so a range inferred backwards still filters: 9..4 becomes 4..9.
  if (range.first > range.last) std::swap(range.first, range.last);
  std::vector<LineUnit> kept;
  for (LineUnit& u : units)
    if (u.line >= range.first && u.line <= range.last) kept.push_back(std::move(u));
  if (kept.empty()) return RangeFailure(run.trace, kRangeEmptyError, range.reason, kRangeEmptyStatus, kRangeEmptyMessage);
  units = std::move(kept);
  // Cleared first so the trim fills only from the kept units and the selected text.
  run.boundaryTrim = BoundaryTrim{};
  PrepareBoundaryTrim(units, s.selectedText, run.boundaryTrim);
  run.selectionMode = true;
  // Set in the thread state too, since the document appliers read the flag there while formatting.
  CurrentRichRunState().selectionMode = true;
  RecordRange(run.trace, range, run.boundaryTrim, units.size());
  DebugLogF(kSelectionActive, std::u16string(TranslateLogTag(run.mode)).c_str(), static_cast<int>(units.size()),
            range.first, range.last);
  return RichStageResult::Success();
}
