// Account secrets: UTF-8 protected with the account entropy; blobs of an older
// version hold UTF-16LE protected with the rules entropy and are still read.
#include "common/text.h"
#include "settings/protect.h"
#include "settings/secret_params.h"
#include "settings/settings.h"
#include "settings/text_util.h"

namespace {
constexpr char16_t kUtf8ConversionError[] = u"DPAPI encryption failed: UTF-8 conversion error.";
constexpr char16_t kEncryptionFailed[] = u"DPAPI encryption failed (code %lu).";
constexpr char16_t kDecryptionFailed[] = u"DPAPI decryption failed.";
}  // namespace

bool ProtectSecret(std::u16string_view text, std::vector<uint8_t>& blob, std::u16string& error) {
  const std::string utf8 = Utf16ToUtf8(text);
  if (!text.empty() && utf8.empty()) {
    error = kUtf8ConversionError;
    return false;
  }
  uint32_t code = 0;
  std::vector<uint8_t> out;
  if (!Protector().Protect(AsciiBytes(utf8), kAccountSecretDescription, AsciiBytes(kAccountSecretEntropy),
                           kProtectUiForbidden, out, code)) {
    error = Format16(kEncryptionFailed, static_cast<unsigned long>(code));
    return false;
  }
  blob = std::move(out);
  return true;
}

bool UnprotectSecret(std::span<const uint8_t> blob, std::u16string& text, std::u16string& error) {
  if (blob.empty()) {
    text.clear();
    return true;
  }
  std::vector<uint8_t> plain;
  uint32_t code = 0;
  if (Protector().Unprotect(blob, AsciiBytes(kAccountSecretEntropy), kProtectUiForbidden, plain, code)) {
    std::u16string decoded;
    if (DecodeUtf8Strict(plain, decoded)) {
      text = std::move(decoded);
      return true;
    }
  }
  plain.clear();
  if (Protector().Unprotect(blob, AsciiBytes(kRulesEntropy), kProtectUiForbidden, plain, code) &&
      plain.size() % 2 == 0) {
    text = FromUtf16LeBytes(plain);
    return true;
  }
  error = kDecryptionFailed;
  return false;
}
