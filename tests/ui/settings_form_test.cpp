#include <gtest/gtest.h>

#include "common/text.h"
#include "ui/settings_form.h"

namespace {

TEST(SettingsForm, BatchSizeTextIsCorrectedIntoRange) {
  struct Case {
    std::u16string_view text;
    uint32_t size;
  };
  const Case cases[] = {
      {u"40", 40},     {u"  40 ", 40}, {u"0", 25},        {u"", 25},     {u"abc", 25},   {u"-5", 25},
      {u"5000", 1000}, {u"1000", 1000}, {u"1001", 1000},  {u"1", 1},     {u"12abc", 12}, {u"+7", 7},
      {u"99999999999999999999", 1000},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBatchSizeText(c.text), c.size) << Utf16ToUtf8(c.text);
}

OpenAISettings SignedIn() {
  OpenAISettings s;
  s.accountEmail = u"User@Example.com";
  s.accountPassword = u"secret";
  s.accessToken = u"access";
  s.refreshToken = u"refresh";
  return s;
}

TEST(SettingsForm, NewCredentialsForgetTheTokensButALetterCaseChangeDoesNot) {
  struct Case {
    const char* name;
    std::u16string email, password;
    std::u16string_view stored;
    bool tokensKept;
  };
  const Case cases[] = {
      {"unchanged", u"User@Example.com", u"secret", u"User@Example.com", true},
      {"e-mail letter case and blanks", u"  user@EXAMPLE.com ", u"secret", u"user@EXAMPLE.com", true},
      {"other e-mail", u"other@example.com", u"secret", u"other@example.com", false},
      {"password changed", u"User@Example.com", u"secret2", u"User@Example.com", false},
      {"password blank added", u"User@Example.com", u"secret ", u"User@Example.com", false},
      {"password cleared", u"User@Example.com", u"", u"User@Example.com", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenAISettings s = SignedIn();
    ApplySettingsForm({c.email, c.password, u"Korean", u"30"}, s);
    EXPECT_EQ(s.accessToken.empty(), !c.tokensKept);
    EXPECT_EQ(s.refreshToken.empty(), !c.tokensKept);
    EXPECT_EQ(s.accountEmail, c.stored);
    EXPECT_EQ(s.accountPassword, c.password) << "the password is kept as typed";
  }
}

TEST(SettingsForm, LanguageIsNormalisedAndBatchSizeCorrected) {
  struct Case {
    std::u16string_view language, batch;
    std::u16string_view stored;
    uint32_t size;
  };
  const Case cases[] = {
      {u"Simplified Chinese", u"0", u"Chinese (Simplified)", 25},
      {u"portuguese", u"text", u"Portuguese (Portugal)", 25},
      {u"Klingon", u"5000", u"English", 1000},
      {u"Chinese (Traditional)", u"12", u"Chinese (Traditional)", 12},
  };
  for (const Case& c : cases) {
    OpenAISettings s = SignedIn();
    ApplySettingsForm({s.accountEmail, s.accountPassword, std::u16string(c.language), std::u16string(c.batch)}, s);
    EXPECT_EQ(s.targetLanguage, c.stored);
    EXPECT_EQ(s.batchSize, c.size);
    EXPECT_EQ(s.accessToken, u"access");
  }
}

TEST(SettingsForm, SessionCheckStatesPickLayoutAndStatus) {
  struct Case {
    int state;
    std::u16string_view message;
    bool showingSignedIn;
    bool signedIn;
    std::u16string_view status;
  };
  const Case cases[] = {
      {0, u"Authenticated", false, true, u"Signed in."},
      {2, u"timed out", false, false, u"Server unreachable. Check connection and sign in again."},
      {2, u"timed out", true, true, u"Server unreachable. Check connection and sign in again."},
      {1, u"Login failed (HTTP 401): bad", true, false, u"Login failed (HTTP 401): bad"},
      {1, u"", false, false, u"Sign in to enable translation."},
  };
  for (const Case& c : cases) {
    const SessionView view = SessionViewAfterCheck(c.state, c.message, c.showingSignedIn);
    EXPECT_EQ(view.signedIn, c.signedIn) << c.state;
    EXPECT_EQ(view.status, c.status) << c.state;
  }
}

TEST(SettingsForm, LogoutLinkSitsBesideTheTextOrAgainstTheRightEdge) {
  EXPECT_EQ(LogoutLinkLeft(200, 664), 12 + 200 + 8);
  // The link may end exactly 12 pixels from the edge (12 + 578 + 8 + 54 = 664 − 12).
  EXPECT_EQ(LogoutLinkLeft(578, 664), 598);
  // One pixel more and it is moved to 66 pixels from the right edge.
  EXPECT_EQ(LogoutLinkLeft(579, 664), 664 - 66);
  EXPECT_EQ(LogoutLinkLeft(650, 664), 664 - 66);
}

}  // namespace
