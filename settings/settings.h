// The settings record: account tokens and credentials, the service address and the
// translation options, kept under HKCU\Software\Lumora (secrets protected).
#pragma once

#include <cstdint>
#include <string>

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
