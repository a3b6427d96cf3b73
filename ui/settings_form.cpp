/*
 * Converts the settings form's text into the settings record and chooses the status text and
 * layout after a session check, using no window calls.
 */
#include "ui/settings_form.h"

#include "common/text.h"
#include "settings/text_util.h"
#include "ui/language_list.h"

uint32_t ParseBatchSizeText(std::u16string_view text) {
  const std::u16string trimmed = TrimBlanks(text);
  size_t i = 0;
  bool negative = false;
  if (i < trimmed.size() && (trimmed[i] == u'+' || trimmed[i] == u'-')) negative = trimmed[i++] == u'-';
  // Saturates well above the upper bound so long digit runs cannot overflow.
  uint64_t value = 0;
  bool anyDigit = false;
  for (; i < trimmed.size() && trimmed[i] >= u'0' && trimmed[i] <= u'9'; ++i) {
    anyDigit = true;
    // Once value passes kMaxBatchSize it stops growing, so it stays below about ten times that
    // bound. For example, "12ab" reads as 12, while "-5" and "0" give the default.
    if (value <= kMaxBatchSize) value = value * 10 + static_cast<uint64_t>(trimmed[i] - u'0');
  }
  if (!anyDigit || negative || value < 1) return kDefaultBatchSize;
  return value > kMaxBatchSize ? kMaxBatchSize : static_cast<uint32_t>(value);
}

void ApplySettingsForm(const SettingsFormValues& form, OpenAISettings& settings) {
  const std::u16string previousEmail = TrimBlanks(settings.accountEmail);
  const std::u16string previousPassword = settings.accountPassword;
  settings.accountEmail = TrimBlanks(form.email);
  settings.accountPassword = form.password;
  settings.targetLanguage = NormalizeLanguageName(form.language);
  settings.batchSize = ParseBatchSizeText(form.batchText);
  if (!EqualsIgnoreAsciiCase(previousEmail, settings.accountEmail) || previousPassword != settings.accountPassword) {
    settings.accessToken.clear();
    settings.refreshToken.clear();
  }
}

SessionView SessionViewAfterCheck(int state, std::u16string_view message, bool showingSignedIn) {
  switch (state) {
    case 0: return {true, kSettingsStatusSignedIn};
    case 2: return {showingSignedIn, kSettingsStatusUnreachable};
  }
  return {false, message.empty() ? std::u16string(kSettingsStatusSignIn) : std::u16string(message)};
}

// Example in a 680-wide client: text 200 wide gives 220. Text 620 wide would put the link's end at
// 694, past 668, so the link is pinned at 614.
int LogoutLinkLeft(int textWidth, int clientWidth) {
  const int left = kSignedInTextLeft + textWidth + 8;
  if (left + kLogoutLinkWidth > clientWidth - 12) return clientWidth - 66;
  return left;
}
