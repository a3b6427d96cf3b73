#include "support/scripted_host.h"

namespace lumora_test {

namespace {
constexpr DispId kGetSelectedPosId = 777;
}

HResult ScriptedPosSet::Invoke(DispId id, InvokeKind, std::span<Variant>, Variant* result) {
  if (id != hwp_dispid::kClone || cloneFails) return kDispEMemberNotFound;
  *result = Variant::Object(MakeRef<ScriptedPosSet>(pos));
  return kSOk;
}

HResult ScriptedHost::GetIdOfName(std::u16string_view name, DispId* id) {
  ++nameLookups[std::u16string(name)];
  if (name == u"GetSelectedPos") {
    *id = kGetSelectedPosId;
    return kSOk;
  }
  return kDispEUnknownName;
}

HResult ScriptedHost::Invoke(DispId id, InvokeKind, std::span<Variant> args, Variant* result) {
  auto arg = [&](size_t i) { return static_cast<int32_t>(args[i].Deref().number); };
  switch (id) {
    case hwp_dispid::kInitScan:
      next = 0;
      *result = Variant::Bool(initScanResult);
      return kSOk;
    case hwp_dispid::kGetText: {
      ++getTextCalls;
      ScanStep step{terminalCode, u"", scanPos};
      if (next < steps.size()) step = steps[next++];
      scanPos = step.caret;
      *args[0].ref = Variant::Str(step.text);
      *result = Variant::I4(step.code);
      return kSOk;
    }
    case hwp_dispid::kEndScan:
      ++endScanCalls;
      return kSOk;
    case hwp_dispid::kMovePos:
      if (arg(0) == kMoveScanPos) {
        if (moveScanFailures > 0) {
          --moveScanFailures;
          *result = Variant::Bool(false);
          return kSOk;
        }
        caret = scanPos;
      } else if (fixedMovesFail) {
        *result = Variant::Bool(false);
        return kSOk;
      }
      *result = Variant::Bool(true);
      return kSOk;
    case hwp_dispid::kGetPos:
      *args[0].ref = Variant::I4(caret.list);
      *args[1].ref = Variant::I4(caret.para);
      *args[2].ref = Variant::I4(caret.pos);
      return kSOk;
    case hwp_dispid::kSetPos:
      caret = HwpPos{arg(0), arg(1), arg(2)};
      *result = Variant::Bool(true);
      return kSOk;
    case hwp_dispid::kGetPosBySet: {
      if (noPosSet) return kSOk;
      auto set = MakeRef<ScriptedPosSet>(caret);
      set->cloneFails = cloneFails;
      *result = Variant::Object(set);
      return kSOk;
    }
    case hwp_dispid::kSetPosBySet: {
      auto* set = static_cast<ScriptedPosSet*>(args[0].object.get());
      if (set) caret = set->pos;
      *result = Variant::Bool(set != nullptr);
      return kSOk;
    }
    case hwp_dispid::kRun:
      runs.push_back(args[0].text);
      *result = Variant::Bool(true);
      return kSOk;
    case hwp_dispid::kSelectionMode:
      *result = Variant::I4(0);
      return kSOk;
    default:
      return kSOk;
  }
}

std::vector<ScanStep> ParagraphSteps(const std::vector<std::u16string>& texts) {
  std::vector<ScanStep> steps;
  int32_t para = 0;
  for (const std::u16string& t : texts) {
    const HwpPos end{0, para, static_cast<int32_t>(t.size())};
    steps.push_back({2, t, end});
    steps.push_back({3, u"", end});
    ++para;
  }
  return steps;
}

}  // namespace lumora_test
