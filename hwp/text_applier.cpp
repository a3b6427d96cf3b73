#include "hwp/text_applier.h"

#include <array>
#include <exception>
#include <map>

#include "common/text.h"
#include "diag/apply_trace.h"
#include "diag/debuglog.h"
#include "hwp/doc_scan.h"
#include "hwp/hwp_actions.h"
#include "hwp/log_format.h"
#include "hwp/text_normalize.h"
#include "hwp/unit_locate.h"
#include "hwp/unit_select.h"
#include "platform/env.h"

namespace {

constexpr size_t kTraceReserve = 65536;
constexpr size_t kTraceTextLimit = 120;
constexpr size_t kTraceSelectionLimit = 220;
constexpr size_t kRegistryUnitTextLimit = 220;
constexpr size_t kRegistryTextLimit = 300;
constexpr size_t kDebuggerPiece = 2000;

constexpr char16_t kTraceHeader[] = u"OpenAI Apply Trace\r\nupdates=%d\r\n\r\n";
constexpr char16_t kTracePatchTag[] = u"ApplyPatchTag=apply-original-text-selection-v2\r\n";
constexpr char16_t kEditModeBefore[] = u"Doc EditMode(before)=%ld\r\n";
constexpr char16_t kEditModeAfter[] = u"Doc EditMode(after)=%ld\r\n";
constexpr char16_t kEditModeRestored[] = u"Doc EditMode(restored)=%ld\r\n";
constexpr char16_t kLiveScanException[] = u"LiveScan exception(CException): %s\r\n";
constexpr char16_t kLiveScanUnknown[] = u"LiveScan exception(unknown C++ exception)\r\n";
constexpr char16_t kNoMessage[] = u"(no message)";
constexpr char16_t kLiveReady[] = u"Live unit map ready=%d captured=%d\r\n";
constexpr char16_t kLineHeader[] = u"Line-%d\r\n";
constexpr char16_t kSkipNoUpdate[] = u"  skip: update not found in map\r\n\r\n";
constexpr char16_t kSkipNoUnit[] = u"  skip: no unit mapped to this line in live scan or original traversal\r\n\r\n";
constexpr char16_t kSkipLiveOnly[] = u"  skip: live-scan unit without an original line; refusing\r\n\r\n";
constexpr char16_t kLiveElsewhere[] =
    u"  live-scan unit lies elsewhere (%ld,%ld) than the original (%ld,%ld); using original-collect\r\n";
constexpr char16_t kUnitSource[] = u"  unit source=%s\r\n";
constexpr char16_t kSourceLive[] = u"live-scan";
constexpr char16_t kSourceCollect[] = u"original-collect";
constexpr char16_t kOriginalAnchor[] = u"  original anchor=(%ld,%ld,%ld..%ld)\r\n";
constexpr char16_t kHasPosSet[] = u"  hasPosSet=%d\r\n";
constexpr char16_t kPosSetPtr[] = u"  posSetPtr=0x%p\r\n";
constexpr char16_t kUnitText[] = u"  unit text=\"%s\"\r\n";
constexpr char16_t kAnchorValue[] = u"(%ld,%ld,%ld..%ld) posSet=%d";
constexpr char16_t kInferred[] = u"    inferEndPos: inferred endPos=%ld from same-para sibling target\r\n";
constexpr char16_t kAnchorAdjusted[] = u"  anchor adjusted=(%ld,%ld,%ld..%ld)\r\n";
constexpr char16_t kNoSibling[] = u"    inferEndPos: no sibling target found for (%ld,%ld,%ld)\r\n";
constexpr char16_t kTextSourceCollect[] = u"  selection text source=original-collect (live text differs)\r\n";
constexpr char16_t kSelectionText[] = u"  selection text=\"%s\"\r\n";
constexpr char16_t kIncoming[] = u"  incoming=\"%s\"\r\n";
constexpr char16_t kNormalized[] = u"  normalized=\"%s\"\r\n";
constexpr char16_t kSkipIdentical[] = u"  skip: replacement empty or identical to original\r\n\r\n";
constexpr char16_t kLocateWinner[] = u"  locate winner=%s\r\n";
constexpr char16_t kWinnerByScan[] = u"LocateLineByScan+LocateUnitForEdit";
constexpr char16_t kLocateFailed[] = u"  locate FAILED\r\n\r\n";
constexpr char16_t kLocateVerify[] = u"  locate verify cur=(%ld,%ld,%ld) expected=(%ld,%ld,*) ok=%d\r\n";
constexpr char16_t kLocateVerifyFailed[] = u"  locate verification FAILED; skipping line\r\n\r\n";
constexpr char16_t kState[] = u"  state EditMode=%ld SelectionMode=%ld CurFieldState=%ld\r\n";
constexpr char16_t kSkipNoSets[] = u"  skip: failed to get fresh HAction/HParameterSet\r\n\r\n";
constexpr char16_t kSkipSelect[] = u"  skip: failed to select unit text\r\n";
constexpr char16_t kSelectionAfterSelect[] = u"  selection after select=%ld\r\n";
constexpr char16_t kSkipNoSelection[] = u"  skip: no active selection; refusing insert to avoid append-corruption\r\n\r\n";
constexpr char16_t kSelectedBefore[] = u"  selected before=\"%s\"\r\n";
constexpr char16_t kSelectedBeforeNorm[] = u"  selected before(norm)=\"%s\"\r\n";
constexpr char16_t kReplacementTarget[] = u"  replacement target=\"%s\"\r\n";
constexpr char16_t kReplacementTargetNorm[] = u"  replacement target(norm)=\"%s\"\r\n";
constexpr InsertMessages kApplyInsertMessages{
    u"  insert global=%d\r\n", u"  insert global verified by post-insert selection state\r\n",
    u"  insert createAction=%d\r\n", u"  insert createAction verified by post-insert selection state\r\n"};
constexpr char16_t kPostInsert[] = u"  post-insert SelectionMode=%ld caret=(%ld,%ld,%ld)\r\n";
constexpr char16_t kSelectedAfter[] = u"  selected after=\"%s\"\r\n";
constexpr char16_t kSelectedAfterNorm[] = u"  selected after(norm)=\"%s\"\r\n";
constexpr char16_t kCaretAfterValue[] = u"(%ld,%ld,%ld) selMode=%ld";
constexpr char16_t kApplied[] = u"  result: APPLIED\r\n\r\n";
constexpr char16_t kNotApplied[] = u"  result: NOT APPLIED\r\n\r\n";
constexpr char16_t kLineException[] = u"  EXCEPTION: CException: %s\r\n\r\n";
constexpr char16_t kLineUnknown[] = u"  EXCEPTION: unknown C++ exception\r\n\r\n";
constexpr char16_t kSummary[] = u"Summary: attempted=%d applied=%d totalUpdates=%d lineExceptions=%d\r\n";
constexpr char16_t kLogSummary[] = u"[OpenAI] Apply summary attempted=%d applied=%d totalUpdates=%d exceptions=%d";
constexpr char16_t kTraceBegin[] = u"[OpenAI] Apply trace begin\r\n";
constexpr char16_t kTraceEnd[] = u"\r\n[OpenAI] Apply trace end\r\n";
constexpr char16_t kApplyComplete[] = u"[OpenAI] Apply complete.";

// Line results and stages as the trace records them.
constexpr char16_t kResultRunning[] = u"(running)";
constexpr char16_t kResultApplied[] = u"applied";
constexpr char16_t kResultNotApplied[] = u"not_applied";
constexpr char16_t kResultLocateFailed[] = u"locate_failed";
constexpr char16_t kResultLocateVerifyFailed[] = u"locate_verify_failed";
constexpr char16_t kResultSelectFailed[] = u"select_failed";
constexpr char16_t kResultSelectionLost[] = u"selection_lost";
constexpr char16_t kResultException[] = u"exception_cexception";
constexpr char16_t kResultUnknown[] = u"exception_unknown";
constexpr char16_t kStageStart[] = u"Start";
constexpr char16_t kStageLocate[] = u"Locate";
constexpr char16_t kStageSelect[] = u"Select";
constexpr char16_t kStageInsert[] = u"Insert";
constexpr char16_t kStageDone[] = u"Done";

void Reg(std::u16string_view name, std::u16string_view text) { WriteApplyString(kApplyLastRun, name, text); }
void RegN(std::u16string_view name, int64_t n) { WriteApplyDword(kApplyLastRun, name, n); }

std::u16string ExceptionMessage(const std::exception& e) {
  const std::u16string text = Utf8ToUtf16(e.what() ? e.what() : "");
  return text.empty() ? std::u16string(kNoMessage) : text;
}

class ApplyRun {
 public:
  ApplyRun(CHwpObject& hwp, const LineTextMap& updates, const std::vector<LineUnit>& collected)
      : hwp_(hwp), updates_(updates) {
    for (const LineUnit& u : collected) collected_.emplace(u.line, &u);
    trace_.reserve(kTraceReserve);
    progress_.trace = &trace_;
  }

  int32_t Run() {
    Begin();
    for (const auto& entry : updates_) RunLine(entry.first);
    End();
    return progress_.applied;
  }

 private:
  void Begin() {
    AppendF(trace_, kTraceHeader, static_cast<int>(updates_.size()));
    StartApplyRun(kApplyModeTag, static_cast<int32_t>(updates_.size()));
    Reg(u"PatchTag", kApplyPatchTag);
    trace_ += kTracePatchTag;
    RegN(u"UnitCount", static_cast<int64_t>(collected_.size()));
    WriteApplyChunked(kApplyLastRun, u"Trace", trace_);
    editModeBefore_ = hwp_.GetEditMode();
    AppendF(trace_, kEditModeBefore, L(editModeBefore_));
    if (editModeBefore_ != 1) {
      hwp_.PutEditMode(1);
      editModeChanged_ = true;
      AppendF(trace_, kEditModeAfter, L(hwp_.GetEditMode()));
    }
    try {
      LiveScan(hwp_, updates_, live_, trace_);
    } catch (const std::exception& e) {
      AppendF(trace_, kLiveScanException, ExceptionMessage(e).c_str());
    } catch (...) {
      trace_ += kLiveScanUnknown;
    }
    AppendF(trace_, kLiveReady, live_.empty() ? 0 : 1, static_cast<int>(live_.size()));
  }

  void End() {
    if (editModeChanged_ && editModeBefore_ >= 0) {
      hwp_.PutEditMode(editModeBefore_);
      AppendF(trace_, kEditModeRestored, L(hwp_.GetEditMode()));
    }
    const int total = static_cast<int>(updates_.size());
    AppendF(trace_, kSummary, progress_.attempted, progress_.applied, total, progress_.lineExceptions);
    DebugLogF(kLogSummary, progress_.attempted, progress_.applied, total, progress_.lineExceptions);
    RegN(u"Attempted", progress_.attempted);
    RegN(u"Applied", progress_.applied);
    RegN(u"LineExceptions", progress_.lineExceptions);
    Reg(u"CurrentLineStage", kStageDone);
    Reg(u"Status", u"Completed");
    WriteApplyProgress(progress_, true);
    if (!IsDebugLogEnabled()) return;
    Environment& env = Env();
    env.DebuggerOutput(kTraceBegin);
    for (size_t at = 0; at < trace_.size(); at += kDebuggerPiece)
      env.DebuggerOutput(std::u16string_view(trace_).substr(at, kDebuggerPiece));
    env.DebuggerOutput(kTraceEnd);
    DebugLog(kApplyComplete);
  }

  void RunLine(int32_t line) {
    // Only diagnostics read the trace. Without them, keep just the line at hand:
    // a document of many thousand lines would otherwise hold hundreds of
    // megabytes of trace that nobody reads.
    if (!IsDebugLogEnabled()) trace_.clear();
    ++progress_.attempted;
    RegN(u"CurrentLine", line);
    RegN(u"CurrentAttempted", progress_.attempted);
    Reg(u"CurrentLineStage", kStageStart);
    Reg(u"CurrentLineResult", kResultRunning);
    AppendF(trace_, kLineHeader, line);
    try {
      hwp_.Run(kRunCancel);
      hwp_.Run(kRunMoveRootList);
      if (const char16_t* result = ApplyLine(line)) Reg(u"CurrentLineResult", result);
    } catch (const std::exception& e) {
      ++progress_.lineExceptions;
      AppendF(trace_, kLineException, ExceptionMessage(e).c_str());
      Reg(u"CurrentLineResult", kResultException);
      hwp_.Run(kRunCancel);
      hwp_.Run(kRunMoveRootList);
    } catch (...) {
      ++progress_.lineExceptions;
      trace_ += kLineUnknown;
      Reg(u"CurrentLineResult", kResultUnknown);
    }
    WriteApplyProgress(progress_, false);
  }

  // One line; returns its result, or null for a skip that records none.
  const char16_t* ApplyLine(int32_t line);
  bool TakeUnit(int32_t line, LineUnit& unit, const LineUnit*& collectedUnit);
  void InferEndPos(int32_t line, LineUnit& unit);
  bool Locate(int32_t line, LineUnit& unit);
  const char16_t* LocateSelectInsert(int32_t line, LineUnit& unit, const std::u16string& replacement);
  // Inserts over the selection and records the texts before and after.
  bool Insert(DispatchObject* hAction, DispatchObject* hParameterSet, const std::u16string& replacement,
              int32_t mode);

  CHwpObject& hwp_;
  const LineTextMap& updates_;
  std::map<int32_t, const LineUnit*> collected_;
  LineUnitMap live_;
  std::u16string trace_;
  ApplyProgress progress_;
  int32_t editModeBefore_ = -1;
  bool editModeChanged_ = false;
};

bool ApplyRun::TakeUnit(int32_t line, LineUnit& unit, const LineUnit*& collectedUnit) {
  const auto c = collected_.find(line);
  collectedUnit = c == collected_.end() ? nullptr : c->second;
  const auto l = live_.find(line);
  const char16_t* source = nullptr;
  if (!collectedUnit) {
    // A live scan numbers the document as it finds it; without the line as it was
    // collected there is nothing to tell that the live line is the one translated.
    trace_ += l == live_.end() ? kSkipNoUnit : kSkipLiveOnly;
    return false;
  }
  if (l != live_.end() && MatchListPara(HwpPos{l->second.list, l->second.para, 0}, *collectedUnit)) {
    unit = l->second;
    source = kSourceLive;
  } else {
    if (l != live_.end())
      AppendF(trace_, kLiveElsewhere, L(l->second.list), L(l->second.para), L(collectedUnit->list),
              L(collectedUnit->para));
    unit = *collectedUnit;
    source = kSourceCollect;
  }
  AppendF(trace_, kUnitSource, source);
  AppendF(trace_, kOriginalAnchor, L(unit.list), L(unit.para), L(unit.pos), L(unit.endPos));
  AppendF(trace_, kHasPosSet, unit.posSet ? 1 : 0);
  trace_ += FormatPointer(kPosSetPtr, unit.posSet.get());
  AppendF(trace_, kUnitText, Excerpt(unit.text, kTraceTextLimit).c_str());
  Reg(u"CurrentLineUnitAnchor", Format16(kAnchorValue, L(unit.list), L(unit.para), L(unit.pos), L(unit.endPos),
                                          unit.posSet ? 1 : 0));
  Reg(u"CurrentLineUnitText", Excerpt(unit.text, kRegistryUnitTextLimit));
  return true;
}

void ApplyRun::InferEndPos(int32_t line, LineUnit& unit) {
  if (unit.endPos > unit.pos || unit.pos < 0) return;
  int32_t best = -1;
  auto consider = [&](int32_t otherLine, const LineUnit& other) {
    if (otherLine == line || other.list != unit.list || other.para != unit.para || other.pos <= unit.pos) return;
    if (best < 0 || other.pos < best) best = other.pos;
  };
  for (const auto& [l, u] : live_) consider(l, u);
  for (const auto& [l, u] : collected_) consider(l, *u);
  if (best < 0) {
    AppendF(trace_, kNoSibling, L(unit.list), L(unit.para), L(unit.pos));
    return;
  }
  unit.endPos = best;
  AppendF(trace_, kInferred, L(best));
  AppendF(trace_, kAnchorAdjusted, L(unit.list), L(unit.para), L(unit.pos), L(unit.endPos));
}

bool ApplyRun::Locate(int32_t line, LineUnit& unit) {
  std::u16string winner;
  if (!LocateUnitByPosSet(hwp_, unit, trace_, winner)) {
    winner.clear();
    LineUnit scanned;
    if (LocateLineByScan(hwp_, line, scanned, trace_)) {
      // The line as the document numbers it now takes over; the selection still has
      // to match the collected text exactly, so a moved line is written only where
      // its text really is.
      scanned.text = unit.text;
      unit = std::move(scanned);
      if (LocateUnitByPosSet(hwp_, unit, trace_, winner)) winner = kWinnerByScan;
      else winner.clear();
    }
  }
  if (winner.empty() || winner == kWinnerNone) {
    trace_ += kLocateFailed;
    return false;
  }
  AppendF(trace_, kLocateWinner, winner.c_str());
  return true;
}

const char16_t* ApplyRun::ApplyLine(int32_t line) {
  const auto update = updates_.find(line);
  if (update == updates_.end()) {
    trace_ += kSkipNoUpdate;
    return nullptr;
  }
  LineUnit unit;
  const LineUnit* collectedUnit = nullptr;
  if (!TakeUnit(line, unit, collectedUnit)) return nullptr;
  InferEndPos(line, unit);

  const bool fromLive = live_.count(line) != 0;
  if (!collectedUnit->text.empty()) {
    if (fromLive && NormalizeForCompare(unit.text) != NormalizeForCompare(collectedUnit->text)) {
      trace_ += kTextSourceCollect;
      AppendF(trace_, kSelectionText, Excerpt(collectedUnit->text, kTraceSelectionLimit).c_str());
    }
    unit.text = collectedUnit->text;
  }
  const std::u16string replacement = PrepareReplacement(update->second, unit.text);
  AppendF(trace_, kIncoming, Excerpt(update->second, kTraceTextLimit).c_str());
  AppendF(trace_, kNormalized, Excerpt(replacement, kTraceTextLimit).c_str());
  if (replacement.empty() || replacement == unit.text) {
    trace_ += kSkipIdentical;
    return nullptr;
  }
  return LocateSelectInsert(line, unit, replacement);
}

const char16_t* ApplyRun::LocateSelectInsert(int32_t line, LineUnit& unit, const std::u16string& replacement) {
  Reg(u"CurrentLineStage", kStageLocate);
  if (!Locate(line, unit)) return kResultLocateFailed;
  const HwpPos cur = hwp_.CurrentPos();
  const bool match = MatchListPara(cur, unit);
  AppendF(trace_, kLocateVerify, L(cur.list), L(cur.para), L(cur.pos), L(unit.list), L(unit.para), match ? 1 : 0);
  if (!match) {
    trace_ += kLocateVerifyFailed;
    return kResultLocateVerifyFailed;
  }
  AppendF(trace_, kState, L(hwp_.GetEditMode()), L(hwp_.GetSelectionMode()), L(hwp_.GetCurFieldState()));
  ResetGlobalSets(hwp_);
  DispatchPtr hAction = hwp_.HAction();
  DispatchPtr hParameterSet = hwp_.HParameterSet();
  if (!hAction || !hParameterSet) {
    trace_ += kSkipNoSets;
    return nullptr;
  }

  Reg(u"CurrentLineStage", kStageSelect);
  if (!SelectStrategy(hwp_, unit, trace_)) {
    trace_ += kSkipSelect;
    hwp_.Run(kRunCancel);
    return kResultSelectFailed;
  }
  const int32_t mode = hwp_.GetSelectionMode();
  AppendF(trace_, kSelectionAfterSelect, L(mode));
  if (mode == 0) {
    trace_ += kSkipNoSelection;
    hwp_.Run(kRunCancel);
    hwp_.Run(kRunMoveRootList);
    return kResultSelectionLost;
  }
  const bool inserted = Insert(hAction.get(), hParameterSet.get(), replacement, mode);
  std::array<Variant, 1> cancel{Variant::Str(kRunCancel)};
  CallMember(hAction.get(), u"Run", InvokeKind::Method, cancel, nullptr);
  hwp_.Run(kRunCancel);
  hwp_.Run(kRunMoveRootList);
  if (!inserted) {
    trace_ += kNotApplied;
    return kResultNotApplied;
  }
  ++progress_.applied;
  trace_ += kApplied;
  return kResultApplied;
}

bool ApplyRun::Insert(DispatchObject* hAction, DispatchObject* hParameterSet, const std::u16string& replacement,
                      int32_t mode) {
  std::u16string before;
  GetSelectedText(hwp_, &before);
  const std::u16string beforeNorm = NormalizeForCompare(before);
  const std::u16string replacementNorm = NormalizeForCompare(replacement);
  AppendF(trace_, kSelectedBefore, Excerpt(before, kTraceSelectionLimit).c_str());
  AppendF(trace_, kSelectedBeforeNorm, Excerpt(beforeNorm, kTraceSelectionLimit).c_str());
  AppendF(trace_, kReplacementTarget, Excerpt(replacement, kTraceSelectionLimit).c_str());
  AppendF(trace_, kReplacementTargetNorm, Excerpt(replacementNorm, kTraceSelectionLimit).c_str());
  Reg(u"CurrentLineSelectedBefore", Excerpt(before, kRegistryTextLimit));
  Reg(u"CurrentLineSelectedBeforeNorm", Excerpt(beforeNorm, kRegistryTextLimit));
  Reg(u"CurrentLineReplacement", Excerpt(replacement, kRegistryTextLimit));
  Reg(u"CurrentLineReplacementNorm", Excerpt(replacementNorm, kRegistryTextLimit));
  WriteApplyChunked(kApplyLastRun, u"CurrentLineSelectedBeforeFull", before);
  WriteApplyChunked(kApplyLastRun, u"CurrentLineReplacementFull", replacement);

  Reg(u"CurrentLineStage", kStageInsert);
  const bool inserted =
      InsertOverSelection(hwp_, hAction, hParameterSet, replacement, mode, before, kApplyInsertMessages, trace_);

  const int32_t modeAfter = hwp_.GetSelectionMode();
  const HwpPos caret = hwp_.CurrentPos();
  std::u16string after;
  GetSelectedText(hwp_, &after);
  const std::u16string afterNorm = NormalizeForCompare(after);
  AppendF(trace_, kPostInsert, L(modeAfter), L(caret.list), L(caret.para), L(caret.pos));
  AppendF(trace_, kSelectedAfter, Excerpt(after, kTraceSelectionLimit).c_str());
  AppendF(trace_, kSelectedAfterNorm, Excerpt(afterNorm, kTraceSelectionLimit).c_str());
  Reg(u"CurrentLineCaretAfter", Format16(kCaretAfterValue, L(caret.list), L(caret.para), L(caret.pos), L(modeAfter)));
  Reg(u"CurrentLineSelectedAfter", Excerpt(after, kRegistryTextLimit));
  Reg(u"CurrentLineSelectedAfterNorm", Excerpt(afterNorm, kRegistryTextLimit));
  WriteApplyChunked(kApplyLastRun, u"CurrentLineSelectedAfterFull", after);
  return inserted;
}

}  // namespace

int32_t HwpTextApplier::Apply(CHwpObject& hwp, const LineTextMap& updates, const std::vector<LineUnit>& collected) {
  return ApplyRun(hwp, updates, collected).Run();
}
