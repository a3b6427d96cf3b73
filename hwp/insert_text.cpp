#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"
#include "hwp/text_applier.h"
#include "hwp/text_normalize.h"

namespace {

constexpr char16_t kSecondPathRefused[] =
    u"  insert createAction skipped: selection no longer holds the original text\r\n";

// The selection is still there and still holds exactly the text that was to be replaced.
bool SelectionHoldsOriginal(CHwpObject& hwp, std::u16string_view selectedBefore) {
  if (hwp.GetSelectionMode() == 0) return false;
  std::u16string selected;
  if (!GetSelectedText(hwp, &selected)) return false;
  return selected == selectedBefore;
}

// A host that reports success without changing anything leaves the original selected.
bool ReportedInsertVisible(CHwpObject& hwp, std::u16string_view selectedBefore, std::u16string_view replacement) {
  return selectedBefore == replacement || !SelectionHoldsOriginal(hwp, selectedBefore);
}

bool AcceptedByPostState(CHwpObject& hwp, int32_t selectionModeBefore, std::u16string_view selectedBefore,
                         std::u16string_view selectedBeforeNorm, std::u16string_view replacementNorm);

}  // namespace

bool VerifyInsertByPostState(CHwpObject& hwp, int32_t selectionModeBefore, std::u16string_view selectedBeforeNorm,
                             std::u16string_view replacementNorm) {
  const bool collapsed = selectionModeBefore >= 1 && hwp.GetSelectionMode() == 0;
  if (replacementNorm.empty()) return false;
  std::u16string selected;
  if (!GetSelectedText(hwp, &selected)) return collapsed;
  const std::u16string selectedNorm = NormalizeForCompare(selected);
  if (selectedNorm.empty()) return false;
  if (selectedNorm == replacementNorm) return true;
  if (!selectedBeforeNorm.empty() && selectedBeforeNorm != selectedNorm &&
      selectedNorm.find(replacementNorm) != std::u16string::npos)
    return true;
  return collapsed;
}

bool InsertOverSelection(CHwpObject& hwp, DispatchObject* hAction, DispatchObject* hParameterSet,
                         std::u16string_view replacement, int32_t selectionModeBefore,
                         std::u16string_view selectedBefore, const InsertMessages& messages, std::u16string& log) {
  const std::u16string replacementNorm = NormalizeForCompare(replacement);
  const std::u16string selectedBeforeNorm = NormalizeForCompare(selectedBefore);
  const bool global = InsertTextGlobal(hAction, hParameterSet, replacement) &&
                      ReportedInsertVisible(hwp, selectedBefore, replacement);
  AppendF(log, messages.global, global ? 1 : 0);
  if (global) return true;
  if (AcceptedByPostState(hwp, selectionModeBefore, selectedBefore, selectedBeforeNorm, replacementNorm)) {
    log += messages.globalVerified;
    return true;
  }
  // The action path inserts at the caret: without the original selection it would append.
  if (!SelectionHoldsOriginal(hwp, selectedBefore)) {
    log += kSecondPathRefused;
    return false;
  }
  const bool byAction = InsertTextByAction(hwp, replacement) &&
                        ReportedInsertVisible(hwp, selectedBefore, replacement);
  AppendF(log, messages.byAction, byAction ? 1 : 0);
  if (byAction) return true;
  if (AcceptedByPostState(hwp, selectionModeBefore, selectedBefore, selectedBeforeNorm, replacementNorm)) {
    log += messages.byActionVerified;
    return true;
  }
  return false;
}

namespace {

// The post-state check, except when the original text is still selected untouched:
// its comparison form may equal the replacement's although nothing was written.
bool AcceptedByPostState(CHwpObject& hwp, int32_t selectionModeBefore, std::u16string_view selectedBefore,
                         std::u16string_view selectedBeforeNorm, std::u16string_view replacementNorm) {
  if (SelectionHoldsOriginal(hwp, selectedBefore)) return false;
  return VerifyInsertByPostState(hwp, selectionModeBefore, selectedBeforeNorm, replacementNorm);
}

}  // namespace
