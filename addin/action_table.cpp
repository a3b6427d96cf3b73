#include "addin/action_table.h"

#include <cstring>

#include "addin/action_handlers.h"
#include "hwp/hwp_object.h"

namespace {
constexpr int kAddinIcon = 64;
constexpr int kFontSizeUpIcon = 194;
constexpr int kFontSizeDownIcon = 202;
}  // namespace

const UserActionEntry kUserActionTable[kUserActionCount] = {
    {"{B91A2981-A001-44a9-933F-5BF70A747967}", 0, OnUserActionNoOp, nullptr},
    {"{3E4DC866-051C-4989-820E-DADC1E6264B9}", 0, RegisterHostCommands, nullptr},
    {"{752C9DDE-6AB6-40EA-8C3F-DB18D2779482}", kAddinIcon, OnUserActionTranslate, nullptr},
    {"{64B5DAFA-F5E2-4035-9ACF-522946227C80}", kAddinIcon, OnUserActionTranslate, nullptr},
    {"{2E0C3F8A-06AB-4A73-8D5F-66EE94D63E5C}", kAddinIcon, OnUserActionTranslate2, nullptr},
    {"{5A305A5A-C38E-4ED8-B4D7-1A31C82C8D4E}", kAddinIcon, OnUserActionTranslate2, nullptr},
    {"{260D7A9E-794F-480E-BFD1-64C4FD36CDD2}", kAddinIcon, OnUserActionVelaTranslate, nullptr},
    {"{81362152-E7F7-489E-B593-E4E3E11808FC}", kAddinIcon, OnUserActionVelaTranslate, nullptr},
    {"{7BE8DCA4-9FE3-460D-9E50-4F85F671AA4B}", kFontSizeUpIcon, OnUserActionFontSizeUp, nullptr},
    {"{49F68A3A-95B5-4F88-B30B-6D3E8CE04A4A}", kFontSizeUpIcon, OnUserActionFontSizeUp, nullptr},
    {"{2C37E401-4B1D-4E12-8A45-6AE1C1A99CA1}", kFontSizeDownIcon, OnUserActionFontSizeDown, nullptr},
    {"{D7D78999-5228-43D4-B09B-876A72A28E0A}", kFontSizeDownIcon, OnUserActionFontSizeDown, nullptr},
    {"{A8B33B7A-DC14-4A5F-9972-17C55EE6410A}", kAddinIcon, OnUserActionSettings, nullptr},
    {"{A6471B3C-2A66-4E93-8DC4-BB0A75A2DE31}", kAddinIcon, OnUserActionSettings, nullptr},
    {"{FE9D41D8-5A45-49C0-8B95-0CA4D1B4532E}", kAddinIcon, OnUserActionPrompt, nullptr},
    {"{1546F6CD-17F2-45A8-B95E-1142794470E7}", kAddinIcon, OnUserActionPrompt, nullptr},
};

namespace {

int FindIndex(const char* id) {
  if (!id) return -1;
  for (int i = 0; i < kUserActionCount; ++i)
    if (std::strcmp(kUserActionTable[i].id, id) == 0) return i;
  return -1;
}

// Small-toolbar identifiers come first in each pair, command-bar (large) ones second.
enum class StripSet { kNone, kSmall, kLarge };

StripSet StripSetOf(int index) {
  switch (index) {
    case 2: case 4: case 6: case 12: case 14: return StripSet::kSmall;
    case 3: case 5: case 7: case 13: case 15: return StripSet::kLarge;
    default: return StripSet::kNone;
  }
}

}  // namespace

const char* UserActionId(int index) {
  return (index >= 0 && index < kUserActionCount) ? kUserActionTable[index].id : nullptr;
}

const UserActionEntry* FindUserAction(const char* id) {
  const int i = FindIndex(id);
  return i < 0 ? nullptr : &kUserActionTable[i];
}

bool IsFontSizeActionId(const char* id) {
  const int i = FindIndex(id);
  return i >= 8 && i <= 11;
}

ActionImageAnswer ResolveActionImage(const char* id, unsigned flags) {
  ActionImageAnswer answer;
  const int i = FindIndex(id);
  if (i < 0 || IsFontSizeActionId(id)) return answer;
  const bool grey = (flags & kActionImageGreyFlag) != 0;
  switch (StripSetOf(i)) {
    case StripSet::kSmall: answer.strip = grey ? ActionImageStrip::kSmallGrey : ActionImageStrip::kSmallNormal; break;
    case StripSet::kLarge: answer.strip = grey ? ActionImageStrip::kLargeGrey : ActionImageStrip::kLargeNormal; break;
    case StripSet::kNone: break;
  }
  answer.answered = true;
  answer.imageIndex = kUserActionTable[i].imageIndex;
  return answer;
}

bool QueryUserActionState(const char* id, DispatchObject* dispatch, int* state) {
  const UserActionEntry* entry = FindUserAction(id);
  if (!entry) return false;
  int value = 0;
  if (entry->queryState && dispatch) {
    CHwpObject hwp;
    hwp.AttachDispatch(dispatch);
    value = entry->queryState(hwp);
    hwp.DetachDispatch();
  }
  if (state) *state = value;
  return true;
}

int PerformUserAction(const char* id, DispatchObject* dispatch) {
  const UserActionEntry* entry = FindUserAction(id);
  if (!entry) return 0;
  CHwpObject hwp;
  hwp.AttachDispatch(dispatch);
  if (hwp.IsNull()) return 0;
  const int result = entry->perform(hwp);
  hwp.DetachDispatch();
  return result;
}
