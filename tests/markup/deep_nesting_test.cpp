// Both engines on absurdly deep documents: their walks keep the open elements on
// the heap, so 100,000 nested elements (an unknown element, whose content both
// skip) give the text around them, not a stack overflow.
#include <gtest/gtest.h>

#include <string>

#include "hwpml_test_support.h"
#include "markup/hwpml_parse.h"

using namespace markup_test;

namespace {

TEST(DeepNesting, BothEnginesReadTheTextUnderHundredThousandElements) {
  constexpr int kDepth = 100000;
  std::string content = "<P><TEXT CharShape=\"1\"><CHAR>top</CHAR></TEXT>";
  for (int i = 0; i < kDepth; ++i) content += "<NEST>";
  content += "<PARALIST><P><TEXT CharShape=\"2\"><CHAR>deep</CHAR></TEXT></P></PARALIST>";
  for (int i = 0; i < kDepth; ++i) content += "</NEST>";
  content += "<TEXT CharShape=\"1\"><CHAR>after</CHAR></TEXT></P>";
  const std::u16string doc = Doc(content);
  HwpmlParseResult scanned, walked;
  ASSERT_TRUE(ParseHwpmlFragmentScanner(doc, u"", scanned));
  ASSERT_TRUE(ParseHwpmlFragmentDom(doc, u"", walked));
  EXPECT_EQ(scanned, walked);
  EXPECT_NE(walked.visibleText.find(u"top"), std::u16string::npos);
  EXPECT_NE(walked.visibleText.find(u"after"), std::u16string::npos) << "the walk came back up";
}

}  // namespace
