#include "hwp/hyperlink_apply.h"

#include <array>

#include "common/text.h"
#include "diag/run_trace_sink.h"
#include "hwp/hwp_actions.h"
#include "hwp/hyperlink_forms.h"
#include "hwp/log_format.h"
#include "hwp/offset_select.h"
#include "hwp/text_normalize.h"

namespace {

constexpr char16_t kHyperlink[] = u"Hyperlink";
constexpr char16_t kInsertHyperlink[] = u"InsertHyperlink";

constexpr char16_t kCommandEmpty[] = u"command_empty";
constexpr char16_t kGlobalNull[] = u"global_haction_or_hparameterset_null";
constexpr char16_t kLinkPropertyMissing[] = u"HHyperLink_property_missing";
constexpr char16_t kLinkHSetMissing[] = u"HHyperLink.HSet_missing";
constexpr char16_t kParam[] = u"param default=%d textOk=%d cmdOk=%d noLinkOk=%d noLink=%ld text=%s cmd=%s";
constexpr char16_t kParamExisting[] = u"param_preflight:existing_link";
constexpr char16_t kParamAfter[] = u"paramAfter textOk=%d cmdOk=%d noLinkOk=%d noLink=%ld text=%s cmd=%s";
constexpr char16_t kGlobal[] =
    u"global default=%d setText=%d setCmd=%d setNoLink=%d setShape=%d setDirect=%d execHyperlink=%d verify=%d "
    u"selMode=%ld selMatchesVisible=%d actionText=%s selBefore=%s selAfter=%s cmd=%s verifyDebug=%s";
constexpr char16_t kJumpMissing[] = u"insert_global:HHyperlinkJump_property_missing";
constexpr char16_t kJumpHSetMissing[] = u"insert_global:HHyperlinkJump.HSet_missing";
constexpr char16_t kInsertGlobal[] =
    u" | insertGlobal default=%d setSource=%d setTarget=%d execInsertHyperlink=%d verify=%d source=%s target=%s "
    u"verifyDebug=%s";
constexpr char16_t kCreateActionNull[] = u" | createAction(InsertHyperlink)=null";
constexpr char16_t kCreateSetNull[] = u" | createAction(InsertHyperlink).CreateSet=null";
constexpr char16_t kCreateActionInsert[] =
    u" | createActionInsert setSource=%d setTarget=%d execInsertHyperlink=%d verify=%d source=%s selBefore=%s "
    u"selAfter=%s verifyDebug=%s";
constexpr char16_t kSelectionMoved[] = u" | selection_changed_refusing_insert";

constexpr char16_t kNotLink[] = u"not_link_or_empty";
constexpr char16_t kOutOfBounds[] = u"semantic_range_out_of_bounds";
constexpr char16_t kFindFirstOk[] = u"SelectHyperlink: find-first selection ok";
constexpr char16_t kSelectOffsetsFailed[] = u"select_offsets_failed [%d,%d) visibleLen=%d unit=(%ld,%ld,%ld..%ld)";
constexpr char16_t kPostcheckVerified[] = u"postcheck_whole_unit_verified";
constexpr char16_t kSummary[] = u"selectedVisible=%s url=%s verify=%d selectTrace={%s} inner={%s}";

std::u16string Text(std::u16string_view text) { return CutExcerpt(text, kLinkTextExcerpt); }
std::u16string Url(std::u16string_view text) { return CutExcerpt(text, kLinkCommandExcerpt); }

void EndEdit(CHwpObject& hwp) {
  hwp.Run(kRunCancel);
  hwp.Run(kRunMoveRootList);
}

bool PutItem(DispatchObject* object, std::u16string_view name, const Variant& value) {
  std::array<Variant, 1> args{value};
  return Succeeded(CallMember(object, name, InvokeKind::PropertyPut, args, nullptr));
}

DispatchPtr GetSetProperty(DispatchObject* sets, std::u16string_view name) {
  Variant result;
  return ObjectFromResult(CallMember(sets, name, InvokeKind::PropertyGet, {}, &result), result);
}

std::u16string SelectedText(CHwpObject& hwp) {
  std::u16string text;
  GetSelectedText(hwp, &text);
  return text;
}

// One link attempt of ApplyHyperlink, with what it needs to verify and to refuse
// a second path once the span is no longer selected.
class LinkAttempt {
 public:
  LinkAttempt(CHwpObject& hwp, std::u16string_view visible, std::u16string_view target, std::u16string command)
      : hwp_(hwp), visible_(visible), target_(target), command_(std::move(command)) {
    selBefore_ = SelectedText(hwp_);
    source_ = NormalizeVisibleForCompare(selBefore_).empty() ? std::u16string(visible_) : selBefore_;
  }

  // True when the link is there; `debug` receives the verification's own diagnostic.
  bool Verify(std::u16string& debug) { return PreflightExistingLink(hwp_, visible_, target_, debug); }

  // The span is still what is selected: another path may run without inserting text at the caret.
  bool StillSelected() {
    return hwp_.GetSelectionMode() != 0 && NormalizeVisibleForCompare(SelectedText(hwp_)) ==
                                               NormalizeVisibleForCompare(selBefore_);
  }

  bool ByGlobalHyperlink(std::u16string& diag, bool& alreadyLinked) {
    ResetGlobalSets(hwp_);
    hAction_ = hwp_.HAction();
    hParameterSet_ = hwp_.HParameterSet();
    if (!hAction_ || !hParameterSet_) return diag = kGlobalNull, false;
    DispatchPtr link = GetSetProperty(hParameterSet_.get(), u"HHyperLink");
    if (!link) return diag = kLinkPropertyMissing, false;
    DispatchPtr hset = GetHSet(link.get());
    if (!hset) return diag = kLinkHSetMissing, false;
    const bool def = GlobalGetDefault(hAction_.get(), kHyperlink, hset.get());
    const LinkItems before = ReadLinkItems(link.get());
    diag = Format16(kParam, def ? 1 : 0, before.textOk ? 1 : 0, before.commandOk ? 1 : 0, before.noLinkOk ? 1 : 0,
                    before.noLink, Text(before.text).c_str(), Url(before.command).c_str());
    const bool hasLink = (before.noLinkOk && before.noLink == 0) || !before.command.empty();
    if (hasLink && LooseTargetMatch(before.command, target_) && LooseTextMatch(before.text, visible_)) {
      diag += u" | ";
      diag += kParamExisting;
      alreadyLinked = true;
      return true;
    }
    const bool setText = PutItem(link.get(), u"Text", Variant::Str(source_));
    const bool setCmd = PutItem(link.get(), u"Command", Variant::Str(command_));
    bool setNoLink = PutItem(link.get(), u"NoLink", Variant::I4(0));
    if (!setNoLink) setNoLink = PutItem(link.get(), u"NoLInk", Variant::I4(0));
    const bool setShape = PutItem(link.get(), u"ShapeObject", Variant::I4(0));
    const bool setDirect = PutItem(link.get(), u"DirectInsert", Variant::I4(0));
    const long selMode = hwp_.GetSelectionMode();
    const bool exec = GlobalExecute(hAction_.get(), kHyperlink, hset.get());
    const LinkItems after = ReadLinkItems(link.get());
    diag += u" | " + Format16(kParamAfter, after.textOk ? 1 : 0, after.commandOk ? 1 : 0, after.noLinkOk ? 1 : 0,
                              after.noLink, Text(after.text).c_str(), Url(after.command).c_str());
    const std::u16string selAfter = SelectedText(hwp_);
    std::u16string verifyDebug;
    const bool verified = Verify(verifyDebug);
    const bool selMatches = NormalizeVisibleForCompare(selAfter) == NormalizeVisibleForCompare(visible_);
    diag += u" | " + Format16(kGlobal, def ? 1 : 0, setText, setCmd, setNoLink, setShape, setDirect, exec ? 1 : 0,
                              verified ? 1 : 0, selMode, selMatches ? 1 : 0, Text(source_).c_str(),
                              Text(selBefore_).c_str(), Text(selAfter).c_str(), Url(command_).c_str(),
                              verifyDebug.c_str());
    return verified;
  }

  bool ByGlobalInsert(std::u16string& diag) {
    if (!hParameterSet_ || !hAction_) {
      ResetGlobalSets(hwp_);
      hAction_ = hwp_.HAction();
      hParameterSet_ = hwp_.HParameterSet();
      if (!hAction_ || !hParameterSet_) return false;
    }
    DispatchPtr jump = GetSetProperty(hParameterSet_.get(), u"HHyperlinkJump");
    if (!jump) jump = GetSetProperty(hParameterSet_.get(), u"HHyperLinkJump");
    if (!jump) return diag += u" | ", diag += kJumpMissing, false;
    DispatchPtr hset = GetHSet(jump.get());
    if (!hset) return diag += u" | ", diag += kJumpHSetMissing, false;
    const bool def = GlobalGetDefault(hAction_.get(), kInsertHyperlink, hset.get());
    const bool setSource = PutItem(jump.get(), u"Source", Variant::Str(source_));
    const bool setTarget = PutItem(jump.get(), u"Target", Variant::Str(command_));
    const bool exec = GlobalExecute(hAction_.get(), kInsertHyperlink, hset.get());
    std::u16string verifyDebug;
    const bool verified = Verify(verifyDebug);
    diag += Format16(kInsertGlobal, def ? 1 : 0, setSource, setTarget, exec ? 1 : 0, verified ? 1 : 0,
                     Text(source_).c_str(), Url(command_).c_str(), verifyDebug.c_str());
    return verified;
  }

  bool ByFreshAction(std::u16string& diag) {
    DispatchPtr action = hwp_.CreateAction(kInsertHyperlink);
    if (!action) return diag += kCreateActionNull, false;
    DispatchPtr set = ActionCreateSet(action.get());
    if (!set) return diag += kCreateSetNull, false;
    ActionGetDefault(action.get(), set.get());
    const bool setSource = SetItemValue(set.get(), u"Source", Variant::Str(source_));
    const bool setTarget = SetItemValue(set.get(), u"Target", Variant::Str(command_));
    const bool exec = ActionExecute(action.get(), set.get());
    const std::u16string selAfter = SelectedText(hwp_);
    std::u16string verifyDebug;
    const bool verified = Verify(verifyDebug);
    diag += Format16(kCreateActionInsert, setSource, setTarget, exec ? 1 : 0, verified ? 1 : 0,
                     Text(source_).c_str(), Text(selBefore_).c_str(), Text(selAfter).c_str(), verifyDebug.c_str());
    return verified;
  }

 private:
  CHwpObject& hwp_;
  std::u16string_view visible_, target_;
  std::u16string command_, selBefore_, source_;
  DispatchPtr hAction_, hParameterSet_;
};

void TraceExactSelection(CHwpObject& hwp, int32_t line, std::u16string_view visible) {
  RunTraceSink& trace = CurrentRunTrace();
  trace.UnitString(line, u"Pass3HyperlinkExactSelUnicode", SelectedText(hwp), false);
  const SelectionCapture c = CaptureSelection(hwp, visible);
  trace.UnitNumber(line, u"Pass3HyperlinkExactSelHwpmlOk", c.exportOk ? 1 : 0);
  trace.UnitString(line, u"Pass3HyperlinkExactSelHwpml", c.raw, true);
  trace.UnitNumber(line, u"Pass3HyperlinkExactSelParseOk", c.parseOk ? 1 : 0);
  trace.UnitNumber(line, u"Pass3HyperlinkExactSelRunRefCount", static_cast<uint32_t>(c.parse.runRefs.size()));
  trace.UnitNumber(line, u"Pass3HyperlinkExactSelLinkRunCount", static_cast<uint32_t>(c.parse.hyperlinkRuns.size()));
  trace.UnitString(line, u"Pass3HyperlinkExactSelParseWarn", c.warning, false);
  trace.UnitString(line, u"Pass3HyperlinkExactSelVisible", c.parse.visibleText, true);
  trace.UnitString(line, u"Pass3HyperlinkExactSelLinkPreview", LinkRunPreview(c.parse), true);
}

bool SelectSpan(CHwpObject& hwp, const LineUnit& unit, LinkRange range, std::u16string_view visible, bool findFirst,
                std::u16string& trace) {
  if (findFirst) {
    CaretToUnitOffset(hwp, unit, range.start);
    if (FindExactInUnit(hwp, visible, unit, &trace)) {
      trace += kFindFirstOk;
      return true;
    }
  }
  if (SelectOffsets(hwp, unit, range.start, range.end, visible, &trace)) return true;
  trace += Format16(kSelectOffsetsFailed, range.start, range.end, static_cast<int>(visible.size()), L(unit.list),
                    L(unit.para), L(unit.pos), L(unit.endPos));
  return false;
}

}  // namespace

bool ApplyHyperlink(CHwpObject& hwp, std::u16string_view visible, std::u16string_view target,
                    std::u16string& diagnostic, bool& alreadyLinked) {
  alreadyLinked = false;
  const std::u16string command = HostLinkCommand(target);
  if (command.empty()) {
    diagnostic = kCommandEmpty;
    EndEdit(hwp);
    return false;
  }
  std::u16string preflight;
  if (PreflightExistingLink(hwp, visible, target, preflight)) {
    alreadyLinked = true;
    diagnostic = preflight;
    EndEdit(hwp);
    return true;
  }
  LinkAttempt attempt(hwp, visible, target, command);
  bool ok = attempt.ByGlobalHyperlink(diagnostic, alreadyLinked);
  for (bool (LinkAttempt::*path)(std::u16string&) : {&LinkAttempt::ByGlobalInsert, &LinkAttempt::ByFreshAction}) {
    if (ok) break;
    // InsertHyperlink inserts its source at the caret when nothing is selected.
    if (!attempt.StillSelected()) {
      diagnostic += kSelectionMoved;
      break;
    }
    ok = (attempt.*path)(diagnostic);
  }
  EndEdit(hwp);
  return ok;
}

bool SelectHyperlink(CHwpObject& hwp, const LineUnit& unit, int32_t line, LinkRange range,
                     std::u16string_view visible, std::u16string_view target, bool findFirst,
                     std::u16string& diagnostic) {
  if (target.empty() || visible.empty()) return diagnostic = kNotLink, false;
  if (range.start < 0 || range.end <= range.start || range.end > static_cast<int32_t>(unit.text.size()))
    return diagnostic = kOutOfBounds, false;
  std::u16string whole;
  if (PreflightWholeUnit(hwp, unit, line, range, visible, target, whole)) return diagnostic = whole, true;
  std::u16string expanded;
  if (PreflightExpandedRange(hwp, unit, range, visible, target, expanded))
    return diagnostic = whole + u" | " + expanded, true;
  std::u16string selectTrace;
  if (!SelectSpan(hwp, unit, range, visible, findFirst, selectTrace)) {
    EndEdit(hwp);
    diagnostic = Format16(kSummary, u"", Url(target).c_str(), 0, selectTrace.c_str(), whole.c_str());
    return false;
  }
  const std::u16string selected = SelectedText(hwp);
  TraceExactSelection(hwp, line, visible);
  std::u16string inner;
  bool alreadyLinked = false;
  bool ok = ApplyHyperlink(hwp, visible, target, inner, alreadyLinked);
  std::u16string post;
  if (PreflightWholeUnit(hwp, unit, line, range, visible, target, post)) {
    ok = true;
    inner += u" | ";
    inner += kPostcheckVerified;
  }
  diagnostic = Format16(kSummary, Text(selected).c_str(), Url(target).c_str(), ok ? 1 : 0, selectTrace.c_str(),
                        inner.c_str());
  return ok;
}
