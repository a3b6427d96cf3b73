// The notice of lines left untranslated: its text, how it is told apart from
// failures, and that it is shown once, sorted, or not at all.
#include <gtest/gtest.h>

#include "pipeline/line/untranslated_notice.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"

namespace lumora_test {
namespace {

// Case one uses singular wording ("was", "it"). Case two uses plural wording. Case three has a
// total of 2 below the 7 lines, which is raised to 7; it lists the first five lines and then "...
// (2 more)" for 41's successors 42 and 43.
TEST(UntranslatedNotice, NamesTheCountAndTheFirstLines) {
  struct Case {
    std::vector<int32_t> lines;
    int total;
    const char16_t* text;
  };
  const Case cases[] = {
      {{7}, 10,
       u"Translation finished, but 1 of 10 lines was left unchanged: the translation service returned no "
       u"translation for it.\r\n\r\nUntranslated lines: 7\r\n\r\nRun the translation again over these lines, or "
       u"translate them by hand."},
      {{1, 2, 3, 4, 5}, 5,
       u"Translation finished, but 5 of 5 lines were left unchanged: the translation service returned no "
       u"translation for them.\r\n\r\nUntranslated lines: 1, 2, 3, 4, 5\r\n\r\nRun the translation again over "
       u"these lines, or translate them by hand."},
      {{3, 9, 12, 40, 41, 42, 43}, 2,  // a total below the count is raised to it
       u"Translation finished, but 7 of 7 lines were left unchanged: the translation service returned no "
       u"translation for them.\r\n\r\nUntranslated lines: 3, 9, 12, 40, 41, ... (2 more)\r\n\r\nRun the "
       u"translation again over these lines, or translate them by hand."},
  };
  for (const Case& c : cases) {
    const std::u16string text = UntranslatedNoticeText(c.lines, c.total);
    EXPECT_EQ(text, c.text);
    EXPECT_TRUE(IsUntranslatedNotice(text));
  }
  // Other run messages, and the empty string, must not be mistaken for the notice.
  EXPECT_FALSE(IsUntranslatedNotice(u"No non-empty paragraphs found."));
  EXPECT_FALSE(IsUntranslatedNotice(u""));
}

// An empty list shows nothing. For {9, 2, 9, 5}, the duplicate 9 is removed and the rest is sorted
// to {2, 5, 9}. The caller's title is shown unchanged with an information icon.
TEST(UntranslatedNotice, ShownOnceSortedAndOnlyWhenLinesWereLeft) {
  ScopedEnvironment env;
  ScopedUi ui;
  ShowUntranslatedNotice(u"Translate2 (Lumora)", {}, 12);
  EXPECT_TRUE(ui.ui().messages.empty());
  ShowUntranslatedNotice(u"Vela Translate", {9, 2, 9, 5}, 12);
  ASSERT_EQ(ui.ui().messages.size(), 1u);
  EXPECT_EQ(ui.ui().messages[0].title, u"Vela Translate");
  EXPECT_EQ(ui.ui().messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(ui.ui().messages[0].text, UntranslatedNoticeText({2, 5, 9}, 12));
}

}  // namespace
}  // namespace lumora_test
