#include "hwp/com_dispatch_win32.h"

#include <oleauto.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/win32_handles.h"

namespace {

std::atomic<ComDispatchExporter> g_exporter{nullptr};

std::u16string BstrText(BSTR s) {
  return s ? std::u16string(reinterpret_cast<const char16_t*>(s), SysStringLen(s)) : std::u16string();
}

BSTR MakeBstr(const std::u16string& text) {
  return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

class ComDispatch final : public RefCountedDispatch {
 public:
  ComDispatch(IDispatch* dispatch, ComOwnership ownership) : dispatch_(dispatch), ownership_(ownership) {
    if (ownership_ == ComOwnership::kRetain) dispatch_->AddRef();
  }
  ~ComDispatch() override {
    if (ownership_ == ComOwnership::kRetain) dispatch_->Release();
  }

  IDispatch* Raw() const { return dispatch_; }

  HResult GetIdOfName(std::u16string_view name, DispId* id) override {
    if (!id) return kEInvalidArg;
    std::wstring n(name.begin(), name.end());
    LPOLESTR names[1] = {n.data()};
    DISPID found = DISPID_UNKNOWN;
    const HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, names, 1, kLocaleUserDefault, &found);
    *id = SUCCEEDED(hr) ? found : kDispIdUnknown;
    return hr;
  }

  HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override;

 private:
  IDispatch* dispatch_;
  ComOwnership ownership_;
};

// The COM argument array of one call: VARIANTs in reversed order and the storage
// of by-reference arguments, all freed when the call is over.
class ComArguments {
 public:
  explicit ComArguments(size_t count) : values_(count), slots_(new ComRefSlot[count]) {
    for (auto& v : values_) VariantInit(&v);
  }
  ~ComArguments() {
    for (auto& v : values_) VariantClear(&v);
  }
  ComArguments(const ComArguments&) = delete;
  ComArguments& operator=(const ComArguments&) = delete;

  HRESULT Load(std::span<Variant> args) {
    const size_t n = args.size();
    for (size_t i = 0; i < n; ++i) {
      VARIANT* slot = &values_[n - 1 - i];
      const HRESULT hr = args[i].type == VarType::ByRef ? slots_[i].Bind(args[i], slot)
                                                          : VariantToCom(args[i], slot);
      if (FAILED(hr)) return hr;
    }
    return S_OK;
  }
  void WriteBack(std::span<Variant> args) const {
    for (size_t i = 0; i < args.size(); ++i)
      if (args[i].type == VarType::ByRef && args[i].ref) slots_[i].WriteBack(*args[i].ref);
  }
  VARIANT* Data() { return values_.empty() ? nullptr : values_.data(); }

 private:
  std::vector<VARIANT> values_;
  std::unique_ptr<ComRefSlot[]> slots_;
};

HResult ComDispatch::Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) {
  ComArguments com(args.size());
  if (const HRESULT hr = com.Load(args); FAILED(hr)) return hr;
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params{com.Data(), nullptr, static_cast<UINT>(args.size()), 0};
  if (kind == InvokeKind::PropertyPut) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  UniqueVariant out;
  EXCEPINFO error{};
  UINT badArg = 0;
  const HRESULT hr = dispatch_->Invoke(id, IID_NULL, kLocaleUserDefault, static_cast<WORD>(kind), &params,
                                       result ? out.Get() : nullptr, &error, &badArg);
  if (hr == DISP_E_EXCEPTION) {
    if (error.pfnDeferredFillIn) error.pfnDeferredFillIn(&error);
    SysFreeString(error.bstrSource);
    SysFreeString(error.bstrDescription);
    SysFreeString(error.bstrHelpFile);
  }
  if (SUCCEEDED(hr)) com.WriteBack(args);
  if (result) *result = SUCCEEDED(hr) ? VariantFromCom(out.Ref()) : Variant();
  return hr;
}

Variant FromByRef(const VARIANT& value) {
  switch (value.vt & ~VT_BYREF) {
    case VT_I4: return value.plVal ? Variant::I4(*value.plVal) : Variant();
    case VT_BSTR: return value.pbstrVal ? Variant::Str(BstrText(*value.pbstrVal)) : Variant();
    case VT_VARIANT:
      // A VARIANT reached by reference may not itself be by reference.
      if (!value.pvarVal || (value.pvarVal->vt & VT_BYREF)) return Variant::Error(kDispETypeMismatch);
      return VariantFromCom(*value.pvarVal);
    default: return Variant::Error(kDispETypeMismatch);
  }
}

}  // namespace

Variant VariantFromCom(const VARIANT& value) {
  if (value.vt & VT_BYREF) return FromByRef(value);
  Variant v;
  switch (value.vt) {
    case VT_EMPTY: return v;
    case VT_NULL: v.type = VarType::Null; return v;
    case VT_I2: return Variant::I2(value.iVal);
    case VT_I4: return Variant::I4(value.lVal);
    case VT_UI1: return Variant::UI1(value.bVal);
    case VT_UI2: v.type = VarType::UI2; v.number = value.uiVal; return v;
    case VT_UI4: return Variant::UI4(value.ulVal);
    case VT_INT: v.type = VarType::Int; v.number = value.intVal; return v;
    case VT_UINT: v.type = VarType::UInt; v.number = value.uintVal; return v;
    case VT_I8: v.type = VarType::I8; v.number = value.llVal; return v;
    case VT_UI8: v.type = VarType::UI8; v.number = static_cast<int64_t>(value.ullVal); return v;
    case VT_BOOL: return Variant::RawBool(value.boolVal);
    case VT_BSTR: return Variant::Str(BstrText(value.bstrVal));
    case VT_DISPATCH:
      return Variant::Object(value.pdispVal ? WrapComDispatch(value.pdispVal, ComOwnership::kRetain) : nullptr);
    case VT_ERROR: return Variant::Error(value.scode);
    default: return Variant::Error(kDispETypeMismatch);
  }
}

HRESULT VariantToCom(const Variant& value, VARIANT* out) {
  if (!out) return E_POINTER;
  VariantInit(out);
  switch (value.type) {
    case VarType::Empty: return S_OK;
    case VarType::Null: out->vt = VT_NULL; return S_OK;
    case VarType::I2: out->vt = VT_I2; out->iVal = static_cast<SHORT>(value.number); return S_OK;
    case VarType::I4: out->vt = VT_I4; out->lVal = static_cast<LONG>(value.number); return S_OK;
    case VarType::UI1: out->vt = VT_UI1; out->bVal = static_cast<BYTE>(value.number); return S_OK;
    case VarType::UI2: out->vt = VT_UI2; out->uiVal = static_cast<USHORT>(value.number); return S_OK;
    case VarType::UI4: out->vt = VT_UI4; out->ulVal = static_cast<ULONG>(value.number); return S_OK;
    case VarType::Int: out->vt = VT_INT; out->intVal = static_cast<INT>(value.number); return S_OK;
    case VarType::UInt: out->vt = VT_UINT; out->uintVal = static_cast<UINT>(value.number); return S_OK;
    case VarType::I8: out->vt = VT_I8; out->llVal = value.number; return S_OK;
    case VarType::UI8: out->vt = VT_UI8; out->ullVal = static_cast<ULONGLONG>(value.number); return S_OK;
    case VarType::Bool: out->vt = VT_BOOL; out->boolVal = static_cast<VARIANT_BOOL>(value.number); return S_OK;
    case VarType::Error: out->vt = VT_ERROR; out->scode = static_cast<SCODE>(value.number); return S_OK;
    case VarType::Bstr: {
      BSTR s = MakeBstr(value.text);
      if (!s) return E_OUTOFMEMORY;
      out->vt = VT_BSTR;
      out->bstrVal = s;
      return S_OK;
    }
    case VarType::Dispatch: {
      IDispatch* raw = nullptr;
      if (value.object) {
        if ((raw = UnwrapComDispatch(value.object.get()))) {
          raw->AddRef();
        } else if (ComDispatchExporter exporter = g_exporter.load()) {
          raw = exporter(value.object.get());
        }
        if (!raw) return E_NOTIMPL;
      }
      out->vt = VT_DISPATCH;
      out->pdispVal = raw;
      return S_OK;
    }
    case VarType::ByRef: return DISP_E_TYPEMISMATCH;
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT StoreThroughByRef(const Variant& value, const VARIANT& byref) {
  if (!(byref.vt & VT_BYREF) || !byref.byref) return DISP_E_TYPEMISMATCH;
  const Variant& v = value.Deref();
  switch (byref.vt & ~VT_BYREF) {
    case VT_I4:
      if (!v.IsInteger() && v.type != VarType::Bool) return DISP_E_TYPEMISMATCH;
      *byref.plVal = static_cast<LONG>(v.number);
      return S_OK;
    case VT_BSTR: {
      if (v.type != VarType::Bstr) return DISP_E_TYPEMISMATCH;
      BSTR s = MakeBstr(v.text);
      if (!s) return E_OUTOFMEMORY;
      SysFreeString(*byref.pbstrVal);
      *byref.pbstrVal = s;
      return S_OK;
    }
    case VT_VARIANT: {
      VARIANT fresh;
      if (const HRESULT hr = VariantToCom(v, &fresh); FAILED(hr)) return hr;
      VariantClear(byref.pvarVal);
      *byref.pvarVal = fresh;
      return S_OK;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

ComRefSlot::ComRefSlot() { VariantInit(&variant_); }

ComRefSlot::~ComRefSlot() {
  SysFreeString(bstr_);
  VariantClear(&variant_);
}

HRESULT ComRefSlot::Bind(const Variant& ref, VARIANT* out) {
  if (ref.type != VarType::ByRef || !ref.ref || !out) return E_INVALIDARG;
  const Variant& target = *ref.ref;
  VariantInit(out);
  if (target.type == VarType::I4) {
    kind_ = VT_I4;
    i4_ = static_cast<LONG>(target.number);
    out->vt = VT_BYREF | VT_I4;
    out->plVal = &i4_;
    return S_OK;
  }
  if (target.type == VarType::Bstr) {
    kind_ = VT_BSTR;
    bstr_ = MakeBstr(target.text);
    if (!bstr_) return E_OUTOFMEMORY;
    out->vt = VT_BYREF | VT_BSTR;
    out->pbstrVal = &bstr_;
    return S_OK;
  }
  kind_ = VT_VARIANT;
  if (const HRESULT hr = VariantToCom(target, &variant_); FAILED(hr)) return hr;
  out->vt = VT_BYREF | VT_VARIANT;
  out->pvarVal = &variant_;
  return S_OK;
}

void ComRefSlot::WriteBack(Variant& target) const {
  switch (kind_) {
    case VT_I4: target = Variant::I4(i4_); break;
    case VT_BSTR: target = Variant::Str(BstrText(bstr_)); break;
    case VT_VARIANT: target = VariantFromCom(variant_); break;
    default: break;
  }
}

void SetComDispatchExporter(ComDispatchExporter exporter) { g_exporter.store(exporter); }

DispatchPtr WrapComDispatch(IDispatch* dispatch, ComOwnership ownership) {
  if (!dispatch) return nullptr;
  return MakeRef<ComDispatch>(dispatch, ownership);
}

IDispatch* UnwrapComDispatch(DispatchObject* object) {
  auto* com = dynamic_cast<ComDispatch*>(object);
  return com ? com->Raw() : nullptr;
}
