#include "hwp/hwp_actions.h"

#include <array>

#include "hwp/text_applier.h"
#include "hwp/text_normalize.h"

namespace {

constexpr char16_t kInsertText[] = u"InsertText";
constexpr char16_t kGetPosBySetNull[] = u"    GetPosBySet returned null\r\n";
constexpr char16_t kGetPosBySetCloneFailed[] = u"    GetPosBySet.Clone() failed\r\n";

bool CallSuccess(DispatchObject* object, std::u16string_view name, std::span<Variant> args) {
  Variant result;
  const HResult hr = CallMember(object, name, InvokeKind::Method, args, &result);
  return IsSuccessResult(hr, result);
}

DispatchPtr GetObjectByName(DispatchObject* object, std::u16string_view name) {
  Variant result;
  const HResult hr = CallMember(object, name, InvokeKind::PropertyGet, {}, &result);
  return ObjectFromResult(hr, result);
}

Variant Text(std::u16string_view s) { return Variant::Str(std::u16string(s)); }

}  // namespace

DispatchPtr ActionCreateSet(DispatchObject* action) {
  Variant result;
  const HResult hr = CallMember(action, u"CreateSet", InvokeKind::Method, {}, &result);
  return ObjectFromResult(hr, result);
}

bool ActionGetDefault(DispatchObject* action, DispatchObject* set) {
  std::array<Variant, 1> args{Variant::Object(DispatchPtr(set))};
  return CallSuccess(action, u"GetDefault", args);
}

bool ActionExecute(DispatchObject* action, DispatchObject* set) {
  std::array<Variant, 1> args{Variant::Object(DispatchPtr(set))};
  return CallSuccess(action, u"Execute", args);
}

bool SetItemValue(DispatchObject* set, std::u16string_view item, const Variant& value) {
  std::array<Variant, 2> args{Text(item), value};
  return CallSuccess(set, u"SetItem", args);
}

bool GlobalGetDefault(DispatchObject* hAction, std::u16string_view action, DispatchObject* set) {
  std::array<Variant, 2> args{Text(action), Variant::Object(DispatchPtr(set))};
  return CallSuccess(hAction, u"GetDefault", args);
}

bool GlobalExecute(DispatchObject* hAction, std::u16string_view action, DispatchObject* set) {
  std::array<Variant, 2> args{Text(action), Variant::Object(DispatchPtr(set))};
  return CallSuccess(hAction, u"Execute", args);
}

DispatchPtr GetInsertTextSet(DispatchObject* hParameterSet) { return GetObjectByName(hParameterSet, u"HInsertText"); }

DispatchPtr GetHSet(DispatchObject* actionSet) { return GetObjectByName(actionSet, u"HSet"); }

bool ResetGlobalSets(CHwpObject& hwp) { return hwp.InitHParameterSet(); }

bool InsertTextGlobal(DispatchObject* hAction, DispatchObject* hParameterSet, std::u16string_view text) {
  DispatchPtr insert = GetInsertTextSet(hParameterSet);
  if (!insert) return false;
  DispatchPtr hset = GetHSet(insert.get());
  if (!hset) return false;
  GlobalGetDefault(hAction, kInsertText, hset.get());
  std::array<Variant, 1> value{Text(text)};
  CallMember(insert.get(), u"Text", InvokeKind::PropertyPut, value, nullptr);
  return GlobalExecute(hAction, kInsertText, hset.get());
}

bool InsertTextByAction(CHwpObject& hwp, std::u16string_view text) {
  DispatchPtr action = hwp.CreateAction(kInsertText);
  if (!action) return false;
  DispatchPtr set = ActionCreateSet(action.get());
  if (!set) return false;
  ActionGetDefault(action.get(), set.get());
  SetItemValue(set.get(), u"Text", Text(text));
  return ActionExecute(action.get(), set.get());
}

bool ReplaceSelectionText(CHwpObject& hwp, std::u16string_view text) {
  if (text.empty()) return false;
  const int32_t modeBefore = hwp.GetSelectionMode();
  std::u16string selected;
  GetSelectedText(hwp, &selected);
  ResetGlobalSets(hwp);
  DispatchPtr hAction = hwp.HAction();
  DispatchPtr hParameterSet = hwp.HParameterSet();
  if (!hAction || !hParameterSet) return false;
  static constexpr InsertMessages kQuiet{u"", u"", u"", u""};
  std::u16string ignored;
  return InsertOverSelection(hwp, hAction.get(), hParameterSet.get(), text, modeBefore, selected, kQuiet,
                             ignored);
}

void MoveToDocumentStart(CHwpObject& hwp) {
  hwp.Run(kRunCancel);
  if (!hwp.MovePos(kMoveRootList, Variant::Missing(), Variant::Missing())) hwp.Run(kRunMoveRootList);
  if (!hwp.MovePos(kMoveDocBegin, Variant::Missing(), Variant::Missing())) hwp.Run(kRunMoveDocBegin);
}

bool MoveToScanPos(CHwpObject& hwp) {
  const Variant missing = Variant::Missing();
  const Variant zero = Variant::I4(0);
  const std::array<std::pair<const Variant*, const Variant*>, 4> forms{
      {{&missing, &missing}, {&missing, &zero}, {&zero, &missing}, {&zero, &zero}}};
  for (const auto& [para, pos] : forms)
    if (hwp.MovePos(kMoveScanPos, *para, *pos)) return true;
  return false;
}

DispatchPtr CapturePosSet(CHwpObject& hwp, std::u16string& log) {
  DispatchPtr set = hwp.GetPosBySet();
  if (!set) {
    log += kGetPosBySetNull;
    return nullptr;
  }
  DispatchPtr clone = ClonePosSet(set.get());
  if (!clone) log += kGetPosBySetCloneFailed;
  return clone;
}

bool GetSelectedText(CHwpObject& hwp, std::u16string* text) {
  const Variant result = hwp.GetTextFile(u"UNICODE", u"saveblock");
  const Variant& v = result.Deref();
  if (v.type == VarType::Bstr) *text = v.text;
  else text->clear();
  return !text->empty();
}
