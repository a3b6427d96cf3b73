// CHwpObject: the typed driver over the host's automation object. It is the only
// way the module touches a document. It never owns the object it is attached to
// (the host keeps it alive for the duration of an action call).
#pragma once

#include "hwp/dispatch.h"

class CHwpObject {
 public:
  CHwpObject() = default;
  explicit CHwpObject(DispatchObject* dispatch) : dispatch_(dispatch) {}
  CHwpObject(const CHwpObject&) = delete;
  CHwpObject& operator=(const CHwpObject&) = delete;

  // Attaches without taking a reference; Detach hands the pointer back.
  void AttachDispatch(DispatchObject* dispatch) { dispatch_ = dispatch; }
  DispatchObject* DetachDispatch() { DispatchObject* d = dispatch_; dispatch_ = nullptr; return d; }
  DispatchObject* Dispatch() const { return dispatch_; }
  bool IsNull() const { return dispatch_ == nullptr; }

 private:
  DispatchObject* dispatch_ = nullptr;
};
