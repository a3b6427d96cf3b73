// A minimal automation object for Windows tests: counts references, records the
// names it is asked for and every Invoke with a copy of its arguments, and
// answers a few members so that conversions and write-back can be observed.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace lumora_test {

class RecordingDispatch final : public IDispatch {
 public:
  // Members it answers.
  static constexpr DISPID kEcho = 1;        // returns its first (leftmost) argument
  static constexpr DISPID kFillOut = 2;     // writes 42, "out" or a VT_BSTR "vout" through by-ref args
  static constexpr DISPID kThrow = 3;       // fails with DISP_E_EXCEPTION and exception texts
  static constexpr DISPID kMakeChild = 4;   // returns a new RecordingDispatch

  struct Call {
    DISPID id = 0;
    WORD flags = 0;
    LCID locale = 0;
    std::vector<VARTYPE> types;    // as received, COM order (reversed)
    std::vector<LONG> numbers;     // lVal of each received argument
    std::vector<std::wstring> texts;  // bstrVal of VT_BSTR arguments, else empty
    std::vector<IDispatch*> objects;  // pdispVal of VT_DISPATCH arguments, else null
    std::vector<DISPID> named;
  };

  ULONG refs = 1;
  std::vector<std::wstring> askedNames;
  std::vector<LCID> askedLocales;
  std::vector<Call> calls;
  RecordingDispatch* lastChild = nullptr;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // The test owns the object; the count only records what the code under test did.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    for (UINT i = 0; i < count; ++i) {
      askedNames.emplace_back(names[i]);
      askedLocales.push_back(locale);
      const std::wstring n = names[i];
      ids[i] = n == L"Echo" ? kEcho : n == L"FillOut" ? kFillOut : DISPID_UNKNOWN;
    }
    return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
  }

  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* error, UINT*) override {
    Call call{id, flags, locale, {}, {}, {}, {}, {}};
    for (UINT i = 0; i < params->cArgs; ++i) {
      const VARIANT& a = params->rgvarg[i];
      call.types.push_back(a.vt);
      call.numbers.push_back(a.vt == VT_I4 ? a.lVal : 0);
      call.texts.push_back(a.vt == VT_BSTR && a.bstrVal ? std::wstring(a.bstrVal, SysStringLen(a.bstrVal)) : L"");
      call.objects.push_back(a.vt == VT_DISPATCH ? a.pdispVal : nullptr);
    }
    for (UINT i = 0; i < params->cNamedArgs; ++i) call.named.push_back(params->rgdispidNamedArgs[i]);
    calls.push_back(call);
    switch (id) {
      case kEcho:
        if (result && params->cArgs) return VariantCopy(result, &params->rgvarg[params->cArgs - 1]);
        return S_OK;
      case kFillOut:
        for (UINT i = 0; i < params->cArgs; ++i) Fill(params->rgvarg[i]);
        return S_OK;
      case kThrow:
        if (error) {
          *error = EXCEPINFO{};
          error->scode = E_FAIL;
          error->bstrSource = SysAllocString(L"RecordingDispatch");
          error->bstrDescription = SysAllocString(L"thrown on purpose");
        }
        return DISP_E_EXCEPTION;
      case kMakeChild:
        if (result) {
          lastChild = new RecordingDispatch();  // refs = 1, handed to the caller
          result->vt = VT_DISPATCH;
          result->pdispVal = lastChild;
        }
        return S_OK;
      default:
        return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  static void Fill(VARIANT& a) {
    if (a.vt == (VT_BYREF | VT_I4)) {
      *a.plVal = 42;
    } else if (a.vt == (VT_BYREF | VT_BSTR)) {
      SysFreeString(*a.pbstrVal);
      *a.pbstrVal = SysAllocString(L"out");
    } else if (a.vt == (VT_BYREF | VT_VARIANT)) {
      VariantClear(a.pvarVal);
      a.pvarVal->vt = VT_BSTR;
      a.pvarVal->bstrVal = SysAllocString(L"vout");
    }
  }
};

}  // namespace lumora_test
