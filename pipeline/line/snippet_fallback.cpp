#include "pipeline/line/snippet_path.h"

#include <algorithm>

#include "common/text.h"
#include "diag/debuglog.h"
#include "hwp/text_normalize.h"
#include "pipeline/line/apply_updates.h"
#include "pipeline/line/line_path.h"
#include "pipeline/line/selection_fragments.h"

namespace {

constexpr char16_t kNoSelectionUnits[] = u"Snippet fallback failed: no captured selection units.";
constexpr char16_t kNoDocumentUnits[] = u"Snippet fallback failed: no document units available.";
constexpr char16_t kNotMapped[] = u"Snippet fallback failed: could not map selection to document line.";
constexpr char16_t kLineNotFound[] = u"Snippet fallback failed: mapped line %d not found.";
constexpr char16_t kTextNotFound[] = u"Snippet fallback failed: selected text was not found in mapped Line-%d.";
constexpr char16_t kApplyReturned[] = u"Snippet fallback failed: apply returned %d.";
constexpr char16_t kFallbackDone[] = u"[OpenAI] Exact selection replace failed; fallback line replace succeeded.";

// The line's text with the selection's first occurrence translated; false when absent.
bool ReplaceInLine(std::u16string_view lineText, std::u16string_view selectedText, std::u16string_view translation,
                   std::u16string& result) {
  const std::u16string line = NormalizeForCompare(lineText);
  const std::u16string selected = NormalizeForCompare(selectedText);
  if (selected.empty() || selected == line) {
    result = std::u16string(translation);
    return true;
  }
  const size_t at = line.find(selected);
  if (at == std::u16string::npos) return false;
  result = line.substr(0, at) + std::u16string(translation) + line.substr(at + selected.size());
  return true;
}

}  // namespace

bool ReplaceSnippetByLine(LineRun& run, std::u16string_view selectedText, std::u16string_view translation,
                          std::u16string& reason) {
  if (run.selection.units.empty()) return reason = kNoSelectionUnits, false;
  std::u16string error;
  if (!CollectDocument(run, error)) return reason = error, false;
  if (run.units.empty()) return reason = kNoDocumentUnits, false;
  const std::vector<int> lines = MapSelectionToDocumentLines(run.selection.units, run.units);
  if (lines.empty()) return reason = kNotMapped, false;
  const int line = lines.front();
  const auto unit = std::find_if(run.units.begin(), run.units.end(), [line](const LineUnit& u) { return u.line == line; });
  if (unit == run.units.end()) return reason = Format16(kLineNotFound, line), false;
  std::u16string replaced;
  if (!ReplaceInLine(unit->text, selectedText, translation, replaced)) return reason = Format16(kTextNotFound, line), false;
  const int applied = ApplyUpdatesGuarded(run.hwp, LineTextMap{{line, replaced}}, run.units, error);
  if (!error.empty()) return reason = error, false;
  if (applied <= 0) return reason = Format16(kApplyReturned, applied), false;
  DebugLog(kFallbackDone);
  return true;
}
