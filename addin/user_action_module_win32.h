// The module object: answers the host's questions from the action table and owns
// the four toolbar bitmaps.
#pragma once

#include "addin/module_win32.h"

class CUserActionModule final : public ILumoraHWPModule {
 public:
  // Loads the four strips from the module's resources; a failed load stays null.
  CUserActionModule();
  // Deletes the bitmaps that loaded.
  ~CUserActionModule();
  CUserActionModule(const CUserActionModule&) = delete;
  CUserActionModule& operator=(const CUserActionModule&) = delete;

  const char* LUMORA_THISCALL GetActionId(int index) override;
  int LUMORA_THISCALL GetActionImage(const char* id, unsigned flags, HBITMAP* image, int* index) override;
  int LUMORA_THISCALL QueryActionState(const char* id, IDispatch* dispatch, int* state) override;
  int LUMORA_THISCALL PerformAction(const char* id, IDispatch* dispatch) override;
  void* LUMORA_THISCALL ScalarDeletingDestructor(unsigned flags) override;

 private:
  HBITMAP smallNormal_ = nullptr;
  HBITMAP smallGrey_ = nullptr;
  HBITMAP largeNormal_ = nullptr;
  HBITMAP largeGrey_ = nullptr;
};

// The single module object, created on first use and destroyed when the library unloads.
CUserActionModule& TheUserActionModule();
