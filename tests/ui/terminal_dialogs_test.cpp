// The terminal's sign-in and target language questions, answered through a
// scripted terminal; sign-in runs against the reference service.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "common/text.h"
#include "platform/registry.h"
#include "service/reference_service.h"
#include "settings/settings.h"
#include "support/demo_document.h"
#include "ui/terminal_ui.h"

namespace {

struct ScriptedTerminal {
  std::string written;
  std::deque<std::string> lines;
  std::deque<std::string> secrets;
  std::vector<std::string> secretPrompts;

  TerminalIo Io(bool interactive) {
    TerminalIo io;
    io.writeError = [this](std::string_view bytes) { written += bytes; };
    io.readLine = [this]() -> std::optional<std::string> {
      if (lines.empty()) return std::nullopt;
      std::string line = lines.front();
      lines.pop_front();
      return line;
    };
    io.readSecret = [this](const std::string& prompt) -> std::optional<std::string> {
      secretPrompts.push_back(prompt);
      if (secrets.empty()) return std::nullopt;
      std::string secret = secrets.front();
      secrets.pop_front();
      return secret;
    };
    io.interactive = interactive;
    return io;
  }
};

TEST(TerminalTargetLanguage, NumbersNamesAndAliasesChooseAndEmptyKeepsTheCurrentOne) {
  struct Case {
    const char* name;
    std::u16string current;
    std::deque<std::string> lines;
    bool chosen;
    std::u16string result;
  };
  const Case cases[] = {
      {"number", u"English", {"3"}, true, u"Chinese (Simplified)"},
      {"last number", u"English", {" 28 "}, true, u"Turkish"},
      {"alias in lower case", u"English", {"simplified chinese"}, true, u"Chinese (Simplified)"},
      {"name any case", u"English", {"portuguese (brazil)"}, true, u"Portuguese (Brazil)"},
      {"empty keeps the normalised current", u"portuguese", {""}, true, u"Portuguese (Portugal)"},
      {"unknown current shows English", u"Klingon", {""}, true, u"English"},
      {"unknown then number", u"Korean", {"Klingon", "0", "5"}, true, u"Japanese"},
      {"three wrong answers cancel", u"Korean", {"Klingon", "29", "x"}, false, u"Korean"},
      {"end of input cancels", u"Korean", {}, false, u"Korean"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedTerminal terminal;
    terminal.lines = c.lines;
    TerminalUi ui(terminal.Io(true));
    std::u16string language = c.current;
    EXPECT_EQ(ui.RunTargetLanguageDialog(language), c.chosen);
    EXPECT_EQ(Utf16ToUtf8(language), Utf16ToUtf8(c.result));
    EXPECT_NE(terminal.written.find("   1. Korean\n"), std::string::npos);
    EXPECT_NE(terminal.written.find("  28. Turkish\n"), std::string::npos);
  }
  ScriptedTerminal unknown;
  unknown.lines = {"Klingon", "2"};
  TerminalUi ui(unknown.Io(true));
  std::u16string language = u"Korean";
  ASSERT_TRUE(ui.RunTargetLanguageDialog(language));
  EXPECT_NE(unknown.written.find("Unknown language 'Klingon': choose 1-28 or a name from the list."), std::string::npos);
  EXPECT_NE(unknown.written.find("Number or name [Korean]: "), std::string::npos);
}

TEST(TerminalTargetLanguage, WithoutATerminalNothingIsAsked) {
  ScriptedTerminal terminal;
  terminal.lines = {"3"};
  TerminalUi ui(terminal.Io(false));
  std::u16string language = u"Korean";
  EXPECT_FALSE(ui.RunTargetLanguageDialog(language));
  EXPECT_EQ(language, u"Korean");
  EXPECT_EQ(terminal.written, "");
  EXPECT_EQ(terminal.lines.size(), 1u);
}

class TerminalSignIn : public lumora_test::ReferenceServiceTest {
 protected:
  void SetUp() override {
    lumora_test::ReferenceServiceTest::SetUp();
    StoreStaleSession();
  }
  void StoreStaleSession(std::u16string email = u"user@example.com") {
    Registry().DeleteTree(kSettingsKey);
    settings_ = OpenAISettings{};
    settings_.apiBaseUrl = lumora_test::ServiceBaseUrl(lumora_test::Scheme::Http);
    settings_.accountEmail = email;
    settings_.accessToken = u"stale-access";
    settings_.refreshToken = u"stale-refresh";
    settings_.accountPassword = u"old";
    SaveSettings(settings_);
  }
  void TearDown() override {
    Registry().DeleteTree(kSettingsKey);
    lumora_test::ReferenceServiceTest::TearDown();
  }
  OpenAISettings settings_;
};

TEST_F(TerminalSignIn, AsksEmailAndHiddenPasswordAndStoresTheNewTokens) {
  ScriptedTerminal terminal;
  StoreStaleSession(u"someone@example.com");
  terminal.lines = {" user@example.com "};
  terminal.secrets = {lumora_test::kDemoAccountPassword};
  TerminalUi ui(terminal.Io(true));
  ASSERT_TRUE(ui.RunSettingsDialog(settings_)) << terminal.written;
  EXPECT_NE(terminal.written.find("E-mail [someone@example.com]: "), std::string::npos);
  EXPECT_EQ(terminal.secretPrompts, std::vector<std::string>{"Password for user@example.com: "});
  EXPECT_EQ(terminal.written.find(lumora_test::kDemoAccountPassword), std::string::npos) << "no echo";
  EXPECT_NE(terminal.written.find("Signed in as user@example.com."), std::string::npos);
  const OpenAISettings stored = LoadSettings();
  EXPECT_EQ(stored.accessToken, lumora_test::ServiceState(u"last_access"));
  EXPECT_NE(stored.accessToken, u"stale-access");
  EXPECT_EQ(stored.accountPassword, Utf8ToUtf16(lumora_test::kDemoAccountPassword));
  EXPECT_EQ(settings_.accessToken, stored.accessToken);
}

TEST_F(TerminalSignIn, AWrongPasswordIsAskedAgainAndAnEmptyEmailAnswerKeepsTheStoredOne) {
  ScriptedTerminal terminal;
  terminal.lines = {"", ""};
  terminal.secrets = {"wrong", lumora_test::kDemoAccountPassword};
  TerminalUi ui(terminal.Io(true));
  ASSERT_TRUE(ui.RunSettingsDialog(settings_)) << terminal.written;
  EXPECT_NE(terminal.written.find("Sign-in failed: "), std::string::npos);
  EXPECT_EQ(terminal.secretPrompts.size(), 2u);
  EXPECT_EQ(LoadSettings().accountEmail, u"user@example.com");
}

TEST_F(TerminalSignIn, FailuresEndWithoutSigningIn) {
  struct Case {
    const char* name;
    bool interactive;
    bool unreachable;
    std::deque<std::string> secrets;
  };
  const Case cases[] = {
      {"not interactive", false, false, {lumora_test::kDemoAccountPassword}},
      {"no password typed", true, false, {}},
      {"service unreachable", true, true, {lumora_test::kDemoAccountPassword, lumora_test::kDemoAccountPassword}},
      {"three wrong passwords", true, false, {"a", "b", "c", lumora_test::kDemoAccountPassword}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lumora_test::ResetService();
    StoreStaleSession();
    if (c.unreachable)
      settings_.apiBaseUrl = Format16(u"http://127.0.0.1:%u", unsigned{lumora_test::ReferenceService().refused});
    ScriptedTerminal terminal;
    terminal.lines = {"", "", "", ""};
    terminal.secrets = c.secrets;
    TerminalUi ui(terminal.Io(c.interactive));
    EXPECT_FALSE(ui.RunSettingsDialog(settings_));
    if (c.unreachable) {
      EXPECT_EQ(terminal.secretPrompts.size(), 1u) << "no retry against a dead service";
    }
    EXPECT_EQ(lumora_test::RequestCount(u"/v1/auth/login") > 0, c.interactive && !c.unreachable && !c.secrets.empty());
    const std::u16string stored = LoadSettings().accessToken;
    EXPECT_TRUE(stored.empty() || stored == u"stale-access") << Utf16ToUtf8(stored);
  }
}

}  // namespace
