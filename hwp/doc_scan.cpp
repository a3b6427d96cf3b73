#include "hwp/doc_scan.h"

#include "diag/debuglog.h"
#include "hwp/log_format.h"
#include "hwp/scan_walk.h"

namespace {

constexpr char16_t kBuildInitScanFailed[] = u"[OpenAI] InitScan failed; unable to build line map.";
constexpr char16_t kBuildGetTextFailed[] = u"[OpenAI] GetText failed while scanning.";

constexpr char16_t kLiveNoUpdates[] = u"LiveScan: no updates.\r\n";
constexpr char16_t kLiveTargetRange[] = u"LiveScan: target line range=%d..%d\r\n";
constexpr char16_t kLiveInitScanFailed[] = u"LiveScan: InitScan failed.\r\n";
constexpr char16_t kLiveMoveFailedStreak[] = u"LiveScan: MovePos(201) failed streak=%d\r\n";
constexpr char16_t kLiveMoveFallback[] = u"LiveScan: MovePos(201) fallback using current caret (%ld,%ld,%ld)\r\n";
constexpr char16_t kLiveGetTextError[] = u"LiveScan: GetText error=%ld\r\n";
constexpr char16_t kLiveTerminalStreak[] = u"LiveScan: terminal GetText streak=%d\r\n";
constexpr char16_t kLiveCaptured[] = u"LiveScan: captured Line-%d at (%ld,%ld,%ld..%ld) posSet=%d\r\n";
constexpr char16_t kLiveSummary[] = u"LiveScan summary: captured=%d target=%d seenNonEmpty=%d\r\n";

// Scan failures go to the debug log and the debugger channel when logging is on.
void ReportScanFailure(const char16_t* message) { DebugLog(message); }

class LineMapBuilder : public ScanWalkListener {
 public:
  explicit LineMapBuilder(LineMap& map) : map_(map) {}
  void OnGetTextError(int32_t) override { ReportScanFailure(kBuildGetTextFailed); }
  bool OnLine(LineUnit unit) override {
    AppendF(map_.text, kLineMapLine, unit.line, unit.text.c_str());
    map_.units.push_back(std::move(unit));
    return true;
  }

 private:
  LineMap& map_;
};

class LiveCapture : public ScanWalkListener {
 public:
  LiveCapture(const LineTextMap& targets, LineUnitMap& units, std::u16string& log)
      : targets_(targets), units_(units), log_(log), lastTarget_(targets.rbegin()->first) {}

  bool OnScanMoveFailed(int32_t streak, const HwpPos& caret) override {
    if (streak > kScanMoveFailureLimit) {
      AppendF(log_, kLiveMoveFailedStreak, streak);
      return false;
    }
    AppendF(log_, kLiveMoveFallback, L(caret.list), L(caret.para), L(caret.pos));
    return true;
  }
  void OnGetTextError(int32_t code) override { AppendF(log_, kLiveGetTextError, L(code)); }
  void OnTerminalStreak(int32_t streak) override { AppendF(log_, kLiveTerminalStreak, streak); }

  bool OnLine(LineUnit unit) override {
    const int32_t line = unit.line;
    if (targets_.count(line)) {
      AppendF(log_, kLiveCaptured, line, L(unit.list), L(unit.para), L(unit.pos), L(unit.endPos),
              unit.posSet ? 1 : 0);
      units_[line] = std::move(unit);
    }
    return !(line > lastTarget_ && units_.size() >= targets_.size());
  }

 private:
  const LineTextMap& targets_;
  LineUnitMap& units_;
  std::u16string& log_;
  int32_t lastTarget_;
};

}  // namespace

LineMap BuildLineMap(CHwpObject& hwp) {
  LineMap map;
  map.text = kLineMapHeader;
  if (!StartDocumentScan(hwp)) {
    ReportScanFailure(kBuildInitScanFailed);
    return map;
  }
  LineMapBuilder builder(map);
  std::u16string ignored;
  RunScanWalk(hwp, ScanWalkOptions{kBuildLineMapStepCap, true}, builder, ignored);
  return map;
}

bool LiveScan(CHwpObject& hwp, const LineTextMap& targets, LineUnitMap& units, std::u16string& log) {
  units.clear();
  if (targets.empty()) {
    log += kLiveNoUpdates;
    return true;
  }
  AppendF(log, kLiveTargetRange, targets.begin()->first, targets.rbegin()->first);
  if (!StartDocumentScan(hwp)) {
    log += kLiveInitScanFailed;
    return false;
  }
  LiveCapture capture(targets, units, log);
  const int32_t seen = RunScanWalk(hwp, ScanWalkOptions{kScanStepCap, true}, capture, log);
  AppendF(log, kLiveSummary, static_cast<int>(units.size()), static_cast<int>(targets.size()), seen);
  return !units.empty();
}
