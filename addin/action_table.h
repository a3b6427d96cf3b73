// The sixteen actions the module offers the host, and the rules by which the host's
// questions about them are answered. Portable: the Windows module object forwards
// here and only maps image strips to bitmap handles.
#pragma once

#include <cstddef>

class CHwpObject;
class DispatchObject;

using UserActionHandler = int (*)(CHwpObject&);

struct UserActionEntry {
  const char* id;               // the host-visible identifier, a GUID in braces
  int imageIndex;               // cell number in the image strips
  UserActionHandler perform;
  UserActionHandler queryState;  // null: the action has no state of its own
};

inline constexpr int kUserActionCount = 16;
extern const UserActionEntry kUserActionTable[kUserActionCount];

// Image flag bit asking for the greyed strip.
inline constexpr unsigned kActionImageGreyFlag = 0x100;

enum class ActionImageStrip { kNone, kSmallNormal, kSmallGrey, kLargeNormal, kLargeGrey };

struct ActionImageAnswer {
  bool answered = false;                           // false: write nothing, return 0
  ActionImageStrip strip = ActionImageStrip::kNone;  // kNone: leave the image output as it is
  int imageIndex = 0;
};

// The identifier of entry `index`, or null outside 0..15.
const char* UserActionId(int index);
// The entry whose identifier equals `id` byte for byte (case-sensitive); null if none.
const UserActionEntry* FindUserAction(const char* id);
// True for the four font-size identifiers, whose images are never handed out.
bool IsFontSizeActionId(const char* id);
// What GetActionImage answers for `id` and `flags`.
ActionImageAnswer ResolveActionImage(const char* id, unsigned flags);
// QueryActionState: false for an unknown id; else *state is set and true returned.
bool QueryUserActionState(const char* id, DispatchObject* dispatch, int* state);
// PerformAction: 0 for an unknown id or a null dispatch; else the handler's result.
// The dispatch object is attached to a driver for the call only, without a reference.
int PerformUserAction(const char* id, DispatchObject* dispatch);
