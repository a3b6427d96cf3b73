#include "hwp/unit_locate.h"

#include <optional>

#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"
#include "hwp/scan_walk.h"

namespace {

constexpr char16_t kExactSetPos[] = u"    exact SetPos(%ld,%ld,%ld) ret=%d cur=(%ld,%ld,%ld) matchListPara=%d\r\n";
constexpr char16_t kBySet[] = u"    bySet SetPosBySet(%ld,%ld,%ld) ret=%d cur=(%ld,%ld,%ld) matchListPara=%d\r\n";
constexpr char16_t kListParaZero[] =
    u"    listParaZero SetPos(%ld,%ld,0) ret=%d cur=(%ld,%ld,%ld) matchListPara=%d\r\n";
constexpr char16_t kPosSetMissing[] = u"    posSet missing\r\n";
constexpr char16_t kPosSetTry[] = u"    posSet SetPosBySet ret=%d cur=(%ld,%ld,%ld) matchExpected=%d\r\n";

constexpr char16_t kInvalidLine[] = u"    invalid target line\r\n";
constexpr char16_t kInitScanFailed[] = u"    InitScan failed\r\n";
constexpr char16_t kMoveFailedStreak[] = u"    MovePos(201) failed streak=%d\r\n";
constexpr char16_t kMoveFallback[] = u"    MovePos(201) fallback using current caret (%ld,%ld,%ld)\r\n";
constexpr char16_t kTerminalStreak[] = u"    terminal GetText streak=%d\r\n";
constexpr char16_t kGetTextError[] = u"    GetText error code=%ld\r\n";
constexpr char16_t kLocated[] = u"    located by scan: line=%d at (%ld,%ld,%ld)\r\n";
constexpr char16_t kCapturedPosSet[] = u"    captured posSet=%d\r\n";
constexpr char16_t kRestore[] = u"    restore by captured SetPosBySet ret=%d cur=(%ld,%ld,%ld) matchExpected=%d\r\n";
constexpr char16_t kRelocateWinner[] = u"    post-release relocate winner=%s\r\n";
constexpr char16_t kRelocateFailed[] = u"    post-release relocate failed for (%ld,%ld,%ld)\r\n";
constexpr char16_t kScanFailed[] = u"    locate by scan failed: target=%d seen=%d\r\n";

// Fills a fresh position set with the unit's triple and moves there; false when any step fails.
bool SetPosByFreshSet(CHwpObject& hwp, const LineUnit& unit) {
  DispatchPtr set = hwp.GetPosBySet();
  if (!set) return false;
  if (!SetItemValue(set.get(), u"List", Variant::I4(unit.list)) ||
      !SetItemValue(set.get(), u"Para", Variant::I4(unit.para)) ||
      !SetItemValue(set.get(), u"Pos", Variant::I4(unit.pos)))
    return false;
  return hwp.SetPosBySet(set.get());
}

class LineFinder : public ScanWalkListener {
 public:
  LineFinder(int32_t target, std::u16string& log) : target_(target), log_(log) {}

  bool OnScanMoveFailed(int32_t streak, const HwpPos& caret) override {
    if (streak > kScanMoveFailureLimit) {
      AppendF(log_, kMoveFailedStreak, streak);
      return false;
    }
    AppendF(log_, kMoveFallback, L(caret.list), L(caret.para), L(caret.pos));
    return true;
  }
  void OnGetTextError(int32_t code) override { AppendF(log_, kGetTextError, L(code)); }
  void OnTerminalStreak(int32_t streak) override { AppendF(log_, kTerminalStreak, streak); }
  bool OnLine(LineUnit unit) override {
    if (unit.line != target_) return true;
    AppendF(log_, kLocated, unit.line, L(unit.list), L(unit.para), L(unit.pos));
    AppendF(log_, kCapturedPosSet, unit.posSet ? 1 : 0);
    found = std::move(unit);
    return false;
  }

  std::optional<LineUnit> found;

 private:
  int32_t target_;
  std::u16string& log_;
};

}  // namespace

bool MatchListPara(const HwpPos& caret, const LineUnit& unit) {
  return caret.list == unit.list && caret.para == unit.para;
}

bool LocateUnitForEdit(CHwpObject& hwp, const LineUnit& unit, std::u16string& log, std::u16string& winner) {
  winner = kWinnerNone;
  bool ok = hwp.SetPos(unit.list, unit.para, unit.pos);
  HwpPos cur = hwp.CurrentPos();
  bool match = MatchListPara(cur, unit);
  AppendF(log, kExactSetPos, L(unit.list), L(unit.para), L(unit.pos), ok ? 1 : 0, L(cur.list), L(cur.para),
          L(cur.pos), match ? 1 : 0);
  if (ok && match) return winner = kWinnerSetPos, true;

  ok = SetPosByFreshSet(hwp, unit);
  cur = hwp.CurrentPos();
  match = MatchListPara(cur, unit);
  AppendF(log, kBySet, L(unit.list), L(unit.para), L(unit.pos), ok ? 1 : 0, L(cur.list), L(cur.para), L(cur.pos),
          match ? 1 : 0);
  if (ok && match) return winner = kWinnerBySet, true;

  ok = hwp.SetPos(unit.list, unit.para, 0);
  cur = hwp.CurrentPos();
  match = MatchListPara(cur, unit);
  AppendF(log, kListParaZero, L(unit.list), L(unit.para), ok ? 1 : 0, L(cur.list), L(cur.para), L(cur.pos),
          match ? 1 : 0);
  if (ok && match) return winner = kWinnerListParaZero, true;
  return false;
}

bool LocateUnitByPosSet(CHwpObject& hwp, const LineUnit& unit, std::u16string& log, std::u16string& winner) {
  winner = kWinnerNone;
  if (!unit.posSet) {
    log += kPosSetMissing;
  } else {
    const bool ok = hwp.SetPosBySet(unit.posSet.get());
    const HwpPos cur = hwp.CurrentPos();
    const bool match = MatchListPara(cur, unit);
    AppendF(log, kPosSetTry, ok ? 1 : 0, L(cur.list), L(cur.para), L(cur.pos), match ? 1 : 0);
    if (ok && match) return winner = kWinnerPosSet, true;
  }
  return LocateUnitForEdit(hwp, unit, log, winner);
}

bool LocateLineByScan(CHwpObject& hwp, int32_t line, LineUnit& unit, std::u16string& log) {
  if (line < 1) {
    log += kInvalidLine;
    return false;
  }
  if (!StartDocumentScan(hwp)) {
    log += kInitScanFailed;
    return false;
  }
  LineFinder finder(line, log);
  const int32_t seen = RunScanWalk(hwp, ScanWalkOptions{kScanStepCap, true}, finder, log);
  if (!finder.found) {
    AppendF(log, kScanFailed, line, seen);
    return false;
  }
  unit = std::move(*finder.found);
  if (unit.posSet) {
    const bool ok = hwp.SetPosBySet(unit.posSet.get());
    const HwpPos cur = hwp.CurrentPos();
    const bool match = MatchListPara(cur, unit);
    AppendF(log, kRestore, ok ? 1 : 0, L(cur.list), L(cur.para), L(cur.pos), match ? 1 : 0);
    if (ok && match) return true;
  }
  std::u16string winner;
  if (LocateUnitForEdit(hwp, unit, log, winner)) {
    AppendF(log, kRelocateWinner, winner.c_str());
    return true;
  }
  AppendF(log, kRelocateFailed, L(unit.list), L(unit.para), L(unit.pos));
  return false;
}
