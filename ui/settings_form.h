// What the settings dialog does with its controls, kept apart from the window so
// the same rules serve every front end: reading the edits into the settings
// record, the batch-size correction, and the rule that new credentials forget
// the old tokens.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"

inline constexpr char16_t kSettingsStatusSignIn[] = u"Sign in to enable translation.";
inline constexpr char16_t kSettingsStatusChecking[] = u"Checking session...";
inline constexpr char16_t kSettingsStatusSignedIn[] = u"Signed in.";
inline constexpr char16_t kSettingsStatusUnreachable[] = u"Server unreachable. Check connection and sign in again.";
inline constexpr char16_t kSettingsStatusSigningIn[] = u"Signing in...";
inline constexpr char16_t kSettingsStatusLoggingOut[] = u"Logging out...";
inline constexpr char16_t kSignedInFormat[] = u"Logged in as: %s";

// The controls' contents as the user left them.
struct SettingsFormValues {
  std::u16string email;
  std::u16string password;
  std::u16string language;   // the selected list entry, or the list's text
  std::u16string batchText;  // the batch size edit
};

// The batch size edit's text, trimmed, read as a decimal number (leading digits);
// anything below 1 (or no number) gives 25, anything above 1000 gives 1000.
uint32_t ParseBatchSizeText(std::u16string_view text);

// Reads the form into the record: e-mail (trimmed) and password, the normalised
// language, the corrected batch size. The tokens are cleared when the e-mail
// changed other than in letter case, or the password changed at all.
void ApplySettingsForm(const SettingsFormValues& form, OpenAISettings& settings);

// The status line after a session check, and which layout to show.
struct SessionView {
  bool signedIn = false;
  std::u16string status;
};
// `state`/`message` as CheckSession returns them; `showingSignedIn` is the layout
// on screen (an unreachable service keeps a signed-in layout).
SessionView SessionViewAfterCheck(int state, std::u16string_view message, bool showingSignedIn);

// The x of the Log out link beside the signed-in text of `textWidth` pixels in a
// client area `clientWidth` wide.
int LogoutLinkLeft(int textWidth, int clientWidth);
inline constexpr int kSignedInTextLeft = 12;
inline constexpr int kLogoutLinkWidth = 54;
