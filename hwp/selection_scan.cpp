#include "hwp/selection_scan.h"

#include <array>

#include "hwp/log_format.h"
#include "hwp/scan_walk.h"

namespace {

constexpr char16_t kGetSelectedPos[] = u"GetSelectedPos";
constexpr int32_t kScanRangeToEnd = 1;
constexpr int32_t kScanRangeSelection = 255;

constexpr char16_t kNullDispatch[] = u"SelectionScan: hwp.m_lpDispatch was null\r\n";
constexpr char16_t kLookupFailed[] = u"SelectionScan: GetIDsOfNames(GetSelectedPos) failed hr=0x%08X\r\n";
constexpr char16_t kInvokeFailed[] = u"SelectionScan: Invoke(GetSelectedPos) failed hr=0x%08X argErr=%u\r\n";
constexpr char16_t kRangeAnswer[] = u"SelectionScan: GetSelectedPos start=(%ld,%ld,%ld) end=(%ld,%ld,%ld)\r\n";
constexpr char16_t kRangeFalse[] = u"SelectionScan: GetSelectedPos returned false\r\n";
constexpr char16_t kSelectionMode[] = u"SelectionScan: SelectionMode=%ld\r\n";
constexpr char16_t kCapturePosSet[] = u"SelectionScan: capturePosSet=%d\r\n";
constexpr char16_t kNoSelection[] = u"SelectionScan: no active selection.\r\n";
constexpr char16_t kSwapped[] = u"SelectionScan: swapped start/end for forward scan\r\n";
constexpr char16_t kSetPosStart[] = u"SelectionScan: SetPos(start) ret=%d cur->(%ld,%ld,%ld)\r\n";
constexpr char16_t kSpecifiedEndFailed[] =
    u"SelectionScan: InitScan(range=specified end) failed; falling back to scanWithinSelection.\r\n";
constexpr char16_t kSetPosFailed[] = u"SelectionScan: SetPos(start) failed; falling back to scanWithinSelection.\r\n";
constexpr char16_t kInitScanFailed[] = u"SelectionScan: InitScan failed.\r\n";
constexpr char16_t kTerminalStreak[] = u"SelectionScan: terminal streak=%d\r\n";
constexpr char16_t kGetTextError[] = u"SelectionScan: GetText error=%ld\r\n";
constexpr char16_t kUsedSpecifiedEnd[] = u"SelectionScan: used range=specified end\r\n";
constexpr char16_t kSummary[] = u"SelectionScan summary: captured=%d\r\n";

class SelectionCapture : public ScanWalkListener {
 public:
  SelectionCapture(std::vector<LineUnit>& units, std::u16string& log) : units_(units), log_(log) {}
  void OnGetTextError(int32_t code) override { AppendF(log_, kGetTextError, L(code)); }
  void OnTerminalStreak(int32_t streak) override { AppendF(log_, kTerminalStreak, streak); }
  bool OnLine(LineUnit unit) override {
    unit.line = static_cast<int32_t>(units_.size()) + 1;
    units_.push_back(std::move(unit));
    return true;
  }

 private:
  std::vector<LineUnit>& units_;
  std::u16string& log_;
};

// Starts a scan from the selection's exact start to its end; true when it runs.
bool StartSpecifiedEndScan(CHwpObject& hwp, std::u16string& log) {
  HwpPos start, end;
  if (!GetSelectionRange(hwp, &start, &end, &log)) return false;
  if (OrderRange(start, end)) log += kSwapped;
  const bool set = hwp.SetPos(start);
  AppendF(log, kSetPosStart, set ? 1 : 0, L(start.list), L(start.para), L(start.pos));
  if (!set) {
    log += kSetPosFailed;
    return false;
  }
  const Variant m = Variant::Missing();
  if (hwp.InitScan(Variant::I4(kScanOption), Variant::I4(kScanRangeToEnd), m, m, Variant::I4(end.para),
                   Variant::I4(end.pos)))
    return true;
  log += kSpecifiedEndFailed;
  return false;
}

}  // namespace

bool OrderRange(HwpPos& start, HwpPos& end) {
  const bool reversed =
      start.list == end.list && (start.para > end.para || (start.para == end.para && start.pos > end.pos));
  if (reversed) std::swap(start, end);
  return reversed;
}

bool GetSelectionRange(CHwpObject& hwp, HwpPos* start, HwpPos* end, std::u16string* log) {
  *start = HwpPos{};
  *end = HwpPos{};
  std::u16string ignored;
  std::u16string& out = log ? *log : ignored;
  if (hwp.IsNull()) {
    out += kNullDispatch;
    return false;
  }
  DispId id = kDispIdUnknown;
  HResult hr = hwp.LookupName(kGetSelectedPos, &id);
  if (!Succeeded(hr)) {
    AppendF(out, kLookupFailed, static_cast<unsigned>(hr));
    return false;
  }
  std::array<Variant, 6> values;
  values.fill(Variant::I4(0));
  std::array<Variant, 6> args;
  for (size_t i = 0; i < args.size(); ++i) args[i] = Variant::Ref(&values[i]);
  Variant result;
  hr = hwp.InvokeId(id, InvokeKind::Method, args, &result);
  if (!Succeeded(hr)) {
    AppendF(out, kInvokeFailed, static_cast<unsigned>(hr), 0u);
    return false;
  }
  const Variant& r = result.Deref();
  const bool ok = (r.type == VarType::Bool && r.number == kVariantTrue) || (r.type == VarType::I4 && r.number != 0);
  if (!ok) {
    out += kRangeFalse;
    return false;
  }
  auto at = [&](size_t i) { return values[i].IsInteger() ? static_cast<int32_t>(values[i].number) : 0; };
  *start = HwpPos{at(0), at(1), at(2)};
  *end = HwpPos{at(3), at(4), at(5)};
  AppendF(out, kRangeAnswer, L(start->list), L(start->para), L(start->pos), L(end->list), L(end->para), L(end->pos));
  return true;
}

bool SelectionScan(CHwpObject& hwp, std::vector<LineUnit>& units, std::u16string* log) {
  units.clear();
  std::u16string ignored;
  std::u16string& out = log ? *log : ignored;
  const int32_t mode = hwp.GetSelectionMode();
  AppendF(out, kSelectionMode, L(mode));
  AppendF(out, kCapturePosSet, 0);
  if (mode <= 0) {
    out += kNoSelection;
    return false;
  }
  const bool specifiedEnd = StartSpecifiedEndScan(hwp, out);
  if (!specifiedEnd) {
    const Variant m = Variant::Missing();
    if (!hwp.InitScan(Variant::I4(kScanOption), Variant::I4(kScanRangeSelection), m, m, m, m)) {
      out += kInitScanFailed;
      return false;
    }
  }
  SelectionCapture capture(units, out);
  RunScanWalk(hwp, ScanWalkOptions{kScanStepCap, false}, capture, out);
  if (specifiedEnd) out += kUsedSpecifiedEnd;
  AppendF(out, kSummary, static_cast<int>(units.size()));
  return !units.empty();
}
