// The registry states that decide whether the debug log is on, shared by the
// native tests (in-memory registry) and the Windows tests (the real registry).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "diag/debuglog.h"
#include "platform/registry.h"

namespace debuglog_cases {

struct SwitchCase {
  const char* name;
  bool createKey;
  std::optional<RegValue> enableDebug;
  std::optional<RegValue> debugTrace;
  bool expectOn;
};

inline const std::vector<SwitchCase>& SwitchCases() {
  static const std::vector<SwitchCase> cases = {
      {"NoKey", false, std::nullopt, std::nullopt, false},
      {"EmptyKey", true, std::nullopt, std::nullopt, false},
      {"EnableDebugOn", true, RegDword(1), std::nullopt, true},
      {"EnableDebugAnyNonZero", true, RegDword(0x80000000u), std::nullopt, true},
      {"EnableDebugOffWinsOverTrace", true, RegDword(0), RegDword(1), false},
      {"EnableDebugStringIgnoredTraceOn", true, RegSz(u"1"), RegDword(1), true},
      {"EnableDebugStringIgnoredTraceMissing", true, RegSz(u"1"), std::nullopt, false},
      {"DebugTraceOn", true, std::nullopt, RegDword(2), true},
      {"DebugTraceOff", true, std::nullopt, RegDword(0), false},
      {"DebugTraceBinaryIgnored", true, std::nullopt, RegBinary({1, 0, 0, 0}), false},
  };
  return cases;
}

inline std::string CaseName(const testing::TestParamInfo<SwitchCase>& info) { return info.param.name; }
inline void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

// Puts the switch key into the state of `c`.
inline void Apply(RegistryStore& store, const SwitchCase& c) {
  store.DeleteTree(kDebugSwitchKey);
  if (c.createKey) store.CreateKey(kDebugSwitchKey);
  if (c.enableDebug) store.SetValue(kDebugSwitchKey, u"EnableDebug", *c.enableDebug);
  if (c.debugTrace) store.SetValue(kDebugSwitchKey, u"DebugTrace", *c.debugTrace);
}

}  // namespace debuglog_cases
