#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstring>

#include "common/text.h"
#include "fontscale/font_scaling.h"

namespace {

TEST(NextFontSize, Ladder) {
  struct Case { int direction; double from, to; };
  const Case cases[] = {
      {+1, 10, 10.5}, {-1, 10, 9},    {+1, 10.5, 11}, {-1, 4, 4},      {+1, 4000, 4000}, {+1, 96, 115},
      {-1, 100, 96},  {+1, 13, 14},   {-1, 13, 11},   {+1, 10.25, 10.5}, {0, 13, 13},    {-1, 96, 88},
      {+2, 10, 11},   {-3, 500, 289}, {+1, 3, 5},     {-1, 3, 3},      {+1, 95.9995, 115}, {-1, 115, 96},
      {-2, 3, 3},     {-1, 0.5, 0.5}, {-1, 3.99, 3.99}, {-1, 4.2, 4},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NextFontSize(c.direction, c.from), c.to) << c.direction << " " << c.from;
}

pugi::xml_document Load(const std::u16string& text) {
  pugi::xml_document doc;
  const std::string utf8 = Utf16ToUtf8(text);
  EXPECT_TRUE(doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_full | pugi::parse_ws_pcdata));
  return doc;
}

bool IsHeightOfCharShape(pugi::xml_node node, pugi::xml_attribute a) {
  std::string n = node.name(), an = a.name();
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : an) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (n == "charpr" || n == "charshape") && an == "height";
}

// Walks both trees side by side; every node and attribute must be equal except
// the heights of character shapes, which are collected.
void CompareTrees(pugi::xml_node a, pugi::xml_node b, std::vector<std::string>& heights) {
  ASSERT_EQ(a.type(), b.type());
  ASSERT_STREQ(a.name(), b.name());
  ASSERT_STREQ(a.value(), b.value());
  pugi::xml_attribute x = a.first_attribute(), y = b.first_attribute();
  for (; x && y; x = x.next_attribute(), y = y.next_attribute()) {
    ASSERT_STREQ(x.name(), y.name());
    if (IsHeightOfCharShape(a, x)) {
      heights.push_back(std::string(x.value()) + "->" + y.value());
    } else {
      ASSERT_STREQ(x.value(), y.value());
    }
  }
  ASSERT_EQ(!x, !y);
  pugi::xml_node c = a.first_child(), d = b.first_child();
  for (; c && d; c = c.next_sibling(), d = d.next_sibling()) CompareTrees(c, d, heights);
  ASSERT_EQ(!c, !d);
}

const char16_t kDocument[] =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- kept --><HWPML><HEAD><CHARSHAPELIST>"
    u"<CHARSHAPE Id=\"0\" Height=\"1000\" TextColor=\"0\"><BOLD/></CHARSHAPE>"
    u"<CharShape Id=\"1\" HEIGHT=\"1050\"/><charPr id=\"2\" height=\"0\"/><CHARSHAPE Id=\"3\"/>"
    u"<CHARSHAPE Id=\"4\" Height=\"1300\" Height2=\"x\"/></CHARSHAPELIST></HEAD>"
    u"<BODY><SECTION><P><TEXT CharShape=\"1\" Height=\"1000\"><CHAR>a &amp; b  \u00e9</CHAR>\r\n<CHAR> </CHAR>"
    u"</TEXT></P></SECTION></BODY></HWPML>";

TEST(ScaleHwpml2xDocument, ChangesOnlyHeights) {
  FontScalingResult r = ScaleHwpml2xDocument(kDocument, +1);
  ASSERT_TRUE(r.ok) << Utf16ToUtf8(r.error);
  EXPECT_EQ(r.charShapeCount, 5);
  EXPECT_EQ(r.changedCount, 3);
  pugi::xml_document before = Load(kDocument), after = Load(r.text);
  std::vector<std::string> heights;
  CompareTrees(before, after, heights);
  EXPECT_EQ(heights, (std::vector<std::string>{"1000->1050", "1050->1100", "0->0", "1300->1400"}));
}

TEST(ScaleHwpml2xDocument, LimitsAndFailures) {
  FontScalingResult atLimit = ScaleHwpml2xDocument(u"<H><CHARSHAPE Height=\"400\"/><charpr height=\"400\"/></H>", -1);
  ASSERT_TRUE(atLimit.ok);
  EXPECT_EQ(atLimit.charShapeCount, 2);
  EXPECT_EQ(atLimit.changedCount, 0);
  FontScalingResult top = ScaleHwpml2xDocument(u"<H><CHARSHAPE Height=\"400000\"/></H>", +1);
  EXPECT_EQ(top.changedCount, 0);
  struct Case { const char16_t* text; const char* error; };
  for (const Case& c : {Case{u"", "Failed to convert HWPML2X to UTF-8."},
                        Case{u"<H><CHARSHAPE></H>", "Failed to parse HWPML2X document."}}) {
    FontScalingResult r = ScaleHwpml2xDocument(c.text, +1);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Utf16ToUtf8(r.error), c.error);
  }
}

}  // namespace
