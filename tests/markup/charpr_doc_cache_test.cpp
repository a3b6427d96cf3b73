#include <gtest/gtest.h>

#include "hwpml_test_support.h"
#include "markup/charpr_reader.h"
#include "markup/doc_cache.h"
#include "markup/hwpml_parse.h"
#include "markup/style_spans.h"

using namespace markup_test;

namespace {

const char kHead[] =
    "<HWPML><HEAD><MAPPINGTABLE><CHARSHAPELIST>"
    "<CHARSHAPE Id=\"0\" Height=\"1000\" TextColor=\"0\" ShadeColor=\"4294967295\" BorderFillId=\"2\" SymMark=\"0\"/>"
    "<CHARSHAPE Id=\"1\" Height=\"1200\" TextColor=\"255\"><BOLD/><ITALIC/><UNDERLINE Type=\"Bottom\" Shape=\"Solid\"/>"
    "<STRIKEOUT Type=\"Continuous\" Shape=\"Dash\"/></CHARSHAPE>"
    "<CHARSHAPE Id=\"2\"><SUPERSCRIPT/></CHARSHAPE>"
    "<charPr id=\"3\" height=\"900\" bold=\"true\" italic=\"0\" borderFillIDRef=\"5\"><subscript/></charPr>"
    "</CHARSHAPELIST></MAPPINGTABLE></HEAD>";

std::u16string DocWithHead(const std::string& body) {
  return Utf8ToUtf16(std::string(kHead) + "<BODY><SECTION>" + body + "</SECTION></BODY></HWPML>");
}

TEST(CharPrReader, ReadsAttributesAndChildren) {
  CharPrMap defs;
  std::u16string warning;
  ASSERT_TRUE(ReadCharPrDefs(DocWithHead(""), defs, nullptr, &warning));
  ASSERT_EQ(defs.size(), 4u);
  EXPECT_EQ(defs[0].height, 1000);
  EXPECT_EQ(defs[0].shadeColor, u"4294967295");
  EXPECT_EQ(defs[0].borderFillIDRef, 2);
  EXPECT_FALSE(defs[0].bold);
  EXPECT_TRUE(defs[1].bold && defs[1].italic);
  EXPECT_EQ(defs[1].underlineType, u"Bottom");
  EXPECT_EQ(defs[1].strikeoutShape, u"Dash");
  EXPECT_EQ(defs[1].textColor, u"255");
  EXPECT_TRUE(defs[2].superscript);
  EXPECT_EQ(defs[2].height, 0);
  EXPECT_EQ(defs[2].borderFillIDRef, -1);
  EXPECT_TRUE(defs[3].bold && defs[3].subscript && !defs[3].italic);
  EXPECT_EQ(defs[3].borderFillIDRef, 5);
}

TEST(CharPrReader, WantedIdsAndFailures) {
  CharPrMap defs;
  const std::set<int> wanted = {1, 3};
  ASSERT_TRUE(ReadCharPrDefs(DocWithHead(""), defs, &wanted));
  EXPECT_EQ(defs.size(), 2u);
  EXPECT_TRUE(defs.count(1) && defs.count(3));
  std::u16string warning;
  EXPECT_FALSE(ReadCharPrDefs(u"", defs, nullptr, &warning));
  EXPECT_EQ(warning, u"hwpml_doc_empty");
  EXPECT_FALSE(ReadCharPrDefs(u"<a><b></a>", defs, nullptr, &warning));
  EXPECT_EQ(warning, u"hwpml_dom_parse_failed");
}

TEST(CharPrReader, RealSampleCharShapes) {
  const std::u16string raw = ReadSample("osk_filter-privacy.hml");
  ASSERT_FALSE(raw.empty()) << "sample missing from tests/fixtures/real";
  CharPrMap defs;
  ASSERT_TRUE(ReadCharPrDefs(raw, defs));
  ASSERT_TRUE(defs.count(2));
  EXPECT_EQ(defs[2].height, 900);
  EXPECT_EQ(defs[2].borderFillIDRef, 2);
}

HwpmlDocumentExporter ExportText(std::u16string text, int* calls = nullptr) {
  return [text, calls](std::u16string& out) {
    if (calls) ++*calls;
    out = text;
    return !text.empty();
  };
}

const char kBody[] =
    "<P><TEXT CharShape=\"0\"><CHAR>Alpha </CHAR></TEXT><TEXT CharShape=\"1\"><CHAR>beta</CHAR></TEXT></P>"
    "<P><TEXT CharShape=\"2\"><CHAR>x<MARKPENBEGIN Color=\"255\"/>same</CHAR></TEXT>"
    "<TEXT CharShape=\"0\"><CHAR> tail<MARKPENEND/></CHAR></TEXT></P>"
    "<P><TEXT CharShape=\"0\"><FIELDBEGIN Type=\"Hyperlink\" Command=\"https://l.ink;1;0\"/><CHAR>same</CHAR>"
    "<FIELDEND Type=\"Hyperlink\"/></TEXT></P>";

TEST(Lm3DocCache, RefusesWhenDisabledOrNotLm3) {
  Lm3DocCache cache;
  std::u16string warning;
  EXPECT_FALSE(cache.EnsureReady(false, true, ExportText(DocWithHead(kBody)), warning));
  EXPECT_EQ(warning, u"lm3_doc_cache_disabled");
  EXPECT_FALSE(cache.EnsureReady(true, false, ExportText(DocWithHead(kBody)), warning));
  EXPECT_EQ(warning, u"lm3_mode_not_active");
  HwpmlParseResult slice;
  EXPECT_FALSE(cache.TakeSlice(u"beta", slice, warning));
  EXPECT_EQ(warning, u"lm3_doc_cache_not_ready");
}

TEST(Lm3DocCache, BuildsOnceAndReportsFailures) {
  struct Case { const char* name; std::u16string text; bool ok; const char16_t* warning; };
  const Case cases[] = {
      {"export_failed", u"", false, u"hwpml_doc_export_failed"},
      {"parse_failed", u"<HWPML><P></HWPML>", false, u"hwpml_dom_parse_failed"},
      {"no_definitions", Doc("<P><TEXT><CHAR>a</CHAR></TEXT></P>"), true, u"lm3_charpr_cache_empty"},
      {"good", DocWithHead(kBody), true, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lm3DocCache cache;
    HwpmlRunCounters counters;
    int calls = 0;
    std::u16string warning;
    EXPECT_EQ(cache.EnsureReady(true, true, ExportText(c.text, &calls), warning, &counters), c.ok);
    EXPECT_EQ(warning, c.warning);
    EXPECT_EQ(cache.EnsureReady(true, true, ExportText(c.text, &calls), warning, &counters), c.ok);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(counters.wholeDocumentExports, 1);
    EXPECT_EQ(counters.documentDomParses, c.ok ? 1 : 0);
  }
}

TEST(Lm3DocCache, SlicesMoveForwardAndRestart) {
  Lm3DocCache cache;
  std::u16string warning;
  ASSERT_TRUE(cache.EnsureReady(true, true, ExportText(DocWithHead(kBody)), warning));
  EXPECT_EQ(cache.CharPrDefs().size(), 4u);
  const std::set<int> wanted = {1, 3, 99};
  const CharPrMap some = cache.CharPrDefsFor(&wanted, &warning);
  EXPECT_EQ(some.size(), 2u);
  EXPECT_TRUE(some.count(1) && some.count(3));
  EXPECT_EQ(warning, u"");
  ASSERT_EQ(cache.DocumentParse().visibleText, u"Alpha betaxsame tailsame");

  struct Step { const char16_t* unit; bool ok; std::string runs, pens, links, warning; };
  const Step steps[] = {
      {u"Alpha beta", true, "[0,6):0 [6,10):1", "", "", ""},
      {u"same", true, "[0,4):2", "[0,4):#FF0000", "", ""},
      {u"same", true, "[0,4):0", "", "[0,4):https://l.ink", ""},
      {u"beta", true, "[0,4):1", "", "", "lm3_doc_search_restarted"},
      {u"missing", false, "", "", "", "lm3_doc_visible_unit_not_found"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(U8(s.unit));
    HwpmlParseResult slice;
    ASSERT_EQ(cache.TakeSlice(s.unit, slice, warning), s.ok);
    EXPECT_EQ(U8(warning), s.warning);
    if (!s.ok) continue;
    EXPECT_TRUE(slice.parseOk && slice.textMatchesUnit);
    EXPECT_EQ(slice.visibleText, s.unit);
    EXPECT_EQ(RunsText(slice), s.runs);
    EXPECT_EQ(PensText(slice), s.pens);
    EXPECT_EQ(LinksText(slice), s.links);
  }
}

// A fragment parse with no text, or with the cached text, walks the cached DOM
// instead of parsing again; any other text is parsed on its own.
TEST(Lm3DocCache, FragmentParseWalksTheCachedDom) {
  Lm3DocCache cache;
  std::u16string warning;
  const std::u16string text = DocWithHead(kBody);
  ASSERT_TRUE(cache.EnsureReady(true, true, ExportText(text), warning));
  int parses = 0;
  HwpmlParseContext context{&cache, &parses};
  for (const std::u16string& raw : {std::u16string(), text}) {
    HwpmlParseResult r;
    ASSERT_TRUE(ParseHwpmlFragmentDom(raw, u"beta", r, nullptr, &context));
    EXPECT_EQ(U8(r.visibleText), "beta");
    EXPECT_TRUE(r.textMatchesUnit);
    EXPECT_EQ(U8(r.warning), "hwpml_visible_superstring_trimmed");
    EXPECT_EQ(RunsText(r), "[0,4):1");
  }
  EXPECT_EQ(parses, 0);
  HwpmlParseResult other;
  ASSERT_TRUE(ParseHwpmlFragmentDom(Doc("<P><TEXT><CHAR>gamma</CHAR></TEXT></P>"), u"gamma", other, nullptr, &context));
  EXPECT_EQ(U8(other.visibleText), "gamma");
  EXPECT_EQ(parses, 1);
  cache.Reset();
  EXPECT_FALSE(cache.Ready());
  EXPECT_EQ(cache.Document(), nullptr);
  EXPECT_EQ(cache.SearchPosition(), 0);
}

// Nested marker pens: the parse closes the inner pen first, and a slice keeps
// that order, so the overlay colours the inner text with the inner pen in LM3
// exactly as in LM2's fragment parse.
TEST(Lm3DocCache, NestedPensKeepTheParseOrder) {
  const std::string paragraph =
      "<P><TEXT CharShape=\"0\"><CHAR>a<MARKPENBEGIN Color=\"255\"/>b<MARKPENBEGIN Color=\"65280\"/>c"
      "<MARKPENEND/>d<MARKPENEND/>e</CHAR></TEXT></P>";
  Lm3DocCache cache;
  std::u16string warning;
  ASSERT_TRUE(cache.EnsureReady(true, true, ExportText(DocWithHead("<P><TEXT><CHAR>lead</CHAR></TEXT></P>" + paragraph)),
                                warning));
  HwpmlParseResult slice, fragment;
  ASSERT_TRUE(cache.TakeSlice(u"abcde", slice, warning));
  ASSERT_TRUE(ParseHwpmlFragmentScanner(DocWithHead(paragraph), u"abcde", fragment));
  EXPECT_EQ(PensText(fragment), "[2,3):#00FF00 [1,4):#FF0000");
  EXPECT_EQ(PensText(slice), PensText(fragment));
  const std::string spans = "[0,1):{sz=10pt,fg=#000000} [1,2):{sz=10pt,fg=#000000,bg=#FF0000} "
                            "[2,3):{sz=10pt,fg=#000000,bg=#00FF00} [3,4):{sz=10pt,fg=#000000,bg=#FF0000} "
                            "[4,5):{sz=10pt,fg=#000000}";
  EXPECT_EQ(U8(SpanListSummary(BuildStyleSpans(slice, cache.CharPrDefs()))), spans);
  EXPECT_EQ(U8(SpanListSummary(BuildStyleSpans(fragment, cache.CharPrDefs()))), spans);
}

// Units whose host text holds glyph marks or a character written as two codes
// are found in the document's visible text, also a no-break space at the very
// start or end of the document, which the host keeps in the unit.
TEST(Lm3DocCache, SlicesUnitsWithGlyphsAndSplitCodePoints) {
  Lm3DocCache cache;
  std::u16string warning;
  ASSERT_TRUE(cache.EnsureReady(
      true, true,
      ExportText(DocWithHead("<P><TEXT CharShape=\"0\"><CHAR><NBSPACE/>10<NBSPACE/>km<FWSPACE/>A<HYPEN/>B</CHAR>"
                             "</TEXT></P><P><TEXT CharShape=\"1\"><CHAR>x</CHAR><CHAR Code=\"55357\"/>"
                             "<CHAR Code=\"56832\"/><CHAR><NBSPACE/></CHAR></TEXT></P>")),
      warning));
  struct Step { const char16_t* unit; std::string runs; };
  for (const Step& s : {Step{u"\u00A010\u00A0km\u3000A-B", "[0,10):0"}, Step{u"x\U0001F600\u00A0", "[0,4):1"}}) {
    SCOPED_TRACE(U8(s.unit));
    HwpmlParseResult slice;
    ASSERT_TRUE(cache.TakeSlice(s.unit, slice, warning)) << U8(warning);
    EXPECT_EQ(warning, u"");
    EXPECT_EQ(RunsText(slice), s.runs);
  }
}

}  // namespace
