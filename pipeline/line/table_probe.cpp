#include "pipeline/line/table_probe.h"

#include <array>
#include <optional>

#include "common/text.h"
#include "hwp/hwp_actions.h"
#include "hwp/text_normalize.h"
#include "pipeline/line/guarded.h"
#include "ui/ui.h"

namespace {

constexpr char16_t kActionName[] = u"TableTableToString";
constexpr char16_t kDelimiterType[] = u"DelimiterType";
constexpr char16_t kUserDefine[] = u"UserDefine";
constexpr int32_t kUserDefinedDelimiter = 3;
constexpr char16_t kRunCopy[] = u"Copy";
constexpr char16_t kRunUndo[] = u"Undo";
constexpr int kMaxUndoTries = 8;
constexpr uint32_t kUndoSettleMs = 60;
constexpr uint32_t kFinalSettleMs = 120;
constexpr std::array<std::u16string_view, 4> kCellNavigation{u"TableRightCell", u"TableLeftCell", u"TableUpperCell",
                                                             u"TableLowerCell"};

constexpr char16_t kNoAction[] = u"TableTableToString: CreateAction returned null.\r\n";
constexpr char16_t kNoSet[] = u"TableTableToString: CreateSet returned null.\r\n";
constexpr char16_t kNoDefault[] = u"TableTableToString: GetDefault failed.\r\n";
constexpr char16_t kNoDelimiterType[] = u"TableTableToString: SetItem(DelimiterType) failed.\r\n";
constexpr char16_t kNoUserDefine[] = u"TableTableToString: SetItem(UserDefine) failed.\r\n";
constexpr char16_t kExecuteFalse[] = u"TableTableToString: Execute returned false.\r\n";
constexpr char16_t kGetTextFileFailed[] = u"TableTableToString: GetTextFile failed.\r\n";
constexpr char16_t kNoDelimiterLines[] = u"TableTableToString: GetTextFile contained no delimiter lines.\r\n";
constexpr char16_t kClipboardUnchanged[] =
    u"TableTableToString: Copy fallback ignored unchanged clipboard content.\r\n";
constexpr char16_t kRestoreFailed[] =
    u"TableTableToString: restore check failed after Undo try %d (hasProbe=%d delimiterGone=%d navRestored=%d "
    u"sameAsBefore=%d).\r\n";
constexpr char16_t kNotRestored[] =
    u"TableTableToString: warning - document state may not be fully restored after probing.\r\n";
constexpr GuardTexts kGetTextFileGuard{u"TableTableToString: GetTextFile failed: %s\r\n", kGetTextFileFailed,
                                       kGetTextFileFailed};
constexpr GuardTexts kProbeGuard{u"TableTableToString CException: %s\r\n", u"TableTableToString CException.\r\n",
                                 u"TableTableToString unknown exception.\r\n"};

struct ProbeState {
  std::u16string selectedBefore;  // normalised
  std::optional<std::u16string> clipboardBefore;
  bool navigationBefore = false;
  bool hasPos = false;
  HwpPos caret;
};

std::u16string SelectedNormalized(CHwpObject& hwp) {
  std::u16string text;
  GetSelectedText(hwp, &text);
  return NormalizeForCompare(text);
}

bool Convert(CHwpObject& hwp, std::u16string& trace) {
  const DispatchPtr action = hwp.CreateAction(kActionName);
  if (!action) return trace += kNoAction, false;
  const DispatchPtr set = ActionCreateSet(action.get());
  if (!set) return trace += kNoSet, false;
  if (!ActionGetDefault(action.get(), set.get())) return trace += kNoDefault, false;
  if (!SetItemValue(set.get(), kDelimiterType, Variant::I4(kUserDefinedDelimiter)))
    return trace += kNoDelimiterType, false;
  if (!SetItemValue(set.get(), kUserDefine, Variant::Str(kCellDelimiter))) return trace += kNoUserDefine, false;
  if (!ActionExecute(action.get(), set.get())) return trace += kExecuteFalse, false;
  return true;
}

std::u16string ReadConverted(CHwpObject& hwp, const ProbeState& state, std::u16string& trace) {
  std::u16string text;
  const std::u16string failure = RunGuarded(
      [&] {
        const Variant result = hwp.GetTextFile(u"UNICODE", u"saveblock");
        if (result.Deref().type == VarType::Bstr) text = result.Deref().text;
      },
      kGetTextFileGuard);
  if (!failure.empty()) trace += failure;
  else if (text.empty()) trace += kGetTextFileFailed;
  else if (text.find(kCellDelimiter) == std::u16string::npos) trace += kNoDelimiterLines;
  if (!text.empty()) return text;
  hwp.Run(kRunCopy);
  std::optional<std::u16string> clip = Ui().ClipboardText();
  if (clip && clip == state.clipboardBefore) {
    trace += kClipboardUnchanged;
    return {};
  }
  return clip.value_or(std::u16string());
}

void Restore(CHwpObject& hwp, const ProbeState& state, bool hasProbe, std::u16string& trace) {
  bool restored = false;
  for (int attempt = 1; attempt <= kMaxUndoTries && !restored; ++attempt) {
    hwp.Run(kRunUndo);
    PumpMessagesFor(kUndoSettleMs);
    if (state.hasPos) hwp.SetPos(state.caret);
    const std::u16string now = SelectedNormalized(hwp);
    const bool same = now == state.selectedBefore;
    const bool delimiterGone = now.find(kCellDelimiter) == std::u16string::npos;
    const bool navigation = TableNavigationAvailable(hwp);
    restored = same || (delimiterGone && navigation);
    if (!restored)
      trace += Format16(kRestoreFailed, attempt, hasProbe ? 1 : 0, delimiterGone ? 1 : 0, navigation ? 1 : 0,
                        same ? 1 : 0);
  }
  PumpMessagesFor(kFinalSettleMs);
  if (!restored) trace += kNotRestored;
}

bool Probe(CHwpObject& hwp, std::u16string& delimitedText, std::u16string& trace) {
  ProbeState state;
  state.selectedBefore = SelectedNormalized(hwp);
  state.clipboardBefore = Ui().ClipboardText();
  state.navigationBefore = TableNavigationAvailable(hwp);
  state.hasPos = hwp.GetPos(&state.caret);
  if (!Convert(hwp, trace)) return false;
  std::u16string text = ReadConverted(hwp, state, trace);
  const bool captured = text.find(kCellDelimiter) != std::u16string::npos;
  Restore(hwp, state, captured, trace);
  if (!captured) return false;
  delimitedText = std::move(text);
  return true;
}

}  // namespace

bool IsActionAvailable(CHwpObject& hwp, std::u16string_view action) {
  std::array<Variant, 1> args{Variant::Str(std::u16string(action))};
  Variant result;
  const HResult hr = hwp.InvokeId(kDispIdIsActionAvailable, InvokeKind::Method, args, &result);
  if (!Succeeded(hr)) return false;
  const Variant& v = result.Deref();
  return (v.type == VarType::Bool && v.number == kVariantTrue) || (v.IsInteger() && v.number != 0);
}

bool TableNavigationAvailable(CHwpObject& hwp) {
  for (std::u16string_view name : kCellNavigation)
    if (IsActionAvailable(hwp, name)) return true;
  return false;
}

bool ProbeTableToString(CHwpObject& hwp, std::u16string& delimitedText, std::u16string& trace) {
  bool ok = false;
  const std::u16string failure = RunGuarded([&] { ok = Probe(hwp, delimitedText, trace); }, kProbeGuard);
  trace += failure;
  return ok && failure.empty();
}
