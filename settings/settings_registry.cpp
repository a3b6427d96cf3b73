// Typed reads and writes of the settings values through the registry seam.
#include "platform/registry.h"
#include "settings/settings.h"
#include "settings/text_util.h"

namespace {

std::optional<uint32_t> ParseDecimal(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull + 1;  // saturate; out of range either way
  }
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
}

}  // namespace

bool ReadRegString(std::u16string_view key, std::u16string_view name, std::u16string& text) {
  const std::optional<RegValue> value = Registry().GetValue(key, name);
  if (!value || (value->type != RegType::Sz && value->type != RegType::ExpandSz)) return false;
  const std::vector<uint8_t>& d = value->data;
  if (d.size() < 2 || d.size() % 2 != 0 || d[d.size() - 1] != 0 || d[d.size() - 2] != 0) return false;
  text = *RegValueText(*value);
  return true;
}

uint32_t ReadBatchSize(std::u16string_view key) {
  const std::optional<RegValue> value = Registry().GetValue(key, kBatchSizeName);
  if (value) {
    if (std::optional<uint32_t> dword = RegValueDword(*value)) return *dword;
  }
  std::u16string text;
  if (!ReadRegString(key, kBatchSizeName, text)) return kDefaultBatchSize;
  return ParseDecimal(TrimBlanks(text)).value_or(kDefaultBatchSize);
}

bool ReadPromptSuffix(std::u16string_view key, std::u16string& text) {
  const std::optional<RegValue> copy = Registry().GetValue(key, kPromptSuffixUtf16Name);
  if (copy && copy->type == RegType::Binary && copy->data.size() >= 2) {
    text = FromUtf16LeBytes(copy->data);
    return true;
  }
  return ReadRegString(key, kPromptSuffixName, text);
}

void WritePromptSuffix(std::u16string_view key, std::u16string_view text) {
  Registry().SetValue(key, kPromptSuffixName, RegSz(text));
  if (text.empty()) {
    Registry().DeleteValue(key, kPromptSuffixUtf16Name);
  } else {
    Registry().SetValue(key, kPromptSuffixUtf16Name, RegBinary(Utf16LeBytes(text)));
  }
}

std::u16string LoadProtectedValue(std::u16string_view key, std::u16string_view protectedName,
                                  std::u16string_view legacyName) {
  const std::optional<RegValue> blob = Registry().GetValue(key, protectedName);
  if (blob && blob->type == RegType::Binary && !blob->data.empty()) {
    std::u16string text, error;
    if (UnprotectSecret(blob->data, text, error)) return text;
  }
  std::u16string plain;
  if (!ReadRegString(key, legacyName, plain)) plain.clear();
  if (!plain.empty()) {
    std::vector<uint8_t> sealed;
    std::u16string error;
    if (ProtectSecret(plain, sealed, error)) {
      Registry().SetValue(key, protectedName, RegBinary(std::move(sealed)));
      Registry().DeleteValue(key, legacyName);
    }
  }
  return plain;
}

void SaveProtectedValue(std::u16string_view key, std::u16string_view protectedName, std::u16string_view legacyName,
                        std::u16string_view text) {
  if (text.empty()) {
    Registry().DeleteValue(key, protectedName);
    Registry().DeleteValue(key, legacyName);
    return;
  }
  std::vector<uint8_t> sealed;
  std::u16string error;
  if (ProtectSecret(text, sealed, error)) {
    Registry().SetValue(key, protectedName, RegBinary(std::move(sealed)));
    Registry().DeleteValue(key, legacyName);
  } else {
    // An older protected value would win over the plain one at the next load and
    // bring back a stale secret, so it goes.
    Registry().SetValue(key, legacyName, RegSz(text));
    Registry().DeleteValue(key, protectedName);
  }
}
