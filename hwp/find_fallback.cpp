#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

#include "common/text.h"
#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"
#include "hwp/selection_scan.h"
#include "hwp/text_normalize.h"
#include "hwp/unit_locate.h"
#include "hwp/unit_select.h"

namespace {

constexpr char16_t kBackwardFind[] = u"BackwardFind";
constexpr int32_t kNearDistance = 3;  // a distance below this is "near"

constexpr char16_t kCreateActionNull[] = u"    FindFallback: CreateAction(%s) returned null\r\n";
constexpr char16_t kCreateSetNull[] = u"    FindFallback: %s CreateSet returned null\r\n";
constexpr char16_t kGetDefaultFailed[] = u"    FindFallback: %s GetDefault failed\r\n";
constexpr char16_t kExecute[] = u"    FindFallback: %s Execute ret=%d SelectionMode=%ld\r\n";
constexpr char16_t kCursor[] = u"    FindFallback: cur=(%ld,%ld,%ld) expected=(%ld,%ld,*) matchExpected=%d\r\n";
constexpr char16_t kReversed[] = u"    FindFallback: normalized reversed selected range\r\n";
constexpr char16_t kRange[] =
    u"    FindFallback: selectedRange=(%ld,%ld,%ld)..(%ld,%ld,%ld) expectedSpan=(%ld,%ld,%ld..%ld)\r\n";
constexpr char16_t kRangeRemote[] =
    u"    FindFallback: selected range mismatch/remote (overlap=%d near=%d ds=%ld de=%ld); refusing replace\r\n";
constexpr char16_t kNoSpanRemote[] =
    u"    FindFallback: no-span start mismatch/remote (selectedStart=%ld expectedStart=%ld ds=%ld); refusing "
    u"replace\r\n";
constexpr char16_t kBlockEmpty[] = u"    FindFallback: selected block empty\r\n";
constexpr char16_t kSelected[] = u"    FindFallback: selected=\"%s\"\r\n";
constexpr char16_t kEmptyAfterNorm[] = u"    FindFallback: selected/find text empty after normalization\r\n";
constexpr char16_t kMismatch[] = u"    FindFallback: selected text mismatch (not exact); refusing broad replace\r\n";
constexpr char16_t kScanResult[] = u"    FindFallback: selection-scan ok=%d units=%d\r\n";
constexpr char16_t kScanUnavailable[] =
    u"    FindFallback: selection-scan unavailable after GetSelectedPos failure; refusing replace\r\n";
constexpr char16_t kScanMultiple[] =
    u"    FindFallback: selection-scan captured multiple units; refusing replace to preserve boundaries\r\n";
constexpr char16_t kScanUnit[] = u"    FindFallback: selection-scan unit=(%ld,%ld,%ld..%ld) text=\"%s\"\r\n";
constexpr char16_t kScanListPara[] = u"    FindFallback: selection-scan list/para mismatch; refusing replace\r\n";
constexpr char16_t kScanText[] = u"    FindFallback: selection-scan text mismatch; refusing replace\r\n";
constexpr char16_t kScanRemote[] =
    u"    FindFallback: selection-scan range mismatch/remote (overlap=%d near=%d ds=%ld de=%ld); refusing "
    u"replace\r\n";
constexpr char16_t kScanStartAmbiguous[] =
    u"    FindFallback: selection-scan no-span start mismatch (selected=%ld expected=%ld ds=%ld); refusing replace "
    u"(ambiguous token)\r\n";
constexpr char16_t kScanStartAllowed[] =
    u"    FindFallback: selection-scan no-span start mismatch (selected=%ld expected=%ld ds=%ld); allowing because "
    u"text is non-ambiguous/long\r\n";
constexpr char16_t kReExecuting[] =
    u"    FindFallback: selection-scan cleared selection; re-executing Find to restore selection\r\n";
constexpr char16_t kReExec[] = u"    FindFallback: re-exec %s ret=%d SelectionMode=%ld\r\n";
constexpr char16_t kReExecCursor[] = u"    FindFallback: re-exec cursor mismatch cur=(%ld,%ld,%ld) expected=(%ld,%ld,*)\r\n";
constexpr char16_t kReExecUnavailable[] = u"    FindFallback: re-exec selected block unavailable\r\n";
constexpr char16_t kReExecSelected[] = u"    FindFallback: re-exec selected=\"%s\"\r\n";
constexpr char16_t kReExecMismatch[] = u"    FindFallback: re-exec selected text mismatch; refusing replace\r\n";

bool InPara(const HwpPos& p, const LineUnit& unit) { return p.list == unit.list && p.para == unit.para; }

// One find attempt; every refusal cancels the selection it made.
class FindAttempt {
 public:
  FindAttempt(CHwpObject& hwp, std::u16string_view action, std::u16string_view findText, const LineUnit& unit,
              std::u16string& log)
      : hwp_(hwp), name_(action), findText_(findText), unit_(unit), log_(log) {}

  bool Run() {
    if (!Prepare()) return false;
    hwp_.Run(u"Cancel");
    const bool executed = ActionExecute(action_.get(), set_.get());
    const int32_t mode = hwp_.GetSelectionMode();
    AppendF(log_, kExecute, name_.c_str(), executed ? 1 : 0, L(mode));
    if (mode == 0) return Refuse(nullptr);
    const HwpPos cur = hwp_.CurrentPos();
    const bool match = InPara(cur, unit_);
    AppendF(log_, kCursor, L(cur.list), L(cur.para), L(cur.pos), L(unit_.list), L(unit_.para), match ? 1 : 0);
    if (!match) return Refuse(nullptr);
    HwpPos start, end;
    const bool haveRange = GetSelectionRange(hwp_, &start, &end, nullptr);
    if (haveRange && !RangeAcceptable(start, end)) return false;
    if (!SelectedTextMatches()) return false;
    if (haveRange) return true;
    if (!SelectionScanAgrees()) return false;
    return SelectionStillThere();
  }

 private:
  bool Prepare() {
    action_ = hwp_.CreateAction(name_);
    if (!action_) {
      AppendF(log_, kCreateActionNull, name_.empty() ? u"(null)" : name_.c_str());
      return false;
    }
    set_ = ActionCreateSet(action_.get());
    if (!set_) {
      AppendF(log_, kCreateSetNull, name_.c_str());
      return false;
    }
    if (!ActionGetDefault(action_.get(), set_.get())) AppendF(log_, kGetDefaultFailed, name_.c_str());
    const int32_t direction = EqualsIgnoreAsciiCase(name_, kBackwardFind) ? 1 : 0;
    SetItemValue(set_.get(), u"FindString", Variant::Str(std::u16string(findText_)));
    SetItemValue(set_.get(), u"ReplaceString", Variant::Str(u""));
    SetItemValue(set_.get(), u"Direction", Variant::I4(direction));
    for (const char16_t* item : {u"MatchCase", u"AllWordForms", u"SeveralWords", u"UseWildCards", u"WholeWordOnly",
                                 u"AutoSpell", u"ReplaceMode", u"FindRegExp"})
      SetItemValue(set_.get(), item, Variant::I4(0));
    SetItemValue(set_.get(), u"IgnoreMessage", Variant::I4(1));
    return true;
  }

  bool Refuse(const char16_t* message) {
    if (message) log_ += message;
    hwp_.Run(u"Cancel");
    return false;
  }

  bool RangeAcceptable(HwpPos& start, HwpPos& end) {
    if (OrderRange(start, end)) log_ += kReversed;
    AppendF(log_, kRange, L(start.list), L(start.para), L(start.pos), L(end.list), L(end.para), L(end.pos),
            L(unit_.list), L(unit_.para), L(unit_.pos), L(unit_.endPos));
    const bool inside = InPara(start, unit_) && InPara(end, unit_);
    const int32_t ds = std::abs(start.pos - unit_.pos);
    if (unit_.HasSpan()) {
      const int32_t de = std::abs(end.pos - unit_.endPos);
      const bool overlap = inside && end.pos > unit_.pos && start.pos < unit_.endPos;
      const bool near = inside && ds < kNearDistance && de < kNearDistance;
      if (!overlap && !near) {
        AppendF(log_, kRangeRemote, 0, 0, L(ds), L(de));
        return Refuse(nullptr);
      }
    } else if (inside && unit_.pos >= 1 && ds >= kNearDistance) {
      AppendF(log_, kNoSpanRemote, L(start.pos), L(unit_.pos), L(ds));
      return Refuse(nullptr);
    }
    return true;
  }

  bool SelectedTextMatches() {
    std::u16string selected;
    if (!GetSelectedText(hwp_, &selected)) return Refuse(kBlockEmpty);
    AppendF(log_, kSelected, LogExcerpt(selected).c_str());
    const std::u16string selectedNorm = NormalizeForCompare(selected);
    const std::u16string findNorm = NormalizeForCompare(findText_);
    if (selectedNorm.empty() || findNorm.empty()) return Refuse(kEmptyAfterNorm);
    if (selectedNorm != findNorm) return Refuse(kMismatch);
    return true;
  }

  bool SelectionScanAgrees() {
    std::vector<LineUnit> units;
    std::u16string scanLog;
    const bool ok = SelectionScan(hwp_, units, &scanLog);
    AppendF(log_, kScanResult, ok ? 1 : 0, static_cast<int>(units.size()));
    log_ += scanLog;
    if (!ok || units.empty()) return Refuse(kScanUnavailable);
    if (units.size() > 1) return Refuse(kScanMultiple);
    const LineUnit& got = units.front();
    AppendF(log_, kScanUnit, L(got.list), L(got.para), L(got.pos), L(got.endPos), LogExcerpt(got.text).c_str());
    if (got.list != unit_.list || got.para != unit_.para) return Refuse(kScanListPara);
    if (NormalizeForCompare(got.text) != NormalizeForCompare(findText_)) return Refuse(kScanText);
    const int32_t ds = std::abs(got.pos - unit_.pos);
    if (unit_.HasSpan() && got.HasSpan()) {
      const int32_t de = std::abs(got.endPos - unit_.endPos);
      const bool overlap = got.endPos > unit_.pos && got.pos < unit_.endPos;
      if (!overlap && (ds >= kNearDistance || de >= kNearDistance)) {
        AppendF(log_, kScanRemote, 0, 0, L(ds), L(de));
        return Refuse(nullptr);
      }
    } else if (unit_.pos > 0 && got.pos >= 0 && ds >= kNearDistance) {
      if (IsAmbiguousToken(findText_)) {
        AppendF(log_, kScanStartAmbiguous, L(got.pos), L(unit_.pos), L(ds));
        return Refuse(nullptr);
      }
      AppendF(log_, kScanStartAllowed, L(got.pos), L(unit_.pos), L(ds));
    }
    return true;
  }

  bool SelectionStillThere() {
    if (hwp_.GetSelectionMode() != 0) return true;
    log_ += kReExecuting;
    const bool executed = ActionExecute(action_.get(), set_.get());
    const int32_t mode = hwp_.GetSelectionMode();
    AppendF(log_, kReExec, name_.c_str(), executed ? 1 : 0, L(mode));
    if (mode == 0) return Refuse(nullptr);
    const HwpPos cur = hwp_.CurrentPos();
    if (!InPara(cur, unit_)) {
      AppendF(log_, kReExecCursor, L(cur.list), L(cur.para), L(cur.pos), L(unit_.list), L(unit_.para));
      return Refuse(nullptr);
    }
    std::u16string selected;
    if (!GetSelectedText(hwp_, &selected)) return Refuse(kReExecUnavailable);
    AppendF(log_, kReExecSelected, LogExcerpt(selected).c_str());
    if (NormalizeForCompare(selected) != NormalizeForCompare(findText_)) return Refuse(kReExecMismatch);
    return true;
  }

  CHwpObject& hwp_;
  std::u16string name_;
  std::u16string_view findText_;
  const LineUnit& unit_;
  std::u16string& log_;
  DispatchPtr action_;
  DispatchPtr set_;
};

}  // namespace

bool FindFallback(CHwpObject& hwp, std::u16string_view actionName, std::u16string_view findText,
                  const LineUnit& unit, std::u16string& log) {
  return FindAttempt(hwp, actionName, findText, unit, log).Run();
}
