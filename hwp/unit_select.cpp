#include "hwp/unit_select.h"

#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"
#include "hwp/text_normalize.h"
#include "hwp/unit_locate.h"

namespace {

constexpr char16_t kNoSpanAnchor[] = u"    SelectStrategy: no-span anchor (pos=%ld,end=%ld); paragraph-first exact\r\n";
constexpr char16_t kParaFirstMatched[] = u"    SelectStrategy: paragraph-first exact matched\r\n";
constexpr char16_t kAmbiguousRefused[] = u"    SelectStrategy: find fallback refused for ambiguous no-span token\r\n";
constexpr char16_t kParaFirstFailed[] = u"    SelectStrategy: paragraph-first failed; trying span/find fallback\r\n";
constexpr char16_t kSelectParaLabel[] = u"SelectPara";

constexpr char16_t kParaStart[] = u"    SelectPara: start=(%ld,%ld,%ld)\r\n";
constexpr char16_t kParaSelEnd[] = u"    SelectPara: MoveSelParaEnd selMode=%ld end=(%ld,%ld,%ld)\r\n";
constexpr char16_t kParaSelEndCrossed[] =
    u"    SelectPara: MoveSelParaEnd crossed (%ld,%ld)->(%ld,%ld); falling back to SelectText\r\n";
constexpr char16_t kParaEndCrossed[] =
    u"    SelectPara: MoveParaEnd crossed (%ld,%ld)->(%ld,%ld); refusing cross-list/para select\r\n";
constexpr char16_t kParaProbe[] = u"    SelectPara: end probe advanced %ld -> %ld\r\n";
constexpr char16_t kParaSelectText[] = u"    SelectPara: SelectText(spara=%ld,spos=%ld,epara=%ld,epos=%ld) ret=%d\r\n";

constexpr char16_t kVerifyUnavailable[] = u"    %s: selected block unavailable\r\n";
constexpr char16_t kVerifySelected[] = u"    %s: selected=\"%s\"\r\n";
constexpr char16_t kVerifyEmpty[] = u"    %s: selected/unit empty after normalization\r\n";
constexpr char16_t kVerifyMismatch[] = u"    %s: selected text mismatch (not exact); refusing broad replace\r\n";

constexpr char16_t kSpanInvalid[] = u"    SelectSpan: missing/invalid span endPos=%ld startPos=%ld\r\n";
constexpr char16_t kSpanAlign[] = u"    SelectSpan: align SetPos(%ld,%ld,%ld) ret=%d cur=(%ld,%ld,%ld)\r\n";
constexpr char16_t kSpanAlignFailed[] = u"    SelectSpan: align FAILED; refusing span select\r\n";
constexpr char16_t kSpanCur[] =
    u"    SelectSpan: curStart=(%ld,%ld,%ld) unitSpan=(%ld..%ld) len=%ld expectedEndPos=%ld\r\n";
constexpr char16_t kSpanComputedInvalid[] = u"    SelectSpan: invalid computed span\r\n";
constexpr char16_t kSpanSelectText[] =
    u"    SelectSpan: SelectText(spara=%ld,spos=%ld,epara=%ld,epos=%ld) ret=%d selMode=%ld end=(%ld,%ld,%ld)\r\n";
constexpr char16_t kSpanCrossed[] =
    u"    SelectSpan: crossed list/para start=(%ld,%ld) end=(%ld,%ld); refusing span select\r\n";
constexpr char16_t kSpanSelected[] = u"    SelectSpan: selected=\"%s\"\r\n";
constexpr char16_t kSpanMismatch[] = u"    SelectSpan: selected text mismatch (not exact); trying Find fallback\r\n";
constexpr char16_t kSpanUnavailable[] = u"    SelectSpan: selected block unavailable; trying Find fallback\r\n";
constexpr char16_t kFindEmptyUnit[] = u"    FindFallback: unit text empty; cannot search\r\n";
constexpr char16_t kForwardFind[] = u"ForwardFind";
constexpr char16_t kBackwardFind[] = u"BackwardFind";

bool SamePara(const HwpPos& a, const HwpPos& b) { return a.list == b.list && a.para == b.para; }

}  // namespace

bool SelectStrategy(CHwpObject& hwp, const LineUnit& unit, std::u16string& log) {
  if (unit.HasSpan()) return SelectSpanWithFind(hwp, unit, log);
  AppendF(log, kNoSpanAnchor, L(unit.pos), L(unit.endPos));
  if (SelectPara(hwp, log) && VerifySelectedExact(hwp, unit, kSelectParaLabel, log)) {
    log += kParaFirstMatched;
    return true;
  }
  if (IsAmbiguousToken(unit.text)) {
    log += kAmbiguousRefused;
    hwp.Run(kRunCancel);
    return false;
  }
  log += kParaFirstFailed;
  return SelectSpanWithFind(hwp, unit, log);
}

bool SelectPara(CHwpObject& hwp, std::u16string& log) {
  const HwpPos start = hwp.CurrentPos();
  AppendF(log, kParaStart, L(start.list), L(start.para), L(start.pos));
  hwp.Run(kRunMoveSelParaEnd);
  const int32_t mode = hwp.GetSelectionMode();
  const HwpPos end = hwp.CurrentPos();
  AppendF(log, kParaSelEnd, L(mode), L(end.list), L(end.para), L(end.pos));
  if (mode != 0 && SamePara(start, end) && end.pos > start.pos) return true;
  if (!SamePara(start, end))
    AppendF(log, kParaSelEndCrossed, L(start.list), L(start.para), L(end.list), L(end.para));
  hwp.Run(kRunCancel);
  hwp.SetPos(start);
  const HwpPos p0 = hwp.CurrentPos();
  hwp.Run(kRunMoveParaEnd);
  const HwpPos p1 = hwp.CurrentPos();
  if (!SamePara(p0, p1)) {
    AppendF(log, kParaEndCrossed, L(p0.list), L(p0.para), L(p1.list), L(p1.para));
    hwp.Run(kRunCancel);
    return false;
  }
  hwp.Run(kRunMoveRight);
  const HwpPos p2 = hwp.CurrentPos();
  int32_t endPos = p1.pos;
  if (SamePara(p1, p2) && p2.pos > p1.pos) {
    AppendF(log, kParaProbe, L(p1.pos), L(p2.pos));
    endPos = p2.pos;
  }
  const bool ok = hwp.SelectText(p0.para, p0.pos, p1.para, endPos);
  AppendF(log, kParaSelectText, L(p0.para), L(p0.pos), L(p1.para), L(endPos), ok ? 1 : 0);
  if (!ok) hwp.Run(kRunCancel);
  return ok;
}

bool VerifySelectedExact(CHwpObject& hwp, const LineUnit& unit, std::u16string_view label, std::u16string& log) {
  const std::u16string tag(label);
  std::u16string selected;
  if (!GetSelectedText(hwp, &selected)) {
    AppendF(log, kVerifyUnavailable, tag.c_str());
    hwp.Run(kRunCancel);
    return false;
  }
  AppendF(log, kVerifySelected, tag.c_str(), LogExcerpt(selected).c_str());
  const std::u16string selectedNorm = NormalizeForCompare(selected);
  const std::u16string unitNorm = NormalizeForCompare(unit.text);
  if (selectedNorm.empty() || unitNorm.empty()) {
    AppendF(log, kVerifyEmpty, tag.c_str());
    hwp.Run(kRunCancel);
    return false;
  }
  if (selectedNorm != unitNorm) {
    AppendF(log, kVerifyMismatch, tag.c_str());
    hwp.Run(kRunCancel);
    return false;
  }
  return true;
}

bool SelectSpan(CHwpObject& hwp, const LineUnit& unit, std::u16string& log) {
  if (unit.endPos <= unit.pos) {
    AppendF(log, kSpanInvalid, L(unit.endPos), L(unit.pos));
    return false;
  }
  const HwpPos target{unit.list, unit.para, unit.pos};
  HwpPos cur = hwp.CurrentPos();
  if (!(cur == target)) {
    const bool ok = hwp.SetPos(target);
    cur = hwp.CurrentPos();
    AppendF(log, kSpanAlign, L(unit.list), L(unit.para), L(unit.pos), ok ? 1 : 0, L(cur.list), L(cur.para),
            L(cur.pos));
    if (!(cur == target)) {
      log += kSpanAlignFailed;
      return false;
    }
  }
  const int32_t length = unit.endPos - unit.pos;
  AppendF(log, kSpanCur, L(cur.list), L(cur.para), L(cur.pos), L(unit.pos), L(unit.endPos), L(length),
          L(unit.endPos));
  if (length <= 0 || unit.endPos <= cur.pos) {
    log += kSpanComputedInvalid;
    return false;
  }
  const bool ok = hwp.SelectText(unit.para, unit.pos, unit.para, unit.endPos);
  const int32_t mode = hwp.GetSelectionMode();
  const HwpPos end = hwp.CurrentPos();
  AppendF(log, kSpanSelectText, L(unit.para), L(unit.pos), L(unit.para), L(unit.endPos), ok ? 1 : 0, L(mode),
          L(end.list), L(end.para), L(end.pos));
  if (!ok || mode == 0) {
    hwp.Run(kRunCancel);
    return false;
  }
  if (MatchListPara(end, unit)) return true;
  AppendF(log, kSpanCrossed, L(unit.list), L(unit.para), L(end.list), L(end.para));
  hwp.Run(kRunCancel);
  hwp.SetPos(target);
  return false;
}

bool SelectSpanWithFind(CHwpObject& hwp, const LineUnit& unit, std::u16string& log) {
  if (SelectSpan(hwp, unit, log)) {
    std::u16string selected;
    if (GetSelectedText(hwp, &selected)) {
      AppendF(log, kSpanSelected, LogExcerpt(selected).c_str());
      const std::u16string selectedNorm = NormalizeForCompare(selected);
      const std::u16string unitNorm = NormalizeForCompare(unit.text);
      if (!selectedNorm.empty() && selectedNorm == unitNorm) return true;
      log += kSpanMismatch;
    } else {
      log += kSpanUnavailable;
    }
    hwp.Run(kRunCancel);
  }
  if (unit.text.empty()) {
    log += kFindEmptyUnit;
    return false;
  }
  return FindFallback(hwp, kForwardFind, unit.text, unit, log) ||
         FindFallback(hwp, kBackwardFind, unit.text, unit, log);
}
