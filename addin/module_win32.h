// The module interface the host receives from QueryUserActionInterface, laid out
// as the host (an MSVC program) sees it: five virtual slots, member functions in
// the thiscall convention (`this` in ECX, callee pops the stack arguments).
//
// Slot 4 is a destructor as MSVC lays one out: a single "scalar deleting
// destructor" slot taking a flags word (bit 0: free the memory). GCC would emit two
// slots for a C++ virtual destructor, shifting nothing before it but breaking the
// calling contract of slot 4, so the slot is declared as an ordinary member with
// MSVC's signature and the interface's real destructor is protected and non-virtual.
#pragma once

#include <windows.h>
#include <oaidl.h>

#define LUMORA_THISCALL __attribute__((thiscall))

class ILumoraHWPModule {
 public:
  // Slot 0: identifier of action `index` (0..15), else null.
  virtual const char* LUMORA_THISCALL GetActionId(int index) = 0;
  // Slot 1: toolbar strip and cell of an action; 1 when answered, 0 (outputs untouched) when not.
  virtual int LUMORA_THISCALL GetActionImage(const char* id, unsigned flags, HBITMAP* image, int* index) = 0;
  // Slot 2: 1 and *state set for a known identifier, else 0.
  virtual int LUMORA_THISCALL QueryActionState(const char* id, IDispatch* dispatch, int* state) = 0;
  // Slot 3: runs the action; 0 for an unknown identifier or a null dispatch.
  virtual int LUMORA_THISCALL PerformAction(const char* id, IDispatch* dispatch) = 0;
  // Slot 4: the host's view of the destructor; returns the object.
  virtual void* LUMORA_THISCALL ScalarDeletingDestructor(unsigned flags) = 0;

 protected:
  ~ILumoraHWPModule() = default;
};

// The exported entry points (cdecl, undecorated through the .def file).
using QueryUserActionInterfaceFn = ILumoraHWPModule* (*)();
using IsAccessiblePathFn = int (*)(int, int, int, int);

// Toolbar bitmap resources: small normal, small grey, large normal, large grey.
inline constexpr int kSmallNormalStripId = 8000;
inline constexpr int kSmallGreyStripId = 8001;
inline constexpr int kLargeNormalStripId = 8002;
inline constexpr int kLargeGreyStripId = 8003;
