// Exposes document-host objects as real COM IDispatch objects, so that under Wine
// the module reaches the host through genuine GetIDsOfNames/Invoke calls.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include "hwp/dispatch.h"

namespace dochost {

// A new IDispatch over `object` with one reference for the caller (null for null).
// Seam objects returned through it are exported the same way, and IDispatch
// arguments made by it reach the host as the seam objects they wrap.
IDispatch* ExportAsComDispatch(DispatchObject* object);

// The seam object behind an IDispatch made by ExportAsComDispatch (no new
// reference), else null.
DispatchObject* ExportedObject(IDispatch* dispatch);

}  // namespace dochost
