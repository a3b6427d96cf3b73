#include "hwp/offset_map.h"

#include <climits>

#include "hwp/hwp_actions.h"
#include "hwp/scan_walk.h"

namespace {

constexpr int32_t kScanRangeSelection = 255;
// Pieces read from one selection before the scan is given up (a table in the
// paragraph brings its cells' pieces along).
constexpr int32_t kScanPieceCap = 1 << 16;
// Each probe after the first steps over at least one mark.
constexpr int32_t kProbeCap = 4096;

// Characters of the scan's own paragraph; pieces of nested lists (between the
// enter and leave codes) are not the unit's text. An end code closes the count
// once a piece was read; before that a host may answer a run of them, as the
// document walk tolerates.
int32_t CountScannedChars(CHwpObject& hwp) {
  int32_t count = 0, depth = 0, terminalStreak = 0;
  bool pieceSeen = false;
  for (int32_t step = 0; step < kScanPieceCap; ++step) {
    std::u16string piece;
    const int32_t code = hwp.GetText(&piece);
    if (code == kScanEndOfDocument || code == kScanEndOfList) {
      if (depth == 0 && (pieceSeen || ++terminalStreak > kTerminalStreakLimit)) return count;
      continue;
    }
    pieceSeen = true;
    if (code == kScanEnterList) {
      ++depth;
    } else if (code == kScanLeaveList) {
      if (depth > 0) --depth;
    } else if (code == kScanText || code == kScanParaEnd) {
      if (depth == 0) count += static_cast<int32_t>(piece.size());
      if (depth == 0 && code == kScanParaEnd) return count;
    } else {
      return -1;
    }
  }
  return -1;
}

}  // namespace

int32_t CountParaChars(CHwpObject& hwp, const LineUnit& unit, int32_t from, int32_t to) {
  if (to == from) return 0;
  if (to < from || from < 0) return -1;
  if (!hwp.SelectText(unit.para, from, unit.para, to)) {
    hwp.Run(kRunCancel);
    return -1;
  }
  const HwpPos at = hwp.CurrentPos();
  int32_t count = -1;
  if (at.list == unit.list && at.para == unit.para && hwp.GetSelectionMode() != 0) {
    const Variant m = Variant::Missing();
    if (hwp.InitScan(Variant::I4(kScanOption), Variant::I4(kScanRangeSelection), m, m, m, m)) {
      count = CountScannedChars(hwp);
      hwp.EndScan();
    }
  }
  hwp.Run(kRunCancel);
  return count;
}

bool PositionAfterChars(CHwpObject& hwp, const LineUnit& unit, int32_t base, int32_t count, int32_t* pos) {
  if (count < 0 || base < 0) return false;
  if (count == 0) return *pos = base, true;
  // A position holds at most one character: the answer is never before base + count,
  // and each missing character moves it on by at least one position.
  int64_t probe = static_cast<int64_t>(base) + count;
  for (int32_t i = 0; i < kProbeCap && probe <= INT32_MAX; ++i) {
    const int32_t seen = CountParaChars(hwp, unit, base, static_cast<int32_t>(probe));
    if (seen < 0 || seen > count) return false;
    if (seen == count) return *pos = static_cast<int32_t>(probe), true;
    probe += count - seen;
  }
  return false;
}

bool PositionOfChar(CHwpObject& hwp, const LineUnit& unit, int32_t base, int32_t offset, int32_t* pos) {
  if (offset < 0 || offset == INT32_MAX) return false;
  int32_t after = 0;
  if (!PositionAfterChars(hwp, unit, base, offset + 1, &after)) return false;
  *pos = after - 1;
  return true;
}

bool MapOffsetSpan(CHwpObject& hwp, const LineUnit& unit, int32_t base, int32_t start, int32_t end,
                   PositionSpan* span) {
  if (start < 0 || end <= start) return false;
  int32_t endPos = 0;
  if (!PositionAfterChars(hwp, unit, base, end, &endPos)) return false;
  int32_t startPos = 0;
  if (endPos - base == end) {
    startPos = base + start;  // every position up to the end holds a character
  } else if (start + 1 == end) {
    startPos = endPos - 1;
  } else if (!PositionOfChar(hwp, unit, base, start, &startPos)) {
    return false;
  }
  *span = PositionSpan{startPos, endPos};
  return true;
}
