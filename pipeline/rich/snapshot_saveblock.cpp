#include "pipeline/rich/snapshot_saveblock.h"

#include <algorithm>
#include <string>
#include <utility>

#include "hwp/hwp_actions.h"
#include "hwp/offset_select.h"
#include "markup/hwpml_parse.h"
#include "pipeline/rich/rich_run_state.h"

namespace {

constexpr char16_t kHwpmlFormat[] = u"HWPML2X";
constexpr char16_t kSaveblockOption[] = u"saveblock";

void LeaveSelection(CHwpObject& hwp) {
  hwp.Run(kRunCancel);
  hwp.Run(kRunMoveRootList);
}

bool SameParagraph(const HwpPos& a, const HwpPos& b) { return a.list == b.list && a.para == b.para; }

// Exports the current selection and parses it against the unit's collected text.
void ExportSelected(CHwpObject& hwp, const LineUnit& unit, HwpmlUnitSnapshot& snapshot) {
  snapshot.selectionOk = true;
  const Variant exported = hwp.GetTextFile(kHwpmlFormat, kSaveblockOption);
  ++CurrentRichRunState().HwpmlSaveblockExportCallCount;
  const Variant& value = exported.Deref();
  std::u16string raw = value.type == VarType::Bstr ? value.text : std::u16string();
  snapshot.exportOk = !raw.empty();
  LeaveSelection(hwp);
  if (!snapshot.exportOk) {
    snapshot.warning = kSnapshotSaveblockUnavailable;
    return;
  }
  HwpmlParseResult parse;
  ParseHwpmlFragment(HwpmlEngine::kScanner, raw, unit.text, parse);
  static_cast<HwpmlParseResult&>(snapshot) = std::move(parse);
  snapshot.raw = std::move(raw);
}

// From the unit's start to the end of its paragraph: the host's own extension
// first; when that leaves the paragraph, the end is found by moving the caret.
bool SelectToParagraphEnd(CHwpObject& hwp, const LineUnit& unit) {
  if (!LocateUnitQuiet(hwp, unit)) return false;
  const HwpPos start = hwp.CurrentPos();
  hwp.Run(kRunMoveSelParaEnd);
  const HwpPos extended = hwp.CurrentPos();
  if (hwp.GetSelectionMode() != 0 && SameParagraph(extended, start) && extended.pos > start.pos) return true;
  hwp.Run(kRunCancel);
  hwp.SetPos(start);
  hwp.Run(kRunMoveParaEnd);
  const HwpPos paraEnd = hwp.CurrentPos();
  if (!SameParagraph(paraEnd, start)) return false;
  int32_t endPos = paraEnd.pos;
  if (hwp.Run(kRunMoveRight)) {
    const HwpPos right = hwp.CurrentPos();
    if (SameParagraph(right, start)) endPos = std::max(endPos, right.pos);
  }
  hwp.SelectText(start.para, start.pos, start.para, endPos);
  if (hwp.GetSelectionMode() != 0) return true;
  hwp.Run(kRunCancel);
  return false;
}

}  // namespace

bool IsFullyGoodSnapshot(const HwpmlUnitSnapshot& snapshot) {
  return snapshot.exportOk && snapshot.parseOk && snapshot.textMatchesUnit;
}

bool TakeSaveblockSnapshot(CHwpObject& hwp, const LineUnit& unit, HwpmlUnitSnapshot& snapshot) {
  snapshot = HwpmlUnitSnapshot{};
  std::u16string log;
  if (!SelectWholeUnit(hwp, unit, log)) {
    snapshot.warning = kSnapshotSelectionFailed;
    LeaveSelection(hwp);
    return false;
  }
  ExportSelected(hwp, unit, snapshot);
  if (IsFullyGoodSnapshot(snapshot)) return true;

  // The unit's own range did not give its text (an empty block, a cut field):
  // the rest of the paragraph from the unit's start usually does.
  if (!SelectToParagraphEnd(hwp, unit)) {
    LeaveSelection(hwp);
    return snapshot.exportOk;
  }
  HwpmlUnitSnapshot wide;
  ExportSelected(hwp, unit, wide);
  const bool longer = wide.exportOk && wide.visibleText.size() > snapshot.visibleText.size();
  if (IsFullyGoodSnapshot(wide) || longer) snapshot = std::move(wide);
  return snapshot.exportOk;
}
