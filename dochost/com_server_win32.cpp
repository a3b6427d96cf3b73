#include "dochost/com_server_win32.h"

#include <atomic>
#include <vector>

#include "hwp/com_dispatch_win32.h"

namespace dochost {
namespace {

// Lets an exported object be recognised when it comes back as an argument.
// {6B1C9E52-3D8A-4F0B-9A7E-2C5D41E08F17}
const IID kIidExportedObject = {0x6b1c9e52, 0x3d8a, 0x4f0b, {0x9a, 0x7e, 0x2c, 0x5d, 0x41, 0xe0, 0x8f, 0x17}};

InvokeKind KindOf(WORD flags) {
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) return InvokeKind::PropertyPut;
  if (flags & DISPATCH_METHOD) return InvokeKind::Method;
  return InvokeKind::PropertyGet;
}

// A COM argument as the seam sees it: objects this adapter exported come back as
// the seam objects they wrap.
Variant ArgumentFromCom(const VARIANT& value) {
  Variant v = VariantFromCom(value);
  if (v.type == VarType::Dispatch && v.object) {
    if (DispatchObject* inner = ExportedObject(UnwrapComDispatch(v.object.get()))) {
      v.object = DispatchPtr(inner);
    }
  }
  return v;
}

class ComServerDispatch final : public IDispatch {
 public:
  explicit ComServerDispatch(DispatchObject* object) : object_(object) {}
  DispatchObject* Object() const { return object_.get(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kIidExportedObject)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (!names || !ids) return E_POINTER;
    if (count == 0) return S_OK;
    DispId id = kDispIdUnknown;
    HRESULT hr = object_->GetIdOfName(reinterpret_cast<const char16_t*>(names[0]), &id);
    ids[0] = Succeeded(hr) ? id : DISPID_UNKNOWN;
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;  // named parameters are not supported
    if (!Succeeded(hr)) return DISP_E_UNKNOWNNAME;
    return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT* argErr) override;

 private:
  ~ComServerDispatch() = default;
  std::atomic<ULONG> refs_{1};
  DispatchPtr object_;
};

HRESULT ComServerDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO*, UINT* argErr) {
  const UINT count = params ? params->cArgs : 0;
  if (count > 0 && !params->rgvarg) return E_POINTER;
  // COM passes the arguments last first; out arguments are written back afterwards.
  std::vector<Variant> targets(count);
  std::vector<Variant> args(count);
  for (UINT i = 0; i < count; ++i) {
    const VARIANT& com = params->rgvarg[count - 1 - i];
    if (com.vt & VT_BYREF) {
      targets[i] = ArgumentFromCom(com);
      args[i] = Variant::Ref(&targets[i]);
    } else {
      args[i] = ArgumentFromCom(com);
    }
    if (args[i].type == VarType::Error && args[i].number == kDispETypeMismatch) {
      if (argErr) *argErr = count - 1 - i;
      return DISP_E_TYPEMISMATCH;
    }
  }
  Variant out;
  HRESULT hr = object_->Invoke(id, KindOf(flags), args, &out);
  for (UINT i = 0; i < count; ++i) {
    if (args[i].type == VarType::ByRef) StoreThroughByRef(targets[i], params->rgvarg[count - 1 - i]);
  }
  if (!Succeeded(hr)) return hr;
  if (result) {
    HRESULT converted = VariantToCom(out, result);
    if (FAILED(converted)) return converted;
  }
  return hr;
}

IDispatch* Exporter(DispatchObject* object) { return ExportAsComDispatch(object); }

}  // namespace

IDispatch* ExportAsComDispatch(DispatchObject* object) {
  if (!object) return nullptr;
  SetComDispatchExporter(&Exporter);
  if (IDispatch* original = UnwrapComDispatch(object)) {  // already a COM object
    original->AddRef();
    return original;
  }
  return new ComServerDispatch(object);
}

DispatchObject* ExportedObject(IDispatch* dispatch) {
  if (!dispatch) return nullptr;
  IDispatch* exported = nullptr;
  if (FAILED(dispatch->QueryInterface(kIidExportedObject, reinterpret_cast<void**>(&exported))) || !exported) {
    return nullptr;
  }
  DispatchObject* object = static_cast<ComServerDispatch*>(exported)->Object();
  exported->Release();
  return object;
}

}  // namespace dochost
