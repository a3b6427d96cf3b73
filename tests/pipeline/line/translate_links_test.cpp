// The first translate action over paragraphs with hyperlinks and marker pens: a
// translated line carries no link or highlight that its characters did not carry
// before, and the lines left alone keep theirs.
#include <gtest/gtest.h>

#include "support/mark_carriers.h"
#include "translate_fixture.h"

using namespace lumora_test;
using dochost::AppendLink;
using dochost::AppendMarkPen;
using dochost::AppendText;

namespace {

constexpr char kSite[] = "https\\://example.com;1;0;0;";

// Links at the start, in the middle, at the end and around a whole paragraph, a
// highlighted stretch, and a link inside a table cell.
dochost::Document LinkedDocument() {
  dochost::Document d = dochost::MakeDocument({u"Visit ", u"", u"", u"Line ending in ", u"Key: ", u"Table:"});
  auto& paras = d.lists[0].paras;
  AppendLink(paras[0], u"our website", kSite);
  AppendText(paras[0], u" for details.", 0);
  AppendLink(paras[1], u"Whole linked paragraph", kSite);
  AppendLink(paras[2], u"Start", kSite);
  AppendText(paras[2], u" of a line", 0);
  AppendLink(paras[3], u"a link", kSite);
  AppendMarkPen(paras[4], u"sales grew", 0x00FFFF);
  AppendText(paras[4], u".", 0);
  const std::vector<int32_t> cells = dochost::AppendTable(d, 0, 5, {{u"Cell "}});
  AppendLink(d.lists[cells[0]].paras[0], u"inside", kSite);
  return d;
}

class TranslateLinksTest : public TranslateFlowTest {
 protected:
  void SetUp() override {
    TranslateFlowTest::SetUp();
    host_.SetDocument(LinkedDocument());
    before_ = MarkedParagraphs(host_.Doc());
  }
  std::vector<MarkedParagraph> After() { return MarkedParagraphs(host_.Doc()); }
  // The marks of paragraph (list, para) as they are now and as they were.
  static const MarkedParagraph& At(const std::vector<MarkedParagraph>& all, int32_t list, int32_t para) {
    for (const MarkedParagraph& p : all) {
      if (p.list == list && p.para == para) return p;
    }
    static const MarkedParagraph kNone;
    ADD_FAILURE() << "no paragraph " << list << "/" << para;
    return kNone;
  }
  std::vector<MarkedParagraph> before_;
};

TEST_F(TranslateLinksTest, WholeDocumentCarriesNoLinkItDidNotCarry) {
  std::vector<std::u16string> expected = Lines();
  for (std::u16string& line : expected) line = Rot13(line);
  EXPECT_EQ(Translate(), 1);
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(NewlyMarked(before_, After()), "");
  // Every line was replaced whole, so no field or highlight is left to stretch.
  const std::string xml = host_.SaveXml();
  EXPECT_EQ(xml.find("FIELDBEGIN"), std::string::npos) << xml;
  EXPECT_EQ(xml.find("MARKPENBEGIN"), std::string::npos) << xml;
}

TEST_F(TranslateLinksTest, FakeModeCarriesNoLinkItDidNotCarry) {
  env_.env().variables[u"LUMORA_FAKE_TRANSLATION"] = u"1";
  Translate();
  const std::vector<MarkedParagraph> after = After();
  EXPECT_EQ(NewlyMarked(before_, after), "");
  EXPECT_EQ(At(after, 0, 0).text, u"[FAKE] Visit our website for details.");
  EXPECT_EQ(RequestCount(u""), 0);
}

// A selection of two lines: they lose their links, the others keep theirs as they were.
TEST_F(TranslateLinksTest, LinesOutsideTheSelectionKeepTheirLinks) {
  Select(0, 0, 0, 1, 22);
  Translate();
  const std::vector<MarkedParagraph> after = After();
  EXPECT_EQ(NewlyMarked(before_, after), "");
  EXPECT_EQ(At(after, 0, 1).text, Rot13(u"Whole linked paragraph"));
  for (int32_t para = 2; para <= 4; ++para) {
    EXPECT_EQ(At(after, 0, para).text, At(before_, 0, para).text);
    EXPECT_EQ(At(after, 0, para).links, At(before_, 0, para).links) << para;
    EXPECT_EQ(At(after, 0, para).pens, At(before_, 0, para).pens) << para;
  }
}

// A short selection strictly inside a link is translated in the link; one that
// holds the whole link replaces it with plain text.
TEST_F(TranslateLinksTest, ShortSelectionInsideOrAroundALink) {
  struct Case {
    int32_t from, to;
    std::u16string text;
    bool staysLinked;
  };
  const std::u16string visit = u"Visit ", tail = u" for details.";
  const Case cases[] = {
      {10, 17, visit + u"our " + Rot13(u"website") + tail, true},
      {6, 17, visit + Rot13(u"our website") + tail, false},
  };
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    host_.SetDocument(LinkedDocument());
    Select(0, 0, c.from, 0, c.to);
    Translate();
    const std::vector<MarkedParagraph> after = After();
    EXPECT_EQ(NewlyMarked(before_, after), "") << k;
    const MarkedParagraph& p = At(after, 0, 0);
    EXPECT_EQ(p.text, c.text) << k;
    for (size_t i = 0; i < p.text.size(); ++i) {
      bool inLink = c.staysLinked && i >= visit.size() && i < p.text.size() - tail.size();
      EXPECT_EQ(!p.links[i].empty(), inLink) << k << " char " << i;
    }
  }
}

}  // namespace
