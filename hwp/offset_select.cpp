#include "hwp/offset_select.h"

#include <climits>
#include <iterator>

#include "common/text.h"
#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"
#include "hwp/offset_map.h"
#include "hwp/text_normalize.h"
#include "hwp/unit_locate.h"

namespace {

constexpr size_t kFindExcerptLimit = 80;

constexpr char16_t kFindCreateAction[] = u"Find(%s): CreateAction failed\r\n";
constexpr char16_t kFindCreateSet[] = u"Find(%s): CreateSet failed\r\n";
constexpr char16_t kFindExec[] = u"Find(%s): execOk=%d selMode=%ld findLen=%d\r\n";
constexpr char16_t kFindCursor[] = u"Find(%s): cursor mismatch cur=(%ld,%ld,%ld) expected=(%ld,%ld,*)\r\n";
constexpr char16_t kFindSelected[] = u"Find(%s): selected=\"%s\"\r\n";
constexpr char16_t kFindDiffers[] = u"Find(%s): selected differs from find string\r\n";

constexpr char16_t kInvalidRange[] = u"SelectOffsets invalid range start=%d end=%d\r\n";
constexpr char16_t kLocateFailed[] = u"SelectOffsets locate failed unit=(%ld,%ld,%ld..%ld)\r\n";
constexpr char16_t kBaseMismatch[] = u"SelectOffsets cursor mismatch base=(%ld,%ld,%ld) expected=(%ld,%ld,*)\r\n";
constexpr char16_t kAbsInvalid[] = u"SelectOffsets abs range invalid absStart=%ld absEnd=%ld\r\n";
constexpr char16_t kSetPosMismatch[] = u"SelectOffsets setpos mismatch start=(%ld,%ld,%ld) expected=(%ld,%ld,*)\r\n";
constexpr char16_t kEndNotAfter[] = u"SelectOffsets endPos<=startPos (%ld<=%ld)\r\n";
constexpr char16_t kSelectTextFailed[] = u"SelectOffsets SelectText failed start=(%ld,%ld,%ld) endPos=%ld\r\n";
constexpr char16_t kNoSelection[] = u"SelectOffsets SelectionMode=0 after SelectText\r\n";
constexpr char16_t kEndMismatch[] = u"SelectOffsets end cursor mismatch end=(%ld,%ld,%ld) start=(%ld,%ld,*)\r\n";
constexpr char16_t kTrimmedResolved[] = u"SelectOffsets mismatch resolved via trimmed expected text\r\n";
constexpr char16_t kMismatch[] = u"SelectOffsets mismatch selected=\"%s\"\r\n";
constexpr char16_t kFallbackOk[] = u"SelectOffsets fallback Find ok (len=%d)\r\n";
constexpr char16_t kFallbackTrimmedOk[] = u"SelectOffsets fallback Find ok (trimmed len=%d)\r\n";
constexpr char16_t kFallbackFailed[] = u"SelectOffsets fallback Find failed (len=%d)\r\n";


template <class... Args>
void LogF(std::u16string* log, const char16_t* format, Args... args) {
  if (log) AppendF(*log, format, args...);
}

bool InUnitPara(const HwpPos& p, const LineUnit& unit) { return p.list == unit.list && p.para == unit.para; }

int Len(std::u16string_view text) { return static_cast<int>(text.size()); }

bool SetPosThroughSet(CHwpObject& hwp, int32_t list, int32_t para, int32_t pos) {
  DispatchPtr set = hwp.GetPosBySet();
  if (!set) return false;
  if (!SetItemValue(set.get(), u"List", Variant::I4(list)) || !SetItemValue(set.get(), u"Para", Variant::I4(para)) ||
      !SetItemValue(set.get(), u"Pos", Variant::I4(pos)))
    return false;
  return hwp.SetPosBySet(set.get());
}

enum class SpanResult { kSelected, kFailed, kTextMismatch };

// Selects `length` positions from `absStart` in the unit's paragraph and compares the
// selection with `expected` (skipped when empty). A mismatch leaves no selection.
SpanResult SelectFromPosition(CHwpObject& hwp, const LineUnit& unit, int32_t absStart, int32_t length,
                              std::u16string_view expected, std::u16string* log) {
  hwp.SetPos(unit.list, unit.para, absStart);
  HwpPos start = hwp.CurrentPos();
  if (!InUnitPara(start, unit)) {
    SetPosThroughSet(hwp, unit.list, unit.para, absStart);
    start = hwp.CurrentPos();
  }
  if (!InUnitPara(start, unit)) {
    LogF(log, kSetPosMismatch, L(start.list), L(start.para), L(start.pos), L(unit.list), L(unit.para));
    return SpanResult::kFailed;
  }
  const int32_t endPos = start.pos + length;
  if (endPos <= start.pos) {
    LogF(log, kEndNotAfter, L(endPos), L(start.pos));
    return SpanResult::kFailed;
  }
  if (!hwp.SelectText(unit.para, start.pos, unit.para, endPos)) {
    LogF(log, kSelectTextFailed, L(start.list), L(start.para), L(start.pos), L(endPos));
    hwp.Run(kRunCancel);
    return SpanResult::kFailed;
  }
  if (hwp.GetSelectionMode() == 0) {
    LogF(log, kNoSelection);
    return SpanResult::kFailed;
  }
  const HwpPos end = hwp.CurrentPos();
  if (!InUnitPara(end, unit)) {
    LogF(log, kEndMismatch, L(end.list), L(end.para), L(end.pos), L(start.list), L(start.para));
    hwp.Run(kRunCancel);
    return SpanResult::kFailed;
  }
  if (expected.empty()) return SpanResult::kSelected;
  std::u16string selected;
  GetSelectedText(hwp, &selected);
  const std::u16string selectedForm = NormalizeVisibleForCompare(selected);
  if (selectedForm == NormalizeVisibleForCompare(expected)) return SpanResult::kSelected;
  if (selectedForm == NormalizeVisibleForCompare(LeftTrimmed(expected))) {
    LogF(log, kTrimmedResolved);
    return SpanResult::kSelected;
  }
  LogF(log, kMismatch, Excerpt(selectedForm, kFindExcerptLimit).c_str());
  hwp.Run(kRunCancel);
  // A forward find from where the span should start meets its own occurrence first.
  const HwpPos at{unit.list, unit.para, absStart};
  if (!hwp.SetPos(at) || !(hwp.CurrentPos() == at)) SetPosThroughSet(hwp, unit.list, unit.para, absStart);
  return SpanResult::kTextMismatch;
}

// The find fallback after a selection that held other text: the expected text, then
// its left-trimmed form.
bool FindFallbackForSpan(CHwpObject& hwp, const LineUnit& unit, std::u16string_view expected, std::u16string* log) {
  if (FindExactInUnit(hwp, expected, unit, log)) {
    LogF(log, kFallbackOk, Len(expected));
    return true;
  }
  const std::u16string trimmed = LeftTrimmed(expected);
  if (!trimmed.empty() && trimmed != expected && FindExactInUnit(hwp, trimmed, unit, log)) {
    LogF(log, kFallbackTrimmedOk, Len(trimmed));
    return true;
  }
  LogF(log, kFallbackFailed, Len(expected));
  return false;
}

// Where character `offset` of the unit sits, counted from `base`; without an answer
// from the host (or past the unit's last character), one position per character.
int32_t UnitCharPosition(CHwpObject& hwp, const LineUnit& unit, int32_t base, int32_t offset) {
  int32_t pos = 0;
  if (offset >= 0 && offset < Len(unit.text) && PositionOfChar(hwp, unit, base, offset, &pos)) return pos;
  if (offset > 0 && PositionAfterChars(hwp, unit, base, offset, &pos)) return pos;
  return base + offset;
}

}  // namespace

std::u16string LeftTrimmed(std::u16string_view text) {
  size_t b = 0;
  while (b < text.size() && (IsWhiteSpace16(text[b]) || text[b] == 0x00A0)) ++b;
  return std::u16string(text.substr(b));
}

bool Find(CHwpObject& hwp, std::u16string_view actionName, std::u16string_view text, const LineUnit& unit,
          std::u16string* log) {
  const std::u16string name(actionName);
  const int32_t direction = EqualsIgnoreAsciiCase(actionName, kBackwardFindAction) ? 1 : 0;
  DispatchPtr action = hwp.CreateAction(name);
  if (!action) {
    LogF(log, kFindCreateAction, name.c_str());
    return false;
  }
  DispatchPtr set = ActionCreateSet(action.get());
  if (!set) {
    LogF(log, kFindCreateSet, name.c_str());
    return false;
  }
  ActionGetDefault(action.get(), set.get());
  SetItemValue(set.get(), u"FindString", Variant::Str(std::u16string(text)));
  SetItemValue(set.get(), u"ReplaceString", Variant::Str(u""));
  SetItemValue(set.get(), u"Direction", Variant::I4(direction));
  for (const char16_t* item : {u"MatchCase", u"AllWordForms", u"SeveralWords", u"UseWildCards", u"WholeWordOnly",
                               u"AutoSpell", u"ReplaceMode", u"FindRegExp"})
    SetItemValue(set.get(), item, Variant::I4(0));
  SetItemValue(set.get(), u"IgnoreMessage", Variant::I4(1));
  hwp.Run(kRunCancel);
  const bool executed = ActionExecute(action.get(), set.get());
  const int32_t mode = hwp.GetSelectionMode();
  LogF(log, kFindExec, name.c_str(), executed ? 1 : 0, L(mode), Len(text));
  if (mode == 0) return false;
  const HwpPos cur = hwp.CurrentPos();
  if (!InUnitPara(cur, unit)) {
    LogF(log, kFindCursor, name.c_str(), L(cur.list), L(cur.para), L(cur.pos), L(unit.list), L(unit.para));
    hwp.Run(kRunCancel);
    return false;
  }
  if (log) {
    std::u16string selected;
    GetSelectedText(hwp, &selected);
    const std::u16string selectedForm = NormalizeForCompare(selected);
    const std::u16string findForm = NormalizeForCompare(text);
    LogF(log, kFindSelected, name.c_str(), Excerpt(selectedForm, kFindExcerptLimit).c_str());
    if (!selectedForm.empty() && !findForm.empty() && selectedForm != findForm) LogF(log, kFindDiffers, name.c_str());
  }
  return true;
}

bool FindExactInUnit(CHwpObject& hwp, std::u16string_view text, const LineUnit& unit, std::u16string* log) {
  const std::u16string wanted = NormalizeVisibleForCompare(text);
  if (wanted.empty()) return false;
  for (const char16_t* action : {kForwardFindAction, kBackwardFindAction}) {
    if (!Find(hwp, action, text, unit, log)) continue;
    std::u16string selected;
    GetSelectedText(hwp, &selected);
    // The host's find ignores case: only the exact text counts as found.
    if (NormalizeVisibleForCompare(selected) == wanted) return true;
    hwp.Run(kRunCancel);
  }
  return false;
}

bool CaretToUnitOffset(CHwpObject& hwp, const LineUnit& unit, int32_t offset) {
  hwp.Run(kRunCancel);
  if (!LocateUnitQuiet(hwp, unit)) return false;
  const HwpPos base = hwp.CurrentPos();
  if (!InUnitPara(base, unit)) return false;
  const int32_t target = UnitCharPosition(hwp, unit, base.pos, offset);
  if (hwp.SetPos(unit.list, unit.para, target) && hwp.CurrentPos() == HwpPos{unit.list, unit.para, target}) return true;
  if (SetPosThroughSet(hwp, unit.list, unit.para, target) && hwp.CurrentPos() == HwpPos{unit.list, unit.para, target})
    return true;
  // Beyond the paragraph, or a host that will not place the caret there: back to the unit's start.
  if (!InUnitPara(hwp.CurrentPos(), unit)) LocateUnitQuiet(hwp, unit);
  return false;
}

bool LocateUnitQuiet(CHwpObject& hwp, const LineUnit& unit) {
  auto landed = [&](bool ok) { return ok && InUnitPara(hwp.CurrentPos(), unit); };
  if (unit.posSet && landed(hwp.SetPosBySet(unit.posSet.get()))) return true;
  if (landed(hwp.SetPos(unit.list, unit.para, unit.pos))) return true;
  if (landed(SetPosThroughSet(hwp, unit.list, unit.para, unit.pos))) return true;
  return landed(hwp.SetPos(unit.list, unit.para, 0));
}

bool SelectOffsets(CHwpObject& hwp, const LineUnit& unit, int32_t start, int32_t end, std::u16string_view expected,
                   std::u16string* log) {
  if (start < 0 || end <= start) {
    LogF(log, kInvalidRange, start, end);
    return false;
  }
  hwp.Run(kRunCancel);
  if (!LocateUnitQuiet(hwp, unit)) {
    LogF(log, kLocateFailed, L(unit.list), L(unit.para), L(unit.pos), L(unit.endPos));
    return false;
  }
  const HwpPos base = hwp.CurrentPos();
  if (!InUnitPara(base, unit)) {
    LogF(log, kBaseMismatch, L(base.list), L(base.para), L(base.pos), L(unit.list), L(unit.para));
    return false;
  }
  int64_t absStart = static_cast<int64_t>(base.pos) + start;
  int64_t absEnd = static_cast<int64_t>(base.pos) + end;
  PositionSpan mapped;
  if (absEnd <= INT32_MAX && MapOffsetSpan(hwp, unit, base.pos, start, end, &mapped))
    absStart = mapped.start, absEnd = mapped.end;
  if (absEnd <= absStart || absEnd > INT32_MAX) {
    LogF(log, kAbsInvalid, static_cast<long>(absStart), static_cast<long>(absEnd));
    return false;
  }
  const SpanResult r = SelectFromPosition(hwp, unit, static_cast<int32_t>(absStart),
                                          static_cast<int32_t>(absEnd - absStart), expected, log);
  if (r == SpanResult::kSelected) return true;
  if (r == SpanResult::kFailed) return false;
  return FindFallbackForSpan(hwp, unit, expected, log);
}

bool SelectWholeUnit(CHwpObject& hwp, const LineUnit& unit, std::u16string& log) {
  hwp.Run(kRunCancel);
  if (!LocateUnitQuiet(hwp, unit)) return false;
  const int32_t candidates[] = {unit.HasSpan() ? unit.endPos - unit.pos : 0, Len(unit.text)};
  for (size_t i = 0; i < std::size(candidates); ++i) {
    int32_t length = candidates[i];
    if (length < 1) continue;
    hwp.Run(kRunCancel);
    if (!LocateUnitQuiet(hwp, unit)) continue;
    const HwpPos base = hwp.CurrentPos();
    if (!InUnitPara(base, unit)) continue;
    // The text's length counts no marks; the positions it covers do.
    int32_t textEnd = 0;
    if (i == 1 && PositionAfterChars(hwp, unit, base.pos, length, &textEnd)) length = textEnd - base.pos;
    const SpanResult r = SelectFromPosition(hwp, unit, base.pos, length, unit.text, &log);
    if (r == SpanResult::kSelected) return true;
    if (r == SpanResult::kTextMismatch && FindFallbackForSpan(hwp, unit, unit.text, &log)) return true;
  }
  hwp.Run(kRunCancel);
  if (unit.text.empty()) return false;
  return FindExactInUnit(hwp, unit.text, unit, &log);
}
