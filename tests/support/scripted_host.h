// A host object that plays back a scripted text scan, for the walk's edge cases:
// each GetText answers the next step and puts the scan position at its caret.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "hwp/dispatch.h"
#include "hwp/hwp_object.h"

namespace lumora_test {

struct ScanStep {
  int32_t code = 2;
  std::u16string text;
  HwpPos caret;  // the scan position after this piece
};

// A position parameter set; counts live instances so tests can check releases.
class ScriptedPosSet : public RefCountedDispatch {
 public:
  explicit ScriptedPosSet(HwpPos p) : pos(p) { ++live; }
  ~ScriptedPosSet() override { --live; }
  HResult GetIdOfName(std::u16string_view, DispId*) override { return kDispEUnknownName; }
  HResult Invoke(DispId id, InvokeKind, std::span<Variant>, Variant* result) override;

  HwpPos pos;
  bool cloneFails = false;
  static inline int live = 0;
};

class ScriptedHost : public RefCountedDispatch {
 public:
  HResult GetIdOfName(std::u16string_view name, DispId* id) override;
  HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override;

  std::vector<ScanStep> steps;
  bool initScanResult = true;
  int32_t terminalCode = 0;      // answered once the steps run out
  int moveScanFailures = 0;      // MovePos(201) calls to fail before any succeeds
  bool fixedMovesFail = false;   // MovePos to the root list or document start fails
  bool noPosSet = false;         // GetPosBySet answers nothing
  bool cloneFails = false;       // its sets cannot be cloned
  HwpPos caret;
  HwpPos scanPos;
  size_t next = 0;
  int endScanCalls = 0;
  int getTextCalls = 0;
  std::vector<std::u16string> runs;
  std::map<std::u16string, int> nameLookups;
};

// Steps for one paragraph per text: (2, text) then (3, "") in list 0.
std::vector<ScanStep> ParagraphSteps(const std::vector<std::u16string>& texts);

}  // namespace lumora_test
