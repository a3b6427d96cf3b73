// Bridges between COM automation and the dispatch seam: VARIANT <-> Variant
// conversions, and a seam object over a real IDispatch. The document host's
// adapter in the opposite direction (seam object -> IDispatch) reuses the
// conversions, so they are public.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>

#include "hwp/dispatch.h"

// A by-value copy of a VARIANT. Integers of every width, VT_BOOL (raw value kept),
// VT_BSTR, VT_DISPATCH (wrapped with its own reference), VT_ERROR; a by-reference
// VARIANT (VT_BYREF with VT_I4, VT_BSTR or VT_VARIANT) yields the value it points at.
// Unsupported types come back as Variant::Error(kDispETypeMismatch).
Variant VariantFromCom(const VARIANT& value);

// Fills `out` (assumed empty) with a by-value VARIANT the caller owns (VariantClear).
// A seam object becomes its IDispatch with one reference: the wrapped pointer for a
// WrapComDispatch object, else what the installed exporter makes of it. A
// Variant::Ref is refused with DISP_E_TYPEMISMATCH: by-reference arguments need the
// storage of a ComRefSlot.
HRESULT VariantToCom(const Variant& value, VARIANT* out);

// Writes `value` through a by-reference VARIANT received from COM (VT_BYREF with
// VT_I4, VT_BSTR or VT_VARIANT); the old pointed-to value is freed first.
HRESULT StoreThroughByRef(const Variant& value, const VARIANT& byref);

// The storage behind one by-reference argument handed to COM. The target Variant's
// type picks the COM form: I4 -> VT_BYREF|VT_I4, Bstr -> VT_BYREF|VT_BSTR, else
// VT_BYREF|VT_VARIANT.
class ComRefSlot {
 public:
  ComRefSlot();
  ~ComRefSlot();
  ComRefSlot(const ComRefSlot&) = delete;
  ComRefSlot& operator=(const ComRefSlot&) = delete;

  // Loads the target's current value and points `out` at the slot.
  HRESULT Bind(const Variant& ref, VARIANT* out);
  // Copies what the callee left in the slot back into the target.
  void WriteBack(Variant& target) const;

 private:
  VARTYPE kind_ = VT_EMPTY;
  LONG i4_ = 0;
  BSTR bstr_ = nullptr;
  VARIANT variant_;
};

// Makes a real IDispatch for a seam object that did not come from COM; returns
// null when it cannot. Installed by the component that implements such objects.
using ComDispatchExporter = IDispatch* (*)(DispatchObject* object);
void SetComDispatchExporter(ComDispatchExporter exporter);

enum class ComOwnership {
  kRetain,  // AddRef now, Release when the wrapper goes
  kBorrow,  // neither: the caller guarantees the object outlives the wrapper
};

// A seam object over `dispatch` (null for a null pointer). Names are resolved with
// locale 0x400; arguments go to Invoke in COM's reversed order, property puts carry
// the DISPID_PROPERTYPUT named argument, and out arguments are written back.
DispatchPtr WrapComDispatch(IDispatch* dispatch, ComOwnership ownership);

// The IDispatch inside a WrapComDispatch object, without a new reference; else null.
IDispatch* UnwrapComDispatch(DispatchObject* object);
