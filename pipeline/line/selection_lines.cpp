#include "pipeline/line/selection_lines.h"

#include <utility>

#include "diag/debuglog.h"

namespace {

constexpr char16_t kInferFailedLog[] = u"[OpenAI] Selection range inference failed; aborting selection-only translation.";
constexpr char16_t kInferFailed[] = u"Selection exists but line boundaries could not be inferred.";
constexpr char16_t kEmptyRange[] = u"Selection range was inferred, but no translatable lines exist in that range.";
constexpr char16_t kTrimEnabled[] = u"[OpenAI] Boundary trim enabled firstLine=%d hasPrefix=%d lastLine=%d hasSuffix=%d";
constexpr char16_t kSelectionActive[] = u"[OpenAI] Selection mode active: lines %d..%d (%d lines), reason=%s";

}  // namespace

bool RestrictToSelection(LineRun& run) {
  const SelectionAnalysis& s = run.selection;
  SelectionRange range;
  if (!InferSelectionRange(run.units, s.units, s.selectedText, s.fragments, s.tableContext, s.caret, range)) {
    DebugLog(kInferFailedLog);
    FailRun(run, kTranslateTitle, kInferFailed);
    return false;
  }
  if (range.first > range.last) std::swap(range.first, range.last);
  std::vector<LineUnit> kept;
  for (const LineUnit& u : run.units)
    if (u.line >= range.first && u.line <= range.last) kept.push_back(u);
  if (kept.empty()) {
    FailRun(run, kTranslateTitle, kEmptyRange);
    return false;
  }
  range.first = kept.front().line;
  range.last = kept.back().line;
  run.units = std::move(kept);
  run.range = std::move(range);
  run.selectionMode = true;
  if (PrepareBoundaryTrim(run.units, s.selectedText, run.trim))
    DebugLogF(kTrimEnabled, run.trim.firstLine, run.trim.hasPrefix ? 1 : 0, run.trim.lastLine,
              run.trim.hasSuffix ? 1 : 0);
  DebugLogF(kSelectionActive, run.range.first, run.range.last, static_cast<int>(run.units.size()),
            run.range.reason.c_str());
  return true;
}
