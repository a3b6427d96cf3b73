// The cache fed by the document host through the automation driver: one export,
// one parse, and every root paragraph found again as a slice.
#include <gtest/gtest.h>

#include "dochost/document_host.h"
#include "hwpml_test_support.h"
#include "markup/doc_cache_export.h"

TEST(DocCacheExport, BuildsFromTheHostsWholeDocumentExport) {
  dochost::DocumentHost host;
  ASSERT_TRUE(host.LoadXml(Utf16ToUtf8(markup_test::Doc(
      "<P><TEXT CharShape=\"0\"><CHAR>첫 문단</CHAR></TEXT></P>"
      "<P><TEXT CharShape=\"0\"><CHAR>second paragraph</CHAR></TEXT></P>"))));
  DispatchPtr object = host.HwpObject();
  CHwpObject hwp(object.get());

  Lm3DocCache cache;
  std::u16string warning;
  HwpmlRunCounters counters;
  ASSERT_TRUE(cache.EnsureReady(true, true, HostDocumentExporter(hwp), warning, &counters)) << Utf16ToUtf8(warning);
  EXPECT_EQ(counters.wholeDocumentExports, 1);
  EXPECT_EQ(counters.documentDomParses, 1);

  HwpmlParseResult slice;
  ASSERT_TRUE(cache.TakeSlice(u"첫 문단", slice, warning));
  EXPECT_EQ(slice.visibleText, u"첫 문단");
  ASSERT_TRUE(cache.TakeSlice(u"second paragraph", slice, warning));
  EXPECT_EQ(slice.visibleText, u"second paragraph");
}

TEST(DocCacheExport, AnEmptyHostAnswerIsAFailedExport) {
  CHwpObject detached;  // no host: the driver answers with nothing
  std::u16string text;
  EXPECT_FALSE(HostDocumentExporter(detached)(text));
  EXPECT_TRUE(text.empty());
}

// Table cells and text boxes hold paragraph lists of their own: the cache places
// their text right after the paragraph holding them, so units are found in the
// order they are collected, and a run that continues past that paragraph is cut
// around the inserted text.
TEST(DocCacheExport, NestedListsFollowTheParagraphThatHoldsThem) {
  const std::u16string doc = markup_test::Doc(
      "<P><TEXT CharShape=\"1\"><CHAR>Before </CHAR><TABLE><ROW>"
      "<CELL><PARALIST><P><TEXT CharShape=\"2\"><CHAR>Cell A</CHAR></TEXT></P></PARALIST></CELL>"
      "<CELL><PARALIST><P><TEXT CharShape=\"1\"><CHAR>Cell B</CHAR><MARKPENBEGIN Color=\"65535\"/>"
      "<CHAR>lit</CHAR><MARKPENEND/></TEXT></P></PARALIST></CELL>"
      "</ROW></TABLE><CHAR>after</CHAR></TEXT></P>"
      "<P><TEXT CharShape=\"1\"><CHAR>Next</CHAR></TEXT></P>");
  Lm3DocCache cache;
  std::u16string warning;
  ASSERT_TRUE(cache.EnsureReady(true, true, [&doc](std::u16string& text) { text = doc; return true; }, warning));
  EXPECT_EQ(cache.DocumentParse().visibleText, u"Before afterCell ACell BlitNext");

  struct Want { const char16_t* text; std::string runs; size_t pens; };
  for (const Want& want : {Want{u"Before after", "[0,12):1", 0}, Want{u"Cell A", "[0,6):2", 0},
                           Want{u"Cell Blit", "[0,9):1", 1}, Want{u"Next", "[0,4):1", 0}}) {
    HwpmlParseResult slice;
    ASSERT_TRUE(cache.TakeSlice(want.text, slice, warning)) << markup_test::U8(want.text);
    EXPECT_EQ(warning, u"") << "found in collection order, without a restart";
    EXPECT_EQ(markup_test::RunsText(slice), want.runs) << markup_test::U8(want.text);
    EXPECT_EQ(slice.markpenRuns.size(), want.pens);
  }
}
