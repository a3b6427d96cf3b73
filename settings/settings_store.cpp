// Loading and saving the settings record under HKCU\Software\Lumora.
#include "platform/registry.h"
#include "settings/settings.h"
#include "settings/text_util.h"

namespace {

constexpr std::u16string_view kMiniModelPrefix = u"gpt-5.2-mini";

// Stored model names of the retired mini model load as the default model.
std::u16string CanonicalModel(std::u16string_view stored) {
  std::u16string model = TrimBlanks(stored);
  if (model.empty()) return kDefaultModel;
  if (AsciiLowerText(model).starts_with(kMiniModelPrefix)) return kDefaultModel;
  return model;
}

std::u16string OrDefault(std::u16string_view stored, std::u16string_view fallback) {
  std::u16string text = TrimBlanks(stored);
  return text.empty() ? std::u16string(fallback) : text;
}

std::u16string ReadOr(std::u16string_view key, std::u16string_view name, std::u16string_view fallback) {
  std::u16string text;
  return ReadRegString(key, name, text) ? text : std::u16string(fallback);
}

}  // namespace

void NormalizeStoredSettings(std::u16string_view key) {
  RegistryStore& reg = Registry();
  reg.SetValue(key, kApiBaseUrlName,
               RegSz(OrDefault(ReadOr(key, kApiBaseUrlName, kDefaultApiBaseUrl), kDefaultApiBaseUrl)));
  reg.SetValue(key, kModelName, RegSz(CanonicalModel(ReadOr(key, kModelName, kDefaultModel))));
  reg.SetValue(key, kTargetLanguageName,
               RegSz(OrDefault(ReadOr(key, kTargetLanguageName, kDefaultTargetLanguage), kDefaultTargetLanguage)));
  const uint32_t batch = ReadBatchSize(key);
  reg.SetValue(key, kBatchSizeName, RegDword(batch == 0 || batch > kMaxBatchSize ? kDefaultBatchSize : batch));
  std::u16string suffix;
  if (!ReadPromptSuffix(key, suffix)) suffix.clear();
  WritePromptSuffix(key, suffix);
}

OpenAISettings LoadSettings() {
  OpenAISettings s;
  if (!Registry().CreateKey(kSettingsKey)) return s;
  const std::u16string_view key = kSettingsKey;
  NormalizeStoredSettings(key);
  s.accessToken = TrimBlanks(LoadProtectedValue(key, kAccessTokenEncName, kAccessTokenName));
  s.refreshToken = TrimBlanks(LoadProtectedValue(key, kRefreshTokenEncName, kRefreshTokenName));
  s.accountEmail = TrimBlanks(ReadOr(key, kAccountEmailName, u""));
  // Blanks around a password are part of it.
  s.accountPassword = LoadProtectedValue(key, kAccountPasswordEncName, kAccountPasswordName);
  s.deviceId = TrimBlanks(ReadOr(key, kDeviceIdName, u""));
  s.apiBaseUrl = OrDefault(ReadOr(key, kApiBaseUrlName, u""), kDefaultApiBaseUrl);
  s.model = CanonicalModel(ReadOr(key, kModelName, u""));
  s.targetLanguage = OrDefault(ReadOr(key, kTargetLanguageName, u""), kDefaultTargetLanguage);
  if (!ReadPromptSuffix(key, s.promptSuffix)) s.promptSuffix.clear();
  const uint32_t batch = ReadBatchSize(key);
  s.batchSize = static_cast<int32_t>(batch) < 1 ? kDefaultBatchSize : batch > kMaxBatchSize ? kMaxBatchSize : batch;
  return s;
}

void SaveAccountValues(const OpenAISettings& s) {
  if (!Registry().CreateKey(kSettingsKey)) return;
  const std::u16string_view key = kSettingsKey;
  SaveProtectedValue(key, kAccessTokenEncName, kAccessTokenName, s.accessToken);
  SaveProtectedValue(key, kRefreshTokenEncName, kRefreshTokenName, s.refreshToken);
  Registry().SetValue(key, kAccountEmailName, RegSz(s.accountEmail));
  SaveProtectedValue(key, kAccountPasswordEncName, kAccountPasswordName, s.accountPassword);
  Registry().SetValue(key, kDeviceIdName, RegSz(s.deviceId));
}

void SaveTranslationOptions(const OpenAISettings& s) {
  if (!Registry().CreateKey(kSettingsKey)) return;
  const std::u16string_view key = kSettingsKey;
  RegistryStore& reg = Registry();
  reg.SetValue(key, kApiBaseUrlName, RegSz(OrDefault(s.apiBaseUrl, kDefaultApiBaseUrl)));
  reg.SetValue(key, kModelName, RegSz(CanonicalModel(s.model)));
  reg.SetValue(key, kTargetLanguageName, RegSz(OrDefault(s.targetLanguage, kDefaultTargetLanguage)));
  WritePromptSuffix(key, s.promptSuffix);
  reg.SetValue(key, kBatchSizeName,
               RegDword(s.batchSize == 0 ? kDefaultBatchSize : s.batchSize >= kMaxBatchSize ? kMaxBatchSize : s.batchSize));
}

void SaveSettings(const OpenAISettings& s) {
  SaveAccountValues(s);
  SaveTranslationOptions(s);
}
