#include <array>
#include <mutex>
#include <optional>

#include "hwp/char_shape_apply.h"
#include "common/text.h"

namespace {

constexpr const char16_t* kProbeNames[] = {u"Solid", u"Single", u"SingleLine", u"Line", u"Normal"};
constexpr int32_t kManualStrikeType = 1;

struct ProbeResult {
  int32_t value = kManualStrikeType;
  std::u16string diagnostic;
};

std::mutex gProbeMutex;
std::optional<ProbeResult> gProbe;

// Asks StrikeOutTypeValue for `name`; the entry text tells a host error apart.
bool AskStrikeType(CHwpObject& hwp, const char16_t* name, int32_t* value, std::u16string* entry) {
  std::array<Variant, 1> args{Variant::Str(name)};
  Variant result;
  HResult hr = kEFail;
  try {
    hr = hwp.InvokeId(hwp_dispid::kStrikeOutTypeValue, InvokeKind::Method, args, &result);
  } catch (...) {
    *entry = Format16(u"%s=exception", name);
    return false;
  }
  if (!Succeeded(hr)) {
    const char16_t* format = hr == kDispEException ? u"%s=ole_dispatch(0x%08lX)" : u"%s=ole(0x%08lX)";
    *entry = Format16(format, name, static_cast<unsigned long>(static_cast<uint32_t>(hr)));
    return false;
  }
  const Variant& v = result.Deref();
  *value = (v.IsInteger() || v.type == VarType::Bool) ? static_cast<int32_t>(v.number) : 0;
  *entry = Format16(u"%s=%ld", name, static_cast<long>(*value));
  return true;
}

ProbeResult RunProbe(CHwpObject& hwp) {
  const int32_t none = hwp.StrikeOutTypeValue(u"None");
  ProbeResult r;
  std::u16string entries, chosen;
  for (const char16_t* name : kProbeNames) {
    int32_t value = 0;
    std::u16string entry;
    const bool ok = AskStrikeType(hwp, name, &value, &entry);
    if (!entries.empty()) entries += u',';
    entries += entry;
    if (ok && chosen.empty() && value != none) {
      chosen = entry;
      r.value = value;
    }
  }
  if (chosen.empty()) chosen = u"manual1";
  r.diagnostic = u"strikeTypeProbe:" + entries + u";chosen=" + chosen;
  return r;
}

}  // namespace

bool ProbeStrikeOutType(CHwpObject& hwp, int32_t* value, std::u16string* diagnostic) {
  std::lock_guard<std::mutex> lock(gProbeMutex);
  if (!gProbe) gProbe = RunProbe(hwp);
  *value = gProbe->value;
  if (diagnostic) *diagnostic = gProbe->diagnostic;
  return true;
}

void ResetStrikeOutProbeForTesting() {
  std::lock_guard<std::mutex> lock(gProbeMutex);
  gProbe.reset();
}
