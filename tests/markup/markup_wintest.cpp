// The markup core on the Windows build: both engines and the font-size rewrite
// must behave there exactly as natively (pugixml is built from source there).
#include <gtest/gtest.h>

#include "common/text.h"
#include "fontscale/font_scaling.h"
#include "markup/hwpml_parse.h"
#include "markup/style_spans.h"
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

// Glyph marks and a code point split over two codes, in both engines.
TEST(MarkupOnWindows, GlyphsAndSplitCodePoints) {
  const std::u16string raw = Utf8ToUtf16(
      "<HWPML><BODY><SECTION><P><TEXT CharShape=\"1\"><CHAR>a<NBSPACE/>b<FWSPACE/>c<HYPEN/>d</CHAR>"
      "<CHAR Code=\"55357\"/><CHAR Code=\"56832\"/></TEXT></P></SECTION></BODY></HWPML>");
  const std::u16string expected = u"a\u00A0b\u3000c-d\U0001F600";
  for (HwpmlEngine engine : {HwpmlEngine::kScanner, HwpmlEngine::kDom}) {
    HwpmlParseResult r;
    ASSERT_TRUE(ParseHwpmlFragment(engine, raw, expected, r));
    EXPECT_TRUE(r.textMatchesUnit) << Utf16ToUtf8(r.visibleText);
    EXPECT_EQ(r.warning, u"");
    ASSERT_EQ(r.runRefs.size(), 1u);
    EXPECT_EQ(r.runRefs[0].end, 9);
  }
}

// The host's "no colour" gives a style without colour, never white.
TEST(MarkupOnWindows, NoColourIsNotWhite) {
  CharPrDef def;
  def.height = 1000;
  def.textColor = u"4294967295";
  def.shadeColor = u"4294967295";
  EXPECT_EQ(Utf16ToUtf8(StyleSummary(CharPrToStyle(def))), "sz=10pt");
  def.shadeColor = u"65535";
  EXPECT_EQ(Utf16ToUtf8(StyleSummary(CharPrToStyle(def))), "sz=10pt,bg=#FFFF00");
}

TEST(MarkupOnWindows, FontScalingRewritesHeights) {
  FontScalingResult r = ScaleHwpml2xDocument(u"<HWPML><CHARSHAPE Id=\"0\" Height=\"1000\"/></HWPML>", +1);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.changedCount, 1);
  EXPECT_NE(r.text.find(u"Height=\"1050\""), std::u16string::npos) << Utf16ToUtf8(r.text);
}

}  // namespace
