#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"
#include "hwp/text_applier.h"
#include "hwp/text_normalize.h"
#include "hwp/unit_locate.h"
#include "hwp/unit_select.h"

namespace {

constexpr char16_t kEmpty[] = u"ReplaceUnitText: replacement is empty.\r\n";
constexpr char16_t kNormalizedEmpty[] = u"ReplaceUnitText: normalized replacement is empty.\r\n";
constexpr char16_t kUnitText[] = u"ReplaceUnitText: unit text=\"%s\"\r\n";
constexpr char16_t kReplacement[] = u"ReplaceUnitText: replacement=\"%s\"\r\n";
constexpr char16_t kLocateWinner[] = u"ReplaceUnitText: locate winner=%s\r\n";
constexpr char16_t kLocateFailed[] = u"ReplaceUnitText: locate FAILED.\r\n";
constexpr char16_t kLocateVerify[] = u"ReplaceUnitText: locate verify cur=(%ld,%ld,%ld) expected=(%ld,%ld,*) ok=%d\r\n";
constexpr char16_t kLocateVerifyFailed[] = u"ReplaceUnitText: locate verification FAILED.\r\n";
constexpr char16_t kSelectionFailed[] = u"ReplaceUnitText: selection FAILED.\r\n";
constexpr char16_t kModeAfterSelect[] = u"ReplaceUnitText: SelectionMode(after select)=%ld\r\n";
constexpr char16_t kNoSelection[] = u"ReplaceUnitText: no active selection; refusing insert.\r\n";
constexpr char16_t kSelectedBefore[] = u"ReplaceUnitText: selected before=\"%s\"\r\n";
constexpr char16_t kSelectedBeforeNorm[] = u"ReplaceUnitText: selected before(norm)=\"%s\"\r\n";
constexpr char16_t kReplacementNorm[] = u"ReplaceUnitText: replacement(norm)=\"%s\"\r\n";
constexpr char16_t kNoSets[] = u"ReplaceUnitText: failed to get HAction/HParameterSet.\r\n";
constexpr InsertMessages kMessages{u"ReplaceUnitText: insert global=%d\r\n",
                                   u"ReplaceUnitText: global insert verified by post-state\r\n",
                                   u"ReplaceUnitText: insert createAction=%d\r\n",
                                   u"ReplaceUnitText: createAction insert verified by post-state\r\n"};
constexpr char16_t kPostInsert[] = u"ReplaceUnitText: post-insert SelectionMode=%ld caret=(%ld,%ld,%ld)\r\n";
constexpr char16_t kSelectedAfter[] = u"ReplaceUnitText: selected after=\"%s\"\r\n";
constexpr char16_t kSelectedAfterNorm[] = u"ReplaceUnitText: selected after(norm)=\"%s\"\r\n";

// Leaves the caret in the root list with nothing selected.
bool Refuse(CHwpObject& hwp, std::u16string& log, const char16_t* message) {
  log += message;
  hwp.Run(kRunCancel);
  return false;
}

}  // namespace

bool ReplaceUnitText(CHwpObject& hwp, const LineUnit& unit, std::u16string_view replacement, std::u16string& log) {
  if (replacement.empty()) return Refuse(hwp, log, kEmpty);
  const std::u16string prepared = PrepareReplacement(replacement, unit.text);
  if (prepared.empty()) return Refuse(hwp, log, kNormalizedEmpty);
  AppendF(log, kUnitText, LogExcerpt(unit.text).c_str());
  AppendF(log, kReplacement, LogExcerpt(prepared).c_str());
  hwp.Run(kRunCancel);
  hwp.Run(kRunMoveRootList);
  std::u16string winner;
  if (!LocateUnitByPosSet(hwp, unit, log, winner)) return Refuse(hwp, log, kLocateFailed);
  AppendF(log, kLocateWinner, winner.c_str());
  const HwpPos cur = hwp.CurrentPos();
  const bool match = MatchListPara(cur, unit);
  AppendF(log, kLocateVerify, L(cur.list), L(cur.para), L(cur.pos), L(unit.list), L(unit.para), match ? 1 : 0);
  if (!match) return Refuse(hwp, log, kLocateVerifyFailed);
  if (!SelectStrategy(hwp, unit, log)) return Refuse(hwp, log, kSelectionFailed);
  const int32_t mode = hwp.GetSelectionMode();
  AppendF(log, kModeAfterSelect, L(mode));
  if (mode == 0) return Refuse(hwp, log, kNoSelection);
  std::u16string before;
  GetSelectedText(hwp, &before);
  const std::u16string beforeNorm = NormalizeForCompare(before);
  AppendF(log, kSelectedBefore, LogExcerpt(before).c_str());
  AppendF(log, kSelectedBeforeNorm, LogExcerpt(beforeNorm).c_str());
  AppendF(log, kReplacementNorm, LogExcerpt(prepared).c_str());
  ResetGlobalSets(hwp);
  DispatchPtr hAction = hwp.HAction();
  DispatchPtr hParameterSet = hwp.HParameterSet();
  if (!hAction || !hParameterSet) return Refuse(hwp, log, kNoSets);
  const bool inserted =
      InsertOverSelection(hwp, hAction.get(), hParameterSet.get(), prepared, mode, before, kMessages, log);
  const int32_t modeAfter = hwp.GetSelectionMode();
  const HwpPos caret = hwp.CurrentPos();
  std::u16string after;
  GetSelectedText(hwp, &after);
  AppendF(log, kPostInsert, L(modeAfter), L(caret.list), L(caret.para), L(caret.pos));
  AppendF(log, kSelectedAfter, LogExcerpt(after).c_str());
  AppendF(log, kSelectedAfterNorm, LogExcerpt(after).c_str());
  hwp.Run(kRunCancel);
  hwp.Run(kRunMoveRootList);
  return inserted;
}
