// Installation identifiers: request/device ids and the per-user machine id.
#include "common/text.h"
#include "platform/env.h"
#include "platform/registry.h"
#include "service/service_text.h"
#include "service/session.h"

namespace {

constexpr size_t kIdentifierUnits = 36;

// A REG_SZ/REG_EXPAND_SZ that ends with its terminating zero; nullopt otherwise.
std::optional<std::u16string> ReadTerminatedString(const std::optional<RegValue>& value) {
  if (!value || (value->type != RegType::Sz && value->type != RegType::ExpandSz)) return std::nullopt;
  const std::vector<uint8_t>& data = value->data;
  if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)
    return std::nullopt;
  return RegValueText(*value);
}

}  // namespace

std::u16string NewClientId() {
  std::u16string id;
  for (char16_t c : TrimServiceText(Env().NewGuid()))
    if (c != u'{' && c != u'}') id += c;
  if (id.size() == kIdentifierUnits) return id;
  return Format16(u"hwp-%llu", static_cast<unsigned long long>(Env().TickCount64()));
}

std::u16string GetOrCreateMachineId() {
  RegistryStore& registry = Registry();
  if (auto stored = ReadTerminatedString(registry.GetValue(kSettingsKey, kMachineIdValue))) {
    std::u16string id = TrimServiceText(*stored);
    if (!id.empty()) return id;
  }
  std::u16string id = NewClientId();
  if (registry.CreateKey(kSettingsKey)) registry.SetValue(kSettingsKey, kMachineIdValue, RegSz(id));
  return id;
}
