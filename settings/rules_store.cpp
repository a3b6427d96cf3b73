// The redaction rules in the registry: one protected UTF-8 payload.
#include "common/text.h"
#include "platform/registry.h"
#include "settings/protect.h"
#include "settings/redaction_rules.h"
#include "settings/secret_params.h"

namespace {

constexpr char16_t kOpenKeyFailed[] = u"Could not open or create HKCU\\Software\\Lumora\\Redact.";
constexpr char16_t kReadValueFailed[] = u"Could not read redaction rules registry value (code %ld).";
constexpr char16_t kDecryptFailed[] = u"Redaction rules could not be decrypted (code %lu).";
constexpr char16_t kNotUtf8[] = u"Redaction rules payload was decrypted but is not valid UTF-8.";
constexpr char16_t kEncodeFailed[] = u"Failed to encode redaction payload as UTF-8.";
constexpr char16_t kEncryptFailed[] = u"Redaction payload encryption failed (code %lu).";
constexpr char16_t kWriteFailed[] = u"Could not write encrypted redaction rules.";
constexpr char16_t kResetFailed[] = u"Could not reset encrypted redaction rules (code %ld).";
constexpr char16_t kReadBlobFailed[] = u"Could not read redaction rules registry blob.";
constexpr long kErrorInvalidData = 13;  // a value of the wrong type

}  // namespace

bool LoadRedactionRules(RedactionRules& rules, std::u16string& error) {
  if (!Registry().CreateKey(kRedactKey)) return error = kOpenKeyFailed, false;
  // Only a value that is not there means "no rules": one that cannot be read must
  // not quietly turn redaction off.
  const RegRead read = Registry().ReadValue(kRedactKey, kRulesValueName);
  if (read.code == kRegNotFound) {
    rules = RedactionRules{};
    return true;
  }
  if (read.code != kRegOk && !read.bytesFailed) return error = Format16(kReadValueFailed, read.code), false;
  const RegValue& value = read.value;
  if (value.type != RegType::Binary) return error = Format16(kReadValueFailed, kErrorInvalidData), false;
  if (read.bytesFailed) return error = kReadBlobFailed, false;
  if (value.data.empty()) {
    rules = RedactionRules{};
    return true;
  }
  std::vector<uint8_t> plain;
  uint32_t code = 0;
  if (!Protector().Unprotect(value.data, AsciiBytes(kRulesEntropy), kProtectUiForbidden, plain, code)) {
    return error = Format16(kDecryptFailed, static_cast<unsigned long>(code)), false;
  }
  const std::string_view utf8(reinterpret_cast<const char*>(plain.data()), plain.size());
  const std::u16string payload = Utf8ToUtf16(utf8);
  if (!utf8.empty() && payload.empty()) return error = kNotUtf8, false;
  return ParseRulesPayload(payload, rules, error);
}

bool SaveRedactionRules(const RedactionRules& rules, std::u16string& error) {
  RedactionRules kept{rules.autoRedactEmail, {}};
  for (const RedactionRule& r : rules.rules) {
    if (!r.matchText.empty()) kept.rules.push_back(r);
  }
  const std::u16string payload = SerializeRulesPayload(kept);
  const std::string utf8 = Utf16ToUtf8(payload);
  if (utf8.empty()) return error = kEncodeFailed, false;
  std::vector<uint8_t> blob;
  uint32_t code = 0;
  if (!Protector().Protect(AsciiBytes(utf8), kRulesDescription, AsciiBytes(kRulesEntropy), kProtectUiForbidden, blob,
                           code)) {
    return error = Format16(kEncryptFailed, static_cast<unsigned long>(code)), false;
  }
  if (!Registry().CreateKey(kRedactKey)) return error = kOpenKeyFailed, false;
  if (!Registry().SetValue(kRedactKey, kRulesValueName, RegBinary(std::move(blob)))) return error = kWriteFailed, false;
  return true;
}

bool ResetRedactionRules(std::u16string& error) {
  if (!Registry().CreateKey(kRedactKey)) return error = kOpenKeyFailed, false;
  const long code = Registry().RemoveValue(kRedactKey, kRulesValueName);
  if (code == kRegOk || code == kRegNotFound) return true;
  return error = Format16(kResetFailed, code), false;
}
