// The Settings and Translation Prompt actions over a scripted front end: what each
// stores after OK and that Cancel stores nothing.
#include <gtest/gtest.h>

#include "addin/action_table.h"
#include "hwp/hwp_object.h"
#include "platform/registry.h"
#include "settings/settings.h"
#include "support/scripted_ui.h"

namespace {

constexpr int kSettingsEntries[] = {12, 13};
constexpr int kPromptEntries[] = {14, 15};

class DialogActions : public testing::Test {
 protected:
  void SetUp() override {
    Registry().DeleteTree(kSettingsKey);
    OpenAISettings s;
    s.accountEmail = u"user@example.com";
    s.promptSuffix = u"Keep it formal.";
    s.targetLanguage = u"Korean";
    SaveSettings(s);
  }
  void TearDown() override { Registry().DeleteTree(kSettingsKey); }
  int Perform(int entry) { return kUserActionTable[entry].perform(hwp_); }

  lumora_test::ScopedUi scoped_;
  lumora_test::ScriptedUi& ui_ = scoped_.ui();
  CHwpObject hwp_;
};

TEST_F(DialogActions, SettingsOkStoresTheEditedRecordAndCancelStoresNothing) {
  for (int entry : kSettingsEntries) {
    SCOPED_TRACE(entry);
    ui_.settingsDialog = [](OpenAISettings& s) {
      EXPECT_EQ(s.targetLanguage, u"Korean") << "the dialog edits the stored record";
      s.targetLanguage = u"Japanese";
      s.batchSize = 40;
      return true;
    };
    EXPECT_EQ(Perform(entry), 1);
    EXPECT_EQ(LoadSettings().targetLanguage, u"Japanese");
    EXPECT_EQ(LoadSettings().batchSize, 40u);

    ui_.settingsDialog = [](OpenAISettings& s) {
      s.targetLanguage = u"German";
      return false;
    };
    EXPECT_EQ(Perform(entry), 1);
    EXPECT_EQ(LoadSettings().targetLanguage, u"Japanese");
    SetUp();
  }
  EXPECT_EQ(ui_.settingsDialogRuns, 4);
}

TEST_F(DialogActions, PromptOkStoresTheTextExactlyAndCancelKeepsTheStoredOne) {
  for (int entry : kPromptEntries) {
    SCOPED_TRACE(entry);
    ui_.promptDialog = [](std::u16string& text) {
      EXPECT_EQ(text, u"Keep it formal.");
      text = u"  Line one\r\nLine two \U0001F600\r\n";
      return true;
    };
    EXPECT_EQ(Perform(entry), 1);
    EXPECT_EQ(LoadSettings().promptSuffix, u"  Line one\r\nLine two \U0001F600\r\n");

    ui_.promptDialog = [](std::u16string& text) {
      text = u"changed";
      return false;
    };
    EXPECT_EQ(Perform(entry), 1);
    EXPECT_EQ(LoadSettings().promptSuffix, u"  Line one\r\nLine two \U0001F600\r\n");

    ui_.promptDialog = [](std::u16string& text) {
      text.clear();
      return true;
    };
    EXPECT_EQ(Perform(entry), 1);
    EXPECT_EQ(LoadSettings().promptSuffix, u"");
    SetUp();
  }
  EXPECT_EQ(ui_.promptDialogRuns, 6);
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
