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
