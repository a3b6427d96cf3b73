// The settings record: account tokens and credentials, the service address and the
// translation options, kept under HKCU\Software\Lumora (secrets protected).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The translation service's origin, used when no other base URL is configured.
inline constexpr char16_t kDefaultApiBaseUrl[] = u"https://api.lumora.ai";
inline constexpr char16_t kSettingsKey[] = u"Software\\Lumora";

struct OpenAISettings {
  std::u16string accessToken;
  std::u16string refreshToken;
  std::u16string accountEmail;
  std::u16string accountPassword;
  std::u16string deviceId;
  std::u16string apiBaseUrl;
  std::u16string model = u"gpt-5.2";
  std::u16string targetLanguage = u"English";
  std::u16string promptSuffix;
  uint32_t batchSize = 25;
};

// Loads a fresh record (defaults, normalisation, migrations); never fails.
OpenAISettings LoadSettings();
// Saves the record; silent on failure.
void SaveSettings(const OpenAISettings& settings);
// Saves only the session's values (tokens, e-mail, password, device id), so a run
// that renews its tokens never writes back options changed elsewhere meanwhile.
void SaveAccountValues(const OpenAISettings& settings);
// Saves only the translation options (base URL, model, language, prompt, batch size).
void SaveTranslationOptions(const OpenAISettings& settings);

// Value names under kSettingsKey.
inline constexpr char16_t kAccessTokenEncName[] = u"OpenAIApiKeyEncV1";
inline constexpr char16_t kAccessTokenName[] = u"OpenAIApiKey";
inline constexpr char16_t kRefreshTokenEncName[] = u"LumoraHWPRefreshTokenEncV1";
inline constexpr char16_t kRefreshTokenName[] = u"LumoraHWPRefreshToken";
inline constexpr char16_t kAccountEmailName[] = u"LumoraAccountEmail";
inline constexpr char16_t kAccountPasswordEncName[] = u"LumoraAccountPasswordEncV1";
inline constexpr char16_t kAccountPasswordName[] = u"LumoraAccountPassword";
inline constexpr char16_t kDeviceIdName[] = u"LumoraHWPDeviceId";
inline constexpr char16_t kApiBaseUrlName[] = u"LumoraApiBaseUrl";
inline constexpr char16_t kModelName[] = u"OpenAIModel";
inline constexpr char16_t kTargetLanguageName[] = u"OpenAITargetLanguage";
inline constexpr char16_t kPromptSuffixUtf16Name[] = u"PromptSuffixUtf16";
inline constexpr char16_t kPromptSuffixName[] = u"PromptSuffix";
inline constexpr char16_t kBatchSizeName[] = u"OpenAIBatchSize";

inline constexpr char16_t kDefaultModel[] = u"gpt-5.2";
inline constexpr char16_t kDefaultTargetLanguage[] = u"English";
inline constexpr uint32_t kDefaultBatchSize = 25;
inline constexpr uint32_t kMaxBatchSize = 1000;

// Protects `text` (as UTF-8) for the current user; false with an error text.
bool ProtectSecret(std::u16string_view text, std::vector<uint8_t>& blob, std::u16string& error);
// Opens a protected secret (also the older UTF-16 form); an empty blob is empty text.
bool UnprotectSecret(std::span<const uint8_t> blob, std::u16string& text, std::u16string& error);
// The secret under `protectedName`, else the plain `legacyName` (which is then migrated).
std::u16string LoadProtectedValue(std::u16string_view key, std::u16string_view protectedName,
                                  std::u16string_view legacyName);
// Stores the secret protected (plain only when protection fails); empty text deletes both.
void SaveProtectedValue(std::u16string_view key, std::u16string_view protectedName, std::u16string_view legacyName,
                        std::u16string_view text);
// A terminated REG_SZ/REG_EXPAND_SZ (not expanded); false when missing or malformed.
bool ReadRegString(std::u16string_view key, std::u16string_view name, std::u16string& text);
// OpenAIBatchSize as a DWORD or a decimal string; 25 when missing or unreadable.
uint32_t ReadBatchSize(std::u16string_view key);
// The prompt suffix, preferring the exact UTF-16 copy; false when neither value exists.
bool ReadPromptSuffix(std::u16string_view key, std::u16string& text);
// Writes PromptSuffix and its UTF-16 copy (deleted for an empty text).
void WritePromptSuffix(std::u16string_view key, std::u16string_view text);
// Rewrites the stored values in their canonical form (defaults, ranges, model alias).
void NormalizeStoredSettings(std::u16string_view key);
