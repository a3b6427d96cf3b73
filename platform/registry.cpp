#include "platform/registry.h"

#include <atomic>
#include <cstring>
#include <mutex>

RegValue RegSz(std::u16string_view text) {
  RegValue v{RegType::Sz, {}};
  v.data.resize((text.size() + 1) * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    v.data[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    v.data[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  return v;
}

RegValue RegDword(uint32_t value) {
  return RegValue{RegType::Dword,
                  {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                   static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)}};
}

RegValue RegBinary(std::vector<uint8_t> bytes) { return RegValue{RegType::Binary, std::move(bytes)}; }

std::optional<std::u16string> RegValueText(const RegValue& value) {
  if (value.type != RegType::Sz && value.type != RegType::ExpandSz) return std::nullopt;
  std::u16string text;
  for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
    const char16_t c = static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

std::optional<uint32_t> RegValueDword(const RegValue& value) {
  if (value.type != RegType::Dword || value.data.size() != 4) return std::nullopt;
  uint32_t v;
  std::memcpy(&v, value.data.data(), 4);
  return v;
}

std::optional<RegValue> RegistryStore::GetValue(std::u16string_view key, std::u16string_view name) {
  RegRead read = ReadValue(key, name);
  if (read.code != kRegOk) return std::nullopt;
  return std::move(read.value);
}

namespace {
std::atomic<RegistryStore*> g_override{nullptr};
}

RegistryStore& Registry() {
  if (RegistryStore* o = g_override.load()) return *o;
  static std::unique_ptr<RegistryStore> platform = MakePlatformRegistry();
  return *platform;
}

RegistryStore* SetRegistryOverride(RegistryStore* store) { return g_override.exchange(store); }
