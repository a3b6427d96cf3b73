/*
 * Checks that the scanner and DOM engines parse generated HWPML identically, both on whole
 * documents and on one-paragraph fragments cut out of them. It also checks that the document cache
 * finds every generated unit as a slice whose text, runs, pens and links match the fragment parse.
 * A generated document comes with a list of units. The fragment test walks the document's
 * paragraph open tags in step with that list, so the nth unit is compared with the nth top-level
 * paragraph.
 */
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
    // Each seed is generated twice, once with pretty set, and both forms must pass every check.
    for (bool pretty : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (pretty ? " pretty" : ""));
      const lumora_test::GeneratedHwpml g = lumora_test::GenerateHwpmlDocument(20000, seed, pretty);
      HwpmlParseResult scanned, walked;
      ASSERT_TRUE(ParseHwpmlFragmentScanner(g.document, u"", scanned));
      ASSERT_TRUE(ParseHwpmlFragmentDom(g.document, u"", walked));
      EXPECT_EQ(scanned, walked);
      // A generated document must contain markpens, hyperlinks and each of the three glyph marks,
      // so engine agreement covers them.
      EXPECT_FALSE(walked.markpenRuns.empty());
      EXPECT_FALSE(walked.hyperlinkRuns.empty());
      for (char16_t glyph : {u'\u00A0', u'\u3000', u'-'})
        EXPECT_NE(walked.visibleText.find(glyph), std::u16string::npos) << int(glyph);

      Lm3DocCache cache;
      std::u16string warning;
      // The exporter is a lambda that hands the cache the generated text, standing where a host
      // export would be.
      ASSERT_TRUE(cache.EnsureReady(true, true, [&](std::u16string& t) { t = g.document; return true; }, warning));
      for (const std::u16string& unit : g.units) {
        HwpmlParseResult slice;
        ASSERT_TRUE(cache.TakeSlice(unit, slice, warning)) << U8(unit);
        // An empty warning means the unit was found in order, without the cache restarting its
        // search.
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
  // Everything before <BODY> is kept as the head of each fragment, so the fragment carries the
  // document's own header.
  const std::u16string head = g.document.substr(0, g.document.find(u"<BODY>"));
  Lm3DocCache cache;
  std::u16string warning;
  ASSERT_TRUE(cache.EnsureReady(true, true, [&](std::u16string& t) { t = g.document; return true; }, warning));
  // Searching for "<P " with the space does not match <PARALIST>.
  size_t from = g.document.find(u"<P ");
  int nestedPens = 0;
  for (const std::u16string& unit : g.units) {
    // The 4 is the length of "</P>", so end points just past the first closing tag after from.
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
    const auto& pens = walked.markpenRuns;
    // Counts a pen that encloses the one before it, for example [3,5) followed by [2,8).
    for (size_t i = 1; i < pens.size(); ++i)
      if (pens[i].start <= pens[i - 1].start && pens[i - 1].end <= pens[i].end) ++nestedPens;
  }
  // At least one enclosing pair must occur, so nested pens are part of what the fragment and slice
  // comparison covers.
  EXPECT_GT(nestedPens, 0);
}

}  // namespace
