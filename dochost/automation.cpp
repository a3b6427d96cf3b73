#include "dochost/automation.h"

#include <chrono>
#include <thread>

#include "common/text.h"
#include "dochost/actions.h"
#include "dochost/dispatch_args.h"
#include "dochost/host_objects.h"
#include "dochost/hwpml.h"
#include "dochost/parameter_set.h"

namespace dochost {
namespace {

constexpr char16_t kFormatUnicode[] = u"UNICODE";
constexpr char16_t kFormatHwpml[] = u"HWPML2X";
constexpr char16_t kOptionSaveBlock[] = u"saveblock";
constexpr char16_t kPositionSetId[] = u"ListParaPos";
constexpr char16_t kItemList[] = u"List";
constexpr char16_t kItemPara[] = u"Para";
constexpr char16_t kItemPos[] = u"Pos";

class HwpAutomation : public RefCountedDispatch {
 public:
  explicit HwpAutomation(std::shared_ptr<HostCore> core)
      : core_(std::move(core)), sets_(NewGlobalParameterSets(core_)) {}

  HResult GetIdOfName(std::u16string_view name, DispId* id) override;
  HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override;

 private:
  using Handler = HResult (HwpAutomation::*)(InvokeKind, std::span<Variant>, Variant*);
  struct Member {
    const char16_t* name;
    DispId id;
    Handler handler;
  };
  static const Member kMembers[];

  HResult EditMode(InvokeKind kind, std::span<Variant> args, Variant* r) {
    if (kind == InvokeKind::PropertyPut) {
      int32_t v = 0;
      if (ReadInt(args, 0, &v) != ArgState::Ok) return kDispETypeMismatch;
      core_->editMode = v;
      return kSOk;
    }
    *r = Variant::I4(core_->editMode);
    return kSOk;
  }
  HResult SelectionMode(InvokeKind, std::span<Variant>, Variant* r) {
    *r = Variant::I4(core_->SelectionMode());
    return kSOk;
  }
  HResult CurFieldState(InvokeKind, std::span<Variant>, Variant* r) {
    int32_t state = core_->InTableCell() ? 1 : 0;
    if (!core_->LinkAtSelection().empty()) state |= 0x10;
    *r = Variant::I4(state);
    return kSOk;
  }
  HResult SelectText(InvokeKind, std::span<Variant> args, Variant* r) {
    int32_t v[4];
    for (size_t i = 0; i < 4; ++i) {
      if (ReadInt(args, i, &v[i]) != ArgState::Ok) return kDispETypeMismatch;
    }
    int32_t list = core_->caret.list;
    *r = Variant::Bool(core_->Select({list, v[0], v[1]}, {list, v[2], v[3]}));
    return kSOk;
  }
  HResult MovePos(InvokeKind, std::span<Variant> args, Variant* r) {
    int32_t id = 0, para = 0, pos = 0;
    if (ReadInt(args, 0, &id) != ArgState::Ok) return kDispETypeMismatch;
    ArgState paraState = ReadInt(args, 1, &para), posState = ReadInt(args, 2, &pos);
    if (paraState == ArgState::Bad || posState == ArgState::Bad) return kDispETypeMismatch;
    bool ok = false;
    switch (id) {
      case kMoveMain: case kMoveRootList: ok = core_->MoveRootList(); break;
      case kMoveTopOfFile: core_->MoveDocBegin(); ok = true; break;
      case kMoveScanPos: ok = core_->MoveToScanPos(); break;
      case kMoveCurList:
        ok = paraState == ArgState::Ok && posState == ArgState::Ok && core_->MoveCurList(para, pos);
        break;
      default: ok = false;
    }
    *r = Variant::Bool(ok);
    return kSOk;
  }
  HResult InitScan(InvokeKind, std::span<Variant> args, Variant* r) {
    int32_t v[6] = {7, kScanRangeDocument, 0, 0, 0, 0};
    ArgState s[6];
    for (size_t i = 0; i < 6; ++i) {
      s[i] = ReadInt(args, i, &v[i]);
      if (s[i] == ArgState::Bad) return kDispETypeMismatch;
    }
    std::optional<Position> start, end;
    if (s[2] == ArgState::Ok && s[3] == ArgState::Ok) start = Position{0, v[2], v[3]};
    if (s[4] == ArgState::Ok && s[5] == ArgState::Ok) end = Position{0, v[4], v[5]};
    *r = Variant::Bool(core_->InitScan(v[0], v[1], start, end));
    return kSOk;
  }
  HResult EndScan(InvokeKind, std::span<Variant>, Variant*) {
    core_->EndScan();
    return kSOk;
  }
  HResult GetText(InvokeKind, std::span<Variant> args, Variant* r) {
    if (args.empty() || args[0].type != VarType::ByRef) return kDispETypeMismatch;
    std::u16string text;
    int32_t code = core_->GetText(&text);
    WriteOut(args[0], Variant::Str(std::move(text)));
    *r = Variant::I4(code);
    return kSOk;
  }
  HResult GetPos(InvokeKind, std::span<Variant> args, Variant*) {
    if (args.size() < 3) return kDispEBadParamCount;
    for (size_t i = 0; i < 3; ++i) if (args[i].type != VarType::ByRef) return kDispETypeMismatch;
    const Position& c = core_->caret;
    WriteOut(args[0], Variant::I4(c.list));
    WriteOut(args[1], Variant::I4(c.para));
    WriteOut(args[2], Variant::I4(c.pos));
    return kSOk;
  }
  HResult SetPos(InvokeKind, std::span<Variant> args, Variant* r) {
    int32_t v[3];
    for (size_t i = 0; i < 3; ++i) if (ReadInt(args, i, &v[i]) != ArgState::Ok) return kDispETypeMismatch;
    *r = Variant::Bool(core_->SetCaret(StrayTarget({v[0], v[1], v[2]})));
    return kSOk;
  }
  // Where a host that misplaces SetPos puts the caret: the start of a neighbouring paragraph.
  Position StrayTarget(Position p) {
    if (p.pos <= 0 || !core_->Chance(core_->quirks.setPosStrayPercent)) return p;
    if (p.list < 0 || p.list >= static_cast<int32_t>(core_->doc.lists.size())) return p;
    const int32_t count = static_cast<int32_t>(core_->doc.lists[p.list].paras.size());
    if (count < 2 || p.para < 0 || p.para >= count) return p;
    return Position{p.list, p.para + 1 < count ? p.para + 1 : p.para - 1, 0};
  }
  HResult GetSelectedPos(InvokeKind, std::span<Variant> args, Variant* r) {
    if (args.size() < 6) return kDispEBadParamCount;
    for (size_t i = 0; i < 6; ++i) if (args[i].type != VarType::ByRef) return kDispETypeMismatch;
    // The ends in the order they were made, as the word processor reports them: a
    // selection dragged or found backwards comes back with its start after its end.
    const bool ok = core_->HasSelection();
    const Position s = ok ? core_->anchor : Position{};
    const Position e = ok ? core_->caret : Position{};
    const int32_t values[6] = {s.list, s.para, s.pos, e.list, e.para, e.pos};
    for (size_t i = 0; i < 6; ++i) WriteOut(args[i], Variant::I4(values[i]));
    *r = Variant::Bool(ok);
    return kSOk;
  }
  HResult GetTextFile(InvokeKind, std::span<Variant> args, Variant* r) {
    std::u16string format, option;
    if (ReadStr(args, 0, &format) != ArgState::Ok || ReadStr(args, 1, &option) == ArgState::Bad) {
      return kDispETypeMismatch;
    }
    bool block = EqualsIgnoreAsciiCase(option, kOptionSaveBlock);
    if (EqualsIgnoreAsciiCase(format, kFormatUnicode)) {
      *r = Variant::Str(core_->UnicodeText(block));
    } else if (EqualsIgnoreAsciiCase(format, kFormatHwpml)) {
      if (block && !core_->HasSelection()) { *r = Variant::Str(u""); return kSOk; }
      *r = Variant::Str(Utf8ToUtf16(block ? ExportSelection(*core_) : ExportDocument(core_->doc)));
    } else {
      *r = Variant{};
    }
    return kSOk;
  }
  HResult SetTextFile(InvokeKind, std::span<Variant> args, Variant* r) {
    std::u16string data, format;
    if (ReadStr(args, 0, &data) != ArgState::Ok || ReadStr(args, 1, &format) == ArgState::Bad) {
      return kDispETypeMismatch;
    }
    int32_t ok = 0;
    if (EqualsIgnoreAsciiCase(format, kFormatHwpml)) {
      Document loaded;
      if (ImportDocument(Utf16ToUtf8(data), &loaded, nullptr)) {
        loaded.fileEncoding = core_->doc.fileEncoding;  // still the same file on disk
        core_->doc = std::move(loaded);
        core_->Touch();
        core_->MoveDocBegin();
        core_->EndScan();
        ok = 1;
      }
    }
    *r = Variant::I4(ok);
    return kSOk;
  }
  HResult Run(InvokeKind, std::span<Variant> args, Variant* r) {
    std::u16string name;
    if (ReadStr(args, 0, &name) != ArgState::Ok) return kDispETypeMismatch;
    *r = Variant::Bool(RunCommand(*core_, name));
    return kSOk;
  }
  HResult CreateAction(InvokeKind, std::span<Variant> args, Variant* r) {
    std::u16string name;
    if (ReadStr(args, 0, &name) != ArgState::Ok) return kDispETypeMismatch;
    *r = IsKnownAction(name) ? Variant::Object(NewActionObject(core_, name)) : Variant::Object(nullptr);
    return kSOk;
  }
  HResult InitHParameterSet(InvokeKind, std::span<Variant>, Variant*) {
    ResetGlobalParameterSets(sets_.get());
    return kSOk;
  }
  HResult GetPosBySet(InvokeKind, std::span<Variant>, Variant* r) {
    auto set = MakeRef<ParameterSet>(kPositionSetId, core_);
    set->Set(kItemList, Variant::I4(core_->caret.list));
    set->Set(kItemPara, Variant::I4(core_->caret.para));
    set->Set(kItemPos, Variant::I4(core_->caret.pos));
    set->generation = core_->doc.generation;
    *r = Variant::Object(DispatchPtr(set.get()));
    return kSOk;
  }
  HResult SetPosBySet(InvokeKind, std::span<Variant> args, Variant* r) {
    DispatchObject* obj = nullptr;
    if (ReadObject(args, 0, &obj) != ArgState::Ok) return kDispETypeMismatch;
    auto* set = dynamic_cast<ParameterSet*>(obj);
    bool ok = set && set->SetId() == kPositionSetId &&
              !(core_->quirks.stalePosSets && set->generation != core_->doc.generation) &&
              core_->SetCaret({set->GetInt(kItemList, -1), set->GetInt(kItemPara, -1), set->GetInt(kItemPos, -1)});
    *r = Variant::Bool(ok);
    return kSOk;
  }
  HResult Documents(InvokeKind, std::span<Variant>, Variant* r) {
    *r = Variant::Object(NewDocumentsObject(core_));
    return kSOk;
  }
  HResult UiRoot(InvokeKind, std::span<Variant>, Variant* r) {
    *r = Variant::Object(NewUiObject(core_, u"root"));
    return kSOk;
  }
  HResult HParameterSet(InvokeKind, std::span<Variant>, Variant* r) {
    *r = Variant::Object(sets_);
    return kSOk;
  }
  HResult HAction(InvokeKind, std::span<Variant>, Variant* r) {
    *r = Variant::Object(NewGlobalActions(core_));
    return kSOk;
  }
  HResult MakeRgbColor(InvokeKind, std::span<Variant> args, Variant* r) {
    int32_t c[3];
    for (size_t i = 0; i < 3; ++i) if (ReadInt(args, i, &c[i]) != ArgState::Ok) return kDispETypeMismatch;
    *r = Variant::I4((c[0] & 0xFF) | ((c[1] & 0xFF) << 8) | ((c[2] & 0xFF) << 16));
    return kSOk;
  }
  HResult EnumValue(std::span<Variant> args, Variant* r, int32_t (*lookup)(std::u16string_view)) {
    std::u16string name;
    if (ReadStr(args, 0, &name) != ArgState::Ok) return kDispETypeMismatch;
    int32_t v = lookup(name);
    if (v < 0) return kEInvalidArg;
    *r = Variant::I4(v);
    return kSOk;
  }
  HResult LineTypeValue(InvokeKind, std::span<Variant> args, Variant* r) { return EnumValue(args, r, LineTypeFromName); }
  HResult UnderlineTypeValue(InvokeKind, std::span<Variant> args, Variant* r) { return EnumValue(args, r, UnderlineTypeFromName); }
  HResult StrikeOutTypeValue(InvokeKind, std::span<Variant> args, Variant* r) {
    std::u16string name;
    if (core_->quirks.strikeOutNamesThrow && ReadStr(args, 0, &name) == ArgState::Ok &&
        !EqualsIgnoreAsciiCase(name, u"None"))
      return kDispEException;
    return EnumValue(args, r, LineTypeFromName);
  }
  HResult IsActionAvailable(InvokeKind, std::span<Variant> args, Variant* r) {
    std::u16string name;
    if (ReadStr(args, 0, &name) != ArgState::Ok) return kDispETypeMismatch;
    *r = Variant::Bool(IsRunAvailable(*core_, name));
    return kSOk;
  }

  std::shared_ptr<HostCore> core_;
  DispatchPtr sets_;
};

const HwpAutomation::Member HwpAutomation::kMembers[] = {
    {u"EditMode", kDispIdEditMode, &HwpAutomation::EditMode},
    {u"SelectionMode", kDispIdSelectionMode, &HwpAutomation::SelectionMode},
    {u"CurFieldState", kDispIdCurFieldState, &HwpAutomation::CurFieldState},
    {u"SelectText", kDispIdSelectText, &HwpAutomation::SelectText},
    {u"MovePos", kDispIdMovePos, &HwpAutomation::MovePos},
    {u"InitScan", kDispIdInitScan, &HwpAutomation::InitScan},
    {u"EndScan", kDispIdEndScan, &HwpAutomation::EndScan},
    {u"GetText", kDispIdGetText, &HwpAutomation::GetText},
    {u"GetPos", kDispIdGetPos, &HwpAutomation::GetPos},
    {u"SetPos", kDispIdSetPos, &HwpAutomation::SetPos},
    {u"GetTextFile", kDispIdGetTextFile, &HwpAutomation::GetTextFile},
    {u"SetTextFile", kDispIdSetTextFile, &HwpAutomation::SetTextFile},
    {u"Run", kDispIdRun, &HwpAutomation::Run},
    {u"CreateAction", kDispIdCreateAction, &HwpAutomation::CreateAction},
    {u"InitHParameterSet", kDispIdInitHParameterSet, &HwpAutomation::InitHParameterSet},
    {u"GetPosBySet", kDispIdGetPosBySet, &HwpAutomation::GetPosBySet},
    {u"SetPosBySet", kDispIdSetPosBySet, &HwpAutomation::SetPosBySet},
    {u"XHwpDocuments", kDispIdDocuments, &HwpAutomation::Documents},
    {u"XHwpWindows", kDispIdUiRoot, &HwpAutomation::UiRoot},
    {u"HParameterSet", kDispIdHParameterSet, &HwpAutomation::HParameterSet},
    {u"HAction", kDispIdHAction, &HwpAutomation::HAction},
    {u"MakeRgbColor", kDispIdMakeRgbColor, &HwpAutomation::MakeRgbColor},
    {u"LineTypeValue", kDispIdLineTypeValue, &HwpAutomation::LineTypeValue},
    {u"UnderlineTypeValue", kDispIdUnderlineTypeValue, &HwpAutomation::UnderlineTypeValue},
    {u"StrikeOutTypeValue", kDispIdStrikeOutTypeValue, &HwpAutomation::StrikeOutTypeValue},
    {u"IsActionAvailable", kDispIdIsActionAvailable, &HwpAutomation::IsActionAvailable},
    {u"GetSelectedPos", kDispIdGetSelectedPos, &HwpAutomation::GetSelectedPos},
};

HResult HwpAutomation::GetIdOfName(std::u16string_view name, DispId* id) {
  *id = kDispIdUnknown;
  for (const Member& m : kMembers) {
    if (!EqualsIgnoreAsciiCase(name, m.name)) continue;
    if (m.id == kDispIdGetSelectedPos && core_->quirks.noGetSelectedPos) break;
    *id = m.id;
    return kSOk;
  }
  return kDispEUnknownName;
}

HResult HwpAutomation::Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
  Variant ignored;
  if (!result) result = &ignored;
  for (const Member& m : kMembers) {
    if (m.id != id) continue;
    if (m.id == kDispIdGetSelectedPos && core_->quirks.noGetSelectedPos) break;
    core_->recorder->Record(NarrowAscii(m.name));
    if (core_->quirks.callDelayMicros > 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(core_->quirks.callDelayMicros));
    }
    *result = Variant{};
    return (this->*m.handler)(kind, args, result);
  }
  return kDispEMemberNotFound;
}

}  // namespace

DispatchPtr NewHwpAutomation(const std::shared_ptr<HostCore>& core) {
  return DispatchPtr(MakeRef<HwpAutomation>(core).get());
}

}  // namespace dochost
