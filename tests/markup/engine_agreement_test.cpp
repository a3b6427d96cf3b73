#include <gtest/gtest.h>

#include "hwpml_test_support.h"
#include "markup/doc_cache.h"
#include "markup/hwpml_parse.h"
#include "support/hwpml_generator.h"

using namespace markup_test;

namespace {

// Every paragraph of a generated document is one export of the whole document
// and one saveblock-like fragment; both engines must agree on each.
TEST(EngineAgreement, GeneratedDocumentsAndFragments) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    for (bool pretty : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (pretty ? " pretty" : ""));
      const lumora_test::GeneratedHwpml g = lumora_test::GenerateHwpmlDocument(20000, seed, pretty);
      HwpmlParseResult scanned, walked;
      ASSERT_TRUE(ParseHwpmlFragmentScanner(g.document, u"", scanned));
      ASSERT_TRUE(ParseHwpmlFragmentDom(g.document, u"", walked));
      EXPECT_EQ(scanned, walked);
      EXPECT_FALSE(walked.markpenRuns.empty());
      EXPECT_FALSE(walked.hyperlinkRuns.empty());

      Lm3DocCache cache;
      std::u16string warning;
      ASSERT_TRUE(cache.EnsureReady(true, true, [&](std::u16string& t) { t = g.document; return true; }, warning));
      for (const std::u16string& unit : g.units) {
        HwpmlParseResult slice;
        ASSERT_TRUE(cache.TakeSlice(unit, slice, warning)) << U8(unit);
        EXPECT_EQ(warning, u"");
        EXPECT_EQ(slice.visibleText, unit);
      }
    }
  }
}

// Each paragraph exported alone, the way a saveblock export carries one unit:
// both engines give the unit's text and the same runs as the document slice.
TEST(EngineAgreement, ParagraphFragmentsMatchDocumentSlices) {
  const lumora_test::GeneratedHwpml g = lumora_test::GenerateHwpmlDocument(8000, 7, false);
  const std::u16string head = g.document.substr(0, g.document.find(u"<BODY>"));
  Lm3DocCache cache;
  std::u16string warning;
  ASSERT_TRUE(cache.EnsureReady(true, true, [&](std::u16string& t) { t = g.document; return true; }, warning));
  size_t from = g.document.find(u"<P ");
  for (const std::u16string& unit : g.units) {
    const size_t end = g.document.find(u"</P>", from) + 4;
    const std::u16string fragment =
        head + u"<BODY><SECTION>" + g.document.substr(from, end - from) + u"</SECTION></BODY></HWPML>";
    from = g.document.find(u"<P ", end);
    HwpmlParseResult scanned, walked, slice;
    ASSERT_TRUE(ParseHwpmlFragmentScanner(fragment, unit, scanned));
    ASSERT_TRUE(ParseHwpmlFragmentDom(fragment, unit, walked));
    ASSERT_TRUE(cache.TakeSlice(unit, slice, warning));
    EXPECT_EQ(scanned, walked);
    EXPECT_TRUE(walked.textMatchesUnit) << U8(walked.visibleText) << " vs " << U8(unit);
    EXPECT_EQ(RunsText(walked), RunsText(slice));
    EXPECT_EQ(PensText(walked), PensText(slice));
    EXPECT_EQ(LinksText(walked), LinksText(slice));
  }
}

}  // namespace
