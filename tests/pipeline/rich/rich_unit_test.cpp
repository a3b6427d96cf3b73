/*
 * Checks two small rules of rich units: when a unit snapshot has format-map variation, and how the
 * target language and the LM3 request attempt count are derived.
 */
#include <gtest/gtest.h>

#include "pipeline/rich/rich_unit.h"

namespace {

TEST(RichUnit, FormatMapVariationNeedsMoreThanOnePlainRun) {
  HwpmlUnitSnapshot s;
  EXPECT_FALSE(s.HasFormatMapVariation());
  // A single run with one shape id has no variation; a second run, a marker pen or a hyperlink
  // each adds it.
  s.runRefs = {{0, 5, 3}};
  s.distinctCharPrIds = {3};
  EXPECT_FALSE(s.HasFormatMapVariation()) << "one run of one shape";
  HwpmlUnitSnapshot twoRuns = s;
  twoRuns.runRefs.push_back({5, 9, 3});
  EXPECT_TRUE(twoRuns.HasFormatMapVariation());
  HwpmlUnitSnapshot pen = s;
  pen.markpenRuns = {{1, 2, u"#FFFF00"}};
  EXPECT_TRUE(pen.HasFormatMapVariation());
  HwpmlUnitSnapshot link = s;
  link.hyperlinkRuns = {{0, 5, u"https://example.com"}};
  EXPECT_TRUE(link.HasFormatMapVariation());
}

TEST(RichUnit, RunParametersFollowTheModeAndSettings) {
  // Surrounding spaces and tabs are trimmed, and a blank setting falls back to English.
  EXPECT_EQ(RichTargetLanguage(u"  Korean \t"), u"Korean");
  EXPECT_EQ(RichTargetLanguage(u"   "), u"English");
  // Two attempts only when the first argument is 1 and the flag is true; every other pair shown
  // gives one.
  EXPECT_EQ(Lm3ApiRequestMaxAttempts(1, true), 2);
  EXPECT_EQ(Lm3ApiRequestMaxAttempts(1, false), 1);
  EXPECT_EQ(Lm3ApiRequestMaxAttempts(0, true), 1);
}

}  // namespace
