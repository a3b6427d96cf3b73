// The Vela pre-step and the two formatted-translation handlers' mode handling:
// session states, the per-document key and its set, the target language question,
// and TranslateMode restored on every exit.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "addin/rich_action_handlers.h"
#include "addin/translate_mode.h"
#include "dochost/document_host.h"
#include "pipeline/rich/vela_prestep.h"
#include "service/json.h"
#include "service/reference_service.h"
#include "settings/settings.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"

namespace lumora_test {
namespace {

constexpr char16_t kTitle[] = u"Vela Translate";

class VelaPreStepTest : public ReferenceServiceTest {
 protected:
  void SetUp() override {
    ReferenceServiceTest::SetUp();
    if (HasFatalFailure()) return;
    ResetConfirmedDocumentsForTesting();
    host_.SetIdentity(u"/docs/report.hwp", u"report.hwp", u"DOC-1");
  }
  void TearDown() override {
    ResetConfirmedDocumentsForTesting();
    ReferenceServiceTest::TearDown();
  }

  // An account with a stored password and a token the service accepts.
  void SignIn(std::u16string_view language = u"English") {
    OpenAISettings s;
    s.apiBaseUrl = ServiceBaseUrl(Scheme::Http);
    s.accountEmail = u"user@example.com";
    s.accountPassword = u"correct-horse-battery";
    s.accessToken = JsonGetString(Control(u"issue", u"{\"email\":\"user@example.com\"}"), u"access_token");
    s.targetLanguage = std::u16string(language);
    SaveSettings(s);
  }

  // The target language dialog answers OK with `answer` (Cancel when unset) and
  // remembers the language it opened with.
  void AnswerLanguage(std::optional<std::u16string> answer) {
    ui_.ui().targetLanguageDialog = [this, answer](std::u16string& language) {
      languagesShown_.push_back(language);
      if (!answer) return false;
      language = *answer;
      return true;
    };
  }

  bool PreStep() {
    DispatchPtr object = host_.HwpObject();
    CHwpObject hwp(object.get());
    return RunVelaPreStep(hwp);
  }

  ScopedRegistry registry_;
  ScopedEnvironment env_;
  ScopedUi ui_;
  dochost::DocumentHost host_;
  std::vector<std::u16string> languagesShown_;
};

TEST_F(VelaPreStepTest, AsksTheTargetLanguageOncePerDocumentIgnoringCase) {
  SignIn(u"Korean");
  AnswerLanguage(u"  japanese ");
  ASSERT_TRUE(PreStep());
  ASSERT_EQ(languagesShown_.size(), 1u);
  EXPECT_EQ(languagesShown_[0], u"Korean");  // opens on the stored choice
  EXPECT_EQ(LoadSettings().targetLanguage, u"Japanese");  // normalised and saved
  EXPECT_TRUE(ui_.ui().messages.empty());

  AnswerLanguage(std::nullopt);  // a second dialog would decline
  EXPECT_TRUE(PreStep());
  host_.SetIdentity(u"/docs/REPORT.hwp", u"REPORT.hwp", u"doc-1");
  EXPECT_TRUE(PreStep());
  EXPECT_EQ(languagesShown_.size(), 1u);

  host_.SetIdentity(u"/docs/other.hwp", u"other.hwp", u"DOC-2");
  EXPECT_FALSE(PreStep());
  EXPECT_EQ(languagesShown_.size(), 2u);
  EXPECT_EQ(languagesShown_[1], u"Japanese");
}

TEST_F(VelaPreStepTest, CancelSavesNothingAndAsksAgainNextTime) {
  SignIn(u"German");
  AnswerLanguage(std::nullopt);
  EXPECT_FALSE(PreStep());
  EXPECT_EQ(LoadSettings().targetLanguage, u"German");
  EXPECT_FALSE(IsConfirmedDocument(u"DOC-1"));
  AnswerLanguage(u"French");
  EXPECT_TRUE(PreStep());
  EXPECT_EQ(languagesShown_.size(), 2u);
  EXPECT_EQ(LoadSettings().targetLanguage, u"French");
}

TEST_F(VelaPreStepTest, SignInNeededOpensTheSettingsDialogAndDeclines) {
  OpenAISettings s;
  s.apiBaseUrl = ServiceBaseUrl(Scheme::Http);
  s.targetLanguage = u"German";
  SaveSettings(s);
  AnswerLanguage(u"French");

  EXPECT_FALSE(PreStep());  // dialog cancelled: nothing saved
  EXPECT_EQ(ui_.ui().settingsDialogRuns, 1);
  EXPECT_EQ(LoadSettings().accountEmail, u"");

  ui_.ui().settingsDialog = [](OpenAISettings& edited) {
    edited.accountEmail = u"new@example.com";
    return true;
  };
  EXPECT_FALSE(PreStep());  // OK saves the dialog's record, and the run still does not start
  EXPECT_EQ(ui_.ui().settingsDialogRuns, 2);
  EXPECT_EQ(LoadSettings().accountEmail, u"new@example.com");
  EXPECT_TRUE(languagesShown_.empty());
  EXPECT_TRUE(ui_.ui().messages.empty());
}

TEST_F(VelaPreStepTest, UnreachableServiceShowsTheCheckMessage) {
  SignIn();
  OpenAISettings s = LoadSettings();
  s.apiBaseUrl = Format16(u"http://127.0.0.1:%u", unsigned{ReferenceService().refused});
  SaveSettings(s);
  AnswerLanguage(u"French");
  EXPECT_FALSE(PreStep());
  ASSERT_EQ(ui_.ui().messages.size(), 1u);
  EXPECT_EQ(ui_.ui().messages[0].title, kTitle);
  EXPECT_EQ(ui_.ui().messages[0].icon, MessageIcon::Error);
  EXPECT_FALSE(ui_.ui().messages[0].text.empty());
  EXPECT_TRUE(languagesShown_.empty());
  EXPECT_EQ(ui_.ui().settingsDialogRuns, 0);
}

TEST_F(VelaPreStepTest, DocumentKeyFallsBackFromIdToNameToFileName) {
  struct Case {
    const char16_t* path;
    const char16_t* name;
    const char16_t* id;
    const char16_t* key;
  };
  const Case cases[] = {
      {u"/docs/a.hwp", u"a.hwp", u"  ID-7 ", u"ID-7"},
      {u"/docs/a.hwp", u" Name.hwp ", u"   ", u"Name.hwp"},
      {u"C:\\docs\\b c.hwp ", u"", u"", u"b c.hwp"},
      {u"/home/u/d.hwpx", u"", u"", u"d.hwpx"},
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    host_.SetIdentity(c.path, c.name, c.id);
    DispatchPtr object = host_.HwpObject();
    CHwpObject hwp(object.get());
    EXPECT_EQ(ActiveDocumentKey(hwp), c.key) << Utf16ToUtf8(c.path);
  }
  CHwpObject none;
  EXPECT_EQ(ActiveDocumentKey(none), u"");
}

TEST_F(VelaPreStepTest, NoDocumentKeyIsReportedAndDeclines) {
  SignIn();
  host_.SetIdentity(u"", u"", u"");
  AnswerLanguage(u"French");
  EXPECT_FALSE(PreStep());
  ASSERT_EQ(ui_.ui().messages.size(), 1u);
  EXPECT_EQ(ui_.ui().messages[0].title, kTitle);
  EXPECT_EQ(ui_.ui().messages[0].text, u"No active document is available for Vela Translate.");
  EXPECT_EQ(ui_.ui().messages[0].icon, MessageIcon::Information);
  EXPECT_TRUE(languagesShown_.empty());
}

// The drivers the handlers are given in these tests.
int g_seenMode = -1;
int g_driverCalls = 0;
int RecordingDriver(CHwpObject&) {
  g_seenMode = TranslateMode;
  ++g_driverCalls;
  return 1;
}
int ThrowingDriver(CHwpObject&) {
  g_seenMode = TranslateMode;
  ++g_driverCalls;
  throw std::runtime_error("driver failed");
}

TEST_F(VelaPreStepTest, HandlersSetTheModeForTheDriverAndRestoreIt) {
  SignIn();
  AnswerLanguage(u"French");
  DispatchPtr object = host_.HwpObject();
  CHwpObject hwp(object.get());
  struct Case {
    int (*handler)(CHwpObject&, RichDriver);
    RichDriver driver;
    int expectedMode;
  };
  const Case cases[] = {
      {RunTranslate2Action, RecordingDriver, kTranslateModeTranslate2},
      {RunTranslate2Action, ThrowingDriver, kTranslateModeTranslate2},
      {RunVelaTranslateAction, RecordingDriver, kTranslateModeVela},
      {RunVelaTranslateAction, ThrowingDriver, kTranslateModeVela},
  };
  for (const Case& c : cases) {
    for (int previous : {kTranslateModeTranslate2, kTranslateModeVela, 7}) {
      TranslateMode = previous;
      g_seenMode = -1;
      EXPECT_EQ(c.handler(hwp, c.driver), 1);
      EXPECT_EQ(g_seenMode, c.expectedMode);
      EXPECT_EQ(TranslateMode, previous);
    }
  }
  TranslateMode = kTranslateModeTranslate2;
}

TEST_F(VelaPreStepTest, VelaHandlerDoesNotRunTheDriverWhenThePreStepDeclines) {
  SignIn();  // the language question is cancelled
  DispatchPtr object = host_.HwpObject();
  CHwpObject hwp(object.get());
  g_driverCalls = 0;
  TranslateMode = 7;
  EXPECT_EQ(RunVelaTranslateAction(hwp, RecordingDriver), 1);
  EXPECT_EQ(g_driverCalls, 0);
  EXPECT_EQ(TranslateMode, 7);
  TranslateMode = kTranslateModeTranslate2;
}

}  // namespace
}  // namespace lumora_test
