// The terminal's counterparts of the settings (sign-in) and target language dialogs.
#include <mutex>

#include "common/text.h"
#include "service/session.h"
#include "settings/text_util.h"
#include "ui/language_list.h"
#include "ui/settings_form.h"
#include "ui/terminal_ui.h"

namespace {

constexpr int kAttempts = 3;

std::optional<size_t> ListNumber(const std::string& answer) {
  if (answer.empty() || answer.size() > 3) return std::nullopt;
  size_t value = 0;
  for (char c : answer) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  if (value < 1 || value > kLanguageCount) return std::nullopt;
  return value - 1;
}

std::string TrimmedUtf8(const std::string& text) { return Utf16ToUtf8(TrimBlanks(Utf8ToUtf16(text))); }

}  // namespace

bool TerminalUi::RunSettingsDialog(OpenAISettings& settings) {
  if (!io_.interactive || !io_.readLine || !io_.readSecret) return false;
  io_.writeError("Sign in to the translation service.\n");
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    const std::string stored = Utf16ToUtf8(TrimBlanks(settings.accountEmail));
    io_.writeError(stored.empty() ? "E-mail: " : "E-mail [" + stored + "]: ");
    const std::optional<std::string> typed = io_.readLine();
    if (!typed) return false;
    const std::string email = TrimmedUtf8(*typed).empty() ? stored : TrimmedUtf8(*typed);
    if (email.empty()) continue;
    const std::optional<std::string> password = io_.readSecret("Password for " + email + ": ");
    if (!password) return false;
    // The same rule as the settings dialog: new credentials forget the old tokens.
    SettingsFormValues form{Utf8ToUtf16(email), Utf8ToUtf16(*password), settings.targetLanguage,
                            Format16(u"%u", static_cast<unsigned>(settings.batchSize))};
    ApplySettingsForm(form, settings);
    SaveAccountValues(settings);
    std::u16string error;
    bool ok = false;
    {
      std::lock_guard<std::mutex> lock(SessionMutex());
      EnsureDeviceId(settings);
      ok = LoginWithPassword(settings, error);
    }
    if (ok) {
      io_.writeError("Signed in as " + Utf16ToUtf8(settings.accountEmail) + ".\n");
      return true;
    }
    io_.writeError("Sign-in failed: " + Utf16ToUtf8(error) + "\n");
    if (IsNetworkError(error)) return false;
  }
  return false;
}

bool TerminalUi::RunTargetLanguageDialog(std::u16string& language) {
  if (!io_.interactive || !io_.readLine) return false;
  const std::u16string current = NormalizeLanguageName(language);
  std::string list = "Target Translation Language:\n";
  for (size_t i = 0; i < kLanguageCount; ++i)
    list += (i < 9 ? "   " : "  ") + std::to_string(i + 1) + ". " + Utf16ToUtf8(kLanguageNames[i]) + "\n";
  io_.writeError(list);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    io_.writeError("Number or name [" + Utf16ToUtf8(current) + "]: ");
    const std::optional<std::string> typed = io_.readLine();
    if (!typed) return false;
    const std::string answer = TrimmedUtf8(*typed);
    if (answer.empty()) {
      language = current;
      return true;
    }
    if (const std::optional<size_t> number = ListNumber(answer)) {
      language = std::u16string(kLanguageNames[*number]);
      return true;
    }
    if (IsKnownLanguageName(Utf8ToUtf16(answer))) {
      language = NormalizeLanguageName(Utf8ToUtf16(answer));
      return true;
    }
    io_.writeError("Unknown language '" + answer + "': choose 1-" + std::to_string(kLanguageCount) +
                   " or a name from the list.\n");
  }
  return false;
}
