#include "hwp/hwp_object.h"

#include <array>

bool IsSuccessResult(HResult hr, const Variant& result) {
  if (!Succeeded(hr)) return false;
  const Variant& v = result.Deref();
  if (v.type == VarType::Bool) return v.number == kVariantTrue;
  if (v.type == VarType::I4) return v.number != 0;
  return true;
}

DispatchPtr ObjectFromResult(HResult hr, const Variant& result) {
  if (!Succeeded(hr)) return nullptr;
  const Variant& v = result.Deref();
  if (v.type == VarType::Dispatch) return v.object;
  return nullptr;
}

HResult CallMember(DispatchObject* object, std::u16string_view name, InvokeKind kind,
                   std::span<Variant> args, Variant* result) {
  if (!object) return kEFail;
  DispId id = kDispIdUnknown;
  const HResult hr = object->GetIdOfName(name, &id);
  if (!Succeeded(hr)) return hr;
  Variant ignored;
  return object->Invoke(id, kind, args, result ? result : &ignored);
}

DispatchPtr ClonePosSet(DispatchObject* set) {
  if (!set) return nullptr;
  Variant result;
  const HResult hr = set->Invoke(hwp_dispid::kClone, InvokeKind::Method, {}, &result);
  return ObjectFromResult(hr, result);
}

namespace {

int32_t IntOf(const Variant& v, int32_t fallback) {
  const Variant& d = v.Deref();
  if (d.IsInteger() || d.type == VarType::Bool) return static_cast<int32_t>(d.number);
  return fallback;
}

Variant Text(std::u16string_view s) { return Variant::Str(std::u16string(s)); }

}  // namespace

HResult CHwpObject::InvokeId(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
  if (!dispatch_) return kEFail;
  Variant ignored;
  return dispatch_->Invoke(id, kind, args, result ? result : &ignored);
}

HResult CHwpObject::LookupName(std::u16string_view name, DispId* id) {
  *id = kDispIdUnknown;
  if (!dispatch_) return kEFail;
  const std::u16string key(name);
  if (auto it = names_.find(key); it != names_.end()) {
    *id = it->second;
    return kSOk;
  }
  const HResult hr = dispatch_->GetIdOfName(name, id);
  if (Succeeded(hr)) names_.emplace(key, *id);
  return hr;
}

HResult CHwpObject::InvokeName(std::u16string_view name, InvokeKind kind, std::span<Variant> args,
                               Variant* result) {
  DispId id = kDispIdUnknown;
  const HResult hr = LookupName(name, &id);
  if (!Succeeded(hr)) return hr;
  return InvokeId(id, kind, args, result);
}

int32_t CHwpObject::GetIntProperty(DispId id, int32_t fallback) {
  Variant result;
  if (!Succeeded(InvokeId(id, InvokeKind::PropertyGet, {}, &result))) return fallback;
  return IntOf(result, fallback);
}

bool CHwpObject::CallBool(DispId id, std::span<Variant> args) {
  Variant result;
  const HResult hr = InvokeId(id, InvokeKind::Method, args, &result);
  return IsSuccessResult(hr, result);
}

DispatchPtr CHwpObject::GetObjectProperty(DispId id) {
  Variant result;
  const HResult hr = InvokeId(id, InvokeKind::PropertyGet, {}, &result);
  return ObjectFromResult(hr, result);
}

int32_t CHwpObject::NamedValue(DispId id, std::u16string_view name) {
  std::array<Variant, 1> args{Text(name)};
  Variant result;
  if (!Succeeded(InvokeId(id, InvokeKind::Method, args, &result))) return 0;
  return IntOf(result, 0);
}

int32_t CHwpObject::GetEditMode() { return GetIntProperty(hwp_dispid::kEditMode, -1); }
int32_t CHwpObject::GetSelectionMode() { return GetIntProperty(hwp_dispid::kSelectionMode, 0); }
int32_t CHwpObject::GetCurFieldState() { return GetIntProperty(hwp_dispid::kCurFieldState, -1); }

bool CHwpObject::PutEditMode(int32_t mode) {
  std::array<Variant, 1> args{Variant::I4(mode)};
  return Succeeded(InvokeId(hwp_dispid::kEditMode, InvokeKind::PropertyPut, args, nullptr));
}

bool CHwpObject::SelectText(int32_t spara, int32_t spos, int32_t epara, int32_t epos) {
  std::array<Variant, 4> args{Variant::I4(spara), Variant::I4(spos), Variant::I4(epara), Variant::I4(epos)};
  return CallBool(hwp_dispid::kSelectText, args);
}

bool CHwpObject::MovePos(int32_t moveId, const Variant& para, const Variant& pos) {
  std::array<Variant, 3> args{Variant::I4(moveId), para, pos};
  return CallBool(hwp_dispid::kMovePos, args);
}

bool CHwpObject::InitScan(const Variant& option, const Variant& range, const Variant& spara,
                          const Variant& spos, const Variant& epara, const Variant& epos) {
  std::array<Variant, 6> args{option, range, spara, spos, epara, epos};
  return CallBool(hwp_dispid::kInitScan, args);
}

void CHwpObject::EndScan() { InvokeId(hwp_dispid::kEndScan, InvokeKind::Method, {}, nullptr); }

int32_t CHwpObject::GetText(std::u16string* text) {
  text->clear();
  Variant out = Variant::Str(u"");
  std::array<Variant, 1> args{Variant::Ref(&out)};
  Variant result;
  if (!Succeeded(InvokeId(hwp_dispid::kGetText, InvokeKind::Method, args, &result))) return kScanInitFailed;
  if (out.type == VarType::Bstr) *text = std::move(out.text);
  return IntOf(result, kScanInitFailed);
}

bool CHwpObject::GetPos(HwpPos* pos) {
  Variant list = Variant::I4(0), para = Variant::I4(0), at = Variant::I4(0);
  std::array<Variant, 3> args{Variant::Ref(&list), Variant::Ref(&para), Variant::Ref(&at)};
  if (!Succeeded(InvokeId(hwp_dispid::kGetPos, InvokeKind::Method, args, nullptr))) {
    *pos = HwpPos{-1, -1, -1};
    return false;
  }
  *pos = HwpPos{IntOf(list, -1), IntOf(para, -1), IntOf(at, -1)};
  return true;
}

HwpPos CHwpObject::CurrentPos() {
  HwpPos p;
  GetPos(&p);
  return p;
}

bool CHwpObject::SetPos(int32_t list, int32_t para, int32_t pos) {
  std::array<Variant, 3> args{Variant::I4(list), Variant::I4(para), Variant::I4(pos)};
  return CallBool(hwp_dispid::kSetPos, args);
}

Variant CHwpObject::GetTextFile(std::u16string_view format, std::u16string_view option) {
  std::array<Variant, 2> args{Text(format), Text(option)};
  Variant result;
  if (!Succeeded(InvokeId(hwp_dispid::kGetTextFile, InvokeKind::Method, args, &result))) return Variant{};
  return result;
}

int32_t CHwpObject::SetTextFile(const Variant& data, std::u16string_view format, std::u16string_view option) {
  std::array<Variant, 3> args{data, Text(format), Text(option)};
  Variant result;
  if (!Succeeded(InvokeId(hwp_dispid::kSetTextFile, InvokeKind::Method, args, &result))) return 0;
  return IntOf(result, 0);
}

bool CHwpObject::Run(std::u16string_view action) {
  std::array<Variant, 1> args{Text(action)};
  return CallBool(hwp_dispid::kRun, args);
}

DispatchPtr CHwpObject::CreateAction(std::u16string_view action) {
  std::array<Variant, 1> args{Text(action)};
  Variant result;
  const HResult hr = InvokeId(hwp_dispid::kCreateAction, InvokeKind::Method, args, &result);
  return ObjectFromResult(hr, result);
}

bool CHwpObject::InitHParameterSet() { return CallBool(hwp_dispid::kInitHParameterSet, {}); }

DispatchPtr CHwpObject::GetPosBySet() {
  Variant result;
  const HResult hr = InvokeId(hwp_dispid::kGetPosBySet, InvokeKind::Method, {}, &result);
  return ObjectFromResult(hr, result);
}

bool CHwpObject::SetPosBySet(DispatchObject* set) {
  std::array<Variant, 1> args{Variant::Object(DispatchPtr(set))};
  return CallBool(hwp_dispid::kSetPosBySet, args);
}

DispatchPtr CHwpObject::HParameterSet() { return GetObjectProperty(hwp_dispid::kHParameterSet); }
DispatchPtr CHwpObject::HAction() { return GetObjectProperty(hwp_dispid::kHAction); }

int32_t CHwpObject::MakeRgbColor(uint8_t red, uint8_t green, uint8_t blue) {
  std::array<Variant, 3> args{Variant::UI1(red), Variant::UI1(green), Variant::UI1(blue)};
  Variant result;
  if (!Succeeded(InvokeId(hwp_dispid::kMakeRgbColor, InvokeKind::Method, args, &result))) return 0;
  return IntOf(result, 0);
}

int32_t CHwpObject::LineTypeValue(std::u16string_view name) { return NamedValue(hwp_dispid::kLineTypeValue, name); }
int32_t CHwpObject::UnderlineTypeValue(std::u16string_view name) {
  return NamedValue(hwp_dispid::kUnderlineTypeValue, name);
}
int32_t CHwpObject::StrikeOutTypeValue(std::u16string_view name) {
  return NamedValue(hwp_dispid::kStrikeOutTypeValue, name);
}
