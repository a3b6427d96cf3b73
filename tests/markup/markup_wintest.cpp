// The markup core on the Windows build: both engines and the font-size rewrite
// must behave there exactly as natively (pugixml is built from source there).
#include <gtest/gtest.h>

#include "common/text.h"
#include "fontscale/font_scaling.h"
#include "markup/hwpml_parse.h"
#include "support/hwpml_generator.h"

namespace {

TEST(MarkupOnWindows, EnginesAgreeOnGeneratedDocument) {
  const lumora_test::GeneratedHwpml g = lumora_test::GenerateHwpmlDocument(20000, 5, true);
  HwpmlParseResult scanned, walked;
  ASSERT_TRUE(ParseHwpmlFragmentScanner(g.document, g.units[0], scanned));
  ASSERT_TRUE(ParseHwpmlFragmentDom(g.document, g.units[0], walked));
  EXPECT_EQ(scanned, walked);
  EXPECT_EQ(walked.visibleText, g.units[0]);
  EXPECT_EQ(walked.warning, u"hwpml_visible_superstring_trimmed");
}

TEST(MarkupOnWindows, FontScalingRewritesHeights) {
  FontScalingResult r = ScaleHwpml2xDocument(u"<HWPML><CHARSHAPE Id=\"0\" Height=\"1000\"/></HWPML>", +1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changedCount, 1);
  EXPECT_NE(r.text.find(u"Height=\"1050\""), std::u16string::npos) << Utf16ToUtf8(r.text);
}

}  // namespace
