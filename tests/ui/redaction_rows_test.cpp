#include <gtest/gtest.h>

#include "common/text.h"
#include "ui/redaction_rows.h"

namespace {

TEST(RedactionRows, CollectKeepsEveryRowAsTyped) {
  const RedactionRules rules = CollectRows(true, {{u" a ", u""}, {u"", u""}, {u"", u"term"}});
  EXPECT_TRUE(rules.autoRedactEmail);
  ASSERT_EQ(rules.rules.size(), 3u);
  EXPECT_EQ(rules.rules[0].matchText, u" a ");
  EXPECT_EQ(rules.rules[2].translatedTerm, u"term");
}

TEST(RedactionRows, ValidationDropsEmptyRowsAndNamesTheFirstRowWithATermButNoMatch) {
  const RowValidation ok = ValidateRows(false, {{u"", u""}, {u"Acme", u"ACME"}, {u"", u""}, {u"x", u""}});
  EXPECT_FALSE(ok.badRow);
  ASSERT_EQ(ok.rules.rules.size(), 2u);
  EXPECT_EQ(ok.rules.rules[0].matchText, u"Acme");
  EXPECT_EQ(ok.rules.rules[1].matchText, u"x");

  const RowValidation bad = ValidateRows(false, {{u"Acme", u""}, {u"", u""}, {u"", u"term"}, {u"", u"other"}});
  ASSERT_TRUE(bad.badRow);
  EXPECT_EQ(*bad.badRow, 2u);
  EXPECT_EQ(Utf16ToUtf8(bad.error), "Row 3: `Redact (exact text)` cannot be empty.");
  // A blank is text: it is a match, not an empty one.
  EXPECT_FALSE(ValidateRows(false, {{u" ", u"term"}}).badRow);
}

RedactionRules Numbered(size_t count) {
  RedactionRules rules;
  for (size_t i = 0; i < count; ++i)
    rules.rules.push_back({Utf8ToUtf16("m" + std::to_string(i)), Utf8ToUtf16("t" + std::to_string(i))});
  return rules;
}

TEST(RedactionRows, RulesPastTheLimitAreKeptAfterTheEditedOnes) {
  const RedactionRules stored = Numbered(503);
  const EditableRules split = SplitAtEditingLimit(stored);
  ASSERT_EQ(split.shown.rules.size(), 500u);
  ASSERT_EQ(split.beyondLimit.size(), 3u);
  EXPECT_EQ(split.beyondLimit[0].matchText, u"m500");
  RedactionRules edited = split.shown;
  edited.rules.erase(edited.rules.begin());
  const RedactionRules joined = JoinEditedRules(edited, split.beyondLimit);
  ASSERT_EQ(joined.rules.size(), 502u);
  EXPECT_EQ(joined.rules[0].matchText, u"m1");
  EXPECT_EQ(joined.rules[499].matchText, u"m500");
  EXPECT_EQ(joined.rules[501].translatedTerm, u"t502");

  EXPECT_TRUE(SplitAtEditingLimit(Numbered(500)).beyondLimit.empty());
  EXPECT_EQ(EditingLimitWarning(500), u"");
  EXPECT_EQ(Utf16ToUtf8(EditingLimitWarning(501)),
            "Only the first 500 rules can be edited in the UI. The other 1 rules are kept unchanged after them.");
}

TEST(RedactionRows, RowGeometryFollowsThePanelWidthAndScroll) {
  // Panel client width 800: usable 742, match 371, term 371.
  const RuleRowRects r = RuleRowGeometry(2, 30, 800);
  EXPECT_EQ(r.top, 60 - 30 + 8);
  EXPECT_EQ(r.matchLeft, 8);
  EXPECT_EQ(r.matchWidth, 371);
  EXPECT_EQ(r.termLeft, 8 + 371 + 8);
  EXPECT_EQ(r.termWidth, 371);
  EXPECT_EQ(r.deleteLeft, 387 + 371 + 8);
  // Narrow panels keep 80-pixel columns.
  const RuleRowRects narrow = RuleRowGeometry(0, 0, 50);
  EXPECT_EQ(narrow.matchWidth, 80);
  EXPECT_EQ(narrow.termWidth, 80);
}

TEST(RedactionRows, ScrollingClampsToTheRowsAndMovesThirtyPixelsPerNotch) {
  EXPECT_EQ(RulesScrollableHeight(0), 16);
  EXPECT_EQ(RulesScrollableHeight(10), 310);
  EXPECT_EQ(ClampRulesScroll(-40, 10, 100), 0);
  EXPECT_EQ(ClampRulesScroll(1000, 10, 100), 210);
  EXPECT_EQ(ClampRulesScroll(50, 2, 100), 0) << "rows that fit do not scroll";
  EXPECT_EQ(WheelRulesScroll(90, -120), 120);
  EXPECT_EQ(WheelRulesScroll(90, 240), 30);
  EXPECT_EQ(WheelRulesScroll(90, -40), 120) << "a fine wheel still moves one row";
  EXPECT_EQ(WheelRulesScroll(90, 0), 90);
  // Deleting the last row while at the bottom: the old bottom is past the new range.
  EXPECT_EQ(ClampRulesScroll(ClampRulesScroll(1000, 10, 100), 9, 100), 180);
  EXPECT_TRUE(RuleRowVisible(-23, 100));
  EXPECT_FALSE(RuleRowVisible(-24, 100));
  EXPECT_FALSE(RuleRowVisible(100, 100));
}

}  // namespace
