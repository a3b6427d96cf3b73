// Installation identifiers: request/device ids and the per-user machine id.
#include "common/text.h"
#include "platform/env.h"
#include "platform/registry.h"
#include "service/service_text.h"
#include "service/session.h"

namespace {
constexpr size_t kIdentifierUnits = 36;
}  // namespace

std::u16string NewClientId() {
  std::u16string id;
  for (char16_t c : TrimServiceText(Env().NewGuid()))
    if (c != u'{' && c != u'}') id += c;
  if (id.size() == kIdentifierUnits) return id;
  return Format16(u"hwp-%llu", static_cast<unsigned long long>(Env().TickCount64()));
}

std::u16string GetOrCreateMachineId() {
  std::u16string stored;
  if (ReadRegString(kSettingsKey, kMachineIdValue, stored)) {
    std::u16string id = TrimServiceText(stored);
    if (!id.empty()) return id;
  }
  RegistryStore& registry = Registry();
  std::u16string id = NewClientId();
  if (registry.CreateKey(kSettingsKey)) registry.SetValue(kSettingsKey, kMachineIdValue, RegSz(id));
  return id;
}
