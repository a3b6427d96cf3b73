#include "addin/user_action_module_win32.h"

#include "addin/action_table.h"
#include "hwp/com_dispatch_win32.h"

// The image base of the module this code is linked into: its resource handle.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

HBITMAP LoadStrip(int id) {
  return static_cast<HBITMAP>(LoadImageW(reinterpret_cast<HINSTANCE>(&__ImageBase), MAKEINTRESOURCEW(id),
                                         IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
}

}  // namespace

CUserActionModule::CUserActionModule()
    : smallNormal_(LoadStrip(kSmallNormalStripId)),
      smallGrey_(LoadStrip(kSmallGreyStripId)),
      largeNormal_(LoadStrip(kLargeNormalStripId)),
      largeGrey_(LoadStrip(kLargeGreyStripId)) {}

CUserActionModule::~CUserActionModule() {
  for (HBITMAP b : {smallNormal_, smallGrey_, largeNormal_, largeGrey_})
    if (b) DeleteObject(b);
}

const char* CUserActionModule::GetActionId(int index) { return UserActionId(index); }

int CUserActionModule::GetActionImage(const char* id, unsigned flags, HBITMAP* image, int* index) {
  const ActionImageAnswer answer = ResolveActionImage(id, flags);
  if (!answer.answered) return 0;
  HBITMAP strip = nullptr;
  switch (answer.strip) {
    case ActionImageStrip::kSmallNormal: strip = smallNormal_; break;
    case ActionImageStrip::kSmallGrey: strip = smallGrey_; break;
    case ActionImageStrip::kLargeNormal: strip = largeNormal_; break;
    case ActionImageStrip::kLargeGrey: strip = largeGrey_; break;
    case ActionImageStrip::kNone: break;
  }
  if (answer.strip != ActionImageStrip::kNone && image) *image = strip;
  if (index) *index = answer.imageIndex;
  return 1;
}

int CUserActionModule::QueryActionState(const char* id, IDispatch* dispatch, int* state) {
  try {
    DispatchPtr wrapped = WrapComDispatch(dispatch, ComOwnership::kBorrow);
    return QueryUserActionState(id, wrapped.get(), state) ? 1 : 0;
  } catch (...) {
    // Nothing may unwind into the host.
    if (state) *state = 0;
    return FindUserAction(id) ? 1 : 0;
  }
}

int CUserActionModule::PerformAction(const char* id, IDispatch* dispatch) {
  // The host's object is borrowed for the call: no AddRef, no Release. There is no
  // UI-framework module state to switch to: resources always come from this image.
  try {
    DispatchPtr wrapped = WrapComDispatch(dispatch, ComOwnership::kBorrow);
    return PerformUserAction(id, wrapped.get());
  } catch (...) {
    // Handlers report their own failures; an escaping exception still ends the call quietly.
    return FindUserAction(id) && dispatch ? 1 : 0;
  }
}

void* CUserActionModule::ScalarDeletingDestructor(unsigned) {
  // The object is a static owned by the library and destroyed when it unloads;
  // destroying or freeing it here would leave later host calls on a dead object.
  return this;
}

CUserActionModule& TheUserActionModule() {
  // Thread-safe one-time creation; the run-time destroys it at unload.
  static CUserActionModule module;
  return module;
}
