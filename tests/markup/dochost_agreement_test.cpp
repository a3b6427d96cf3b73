// Both engines on what the document host exports: whole documents and the
// saveblock export of every root paragraph, for generated documents of every kind.
#include <gtest/gtest.h>

#include "dochost/doc_generator.h"
#include "dochost/document_host.h"
#include "dochost/document_model.h"
#include "dochost/host_calls.h"
#include "dochost/hwpml.h"
#include "hwpml_test_support.h"
#include "hwp/text_normalize.h"
#include "markup/doc_cache.h"
#include "markup/hwpml_parse.h"

using namespace markup_test;
using dochost_test::Call;
using dochost_test::I4;
using dochost_test::Str;

namespace {

// The paragraph text as the document scan collects it (line breaks become
// spaces; no-break spaces stay).
std::u16string LightNormalized(const std::u16string& text) { return LightNormalize(text); }

struct Agreement {
  int fragments = 0;
  int paragraphs = 0;
};

// Parses with both engines; they must agree whenever the DOM engine accepts.
void ExpectAgreement(const std::u16string& raw, const std::u16string& expected, Agreement& tally) {
  HwpmlParseResult scanned, walked;
  ASSERT_TRUE(ParseHwpmlFragmentScanner(raw, expected, scanned));
  ASSERT_TRUE(ParseHwpmlFragmentDom(raw, expected, walked)) << U8(raw);
  EXPECT_EQ(scanned, walked) << U8(raw);
  ++tally.fragments;
  // A root paragraph's own export gives back exactly its text, also when it holds
  // a table or a text box (their text belongs to their own lists).
  if (!expected.empty()) {
    EXPECT_TRUE(walked.textMatchesUnit) << U8(walked.visibleText) << " vs " << U8(expected);
    ++tally.paragraphs;
  }
}

TEST(DochostAgreement, WholeDocumentsAndSaveblockFragments) {
  Agreement tally;
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    dochost::GeneratorOptions options;
    options.seed = seed;
    options.paragraphs = 40;
    options.tables = seed % 2 == 1;
    options.textBoxes = seed % 3 == 1;
    dochost::DocumentHost host;
    host.SetDocument(dochost::GenerateDocument(options));
    DispatchPtr hwp = host.HwpObject();

    const std::u16string whole = Call(hwp.get(), u"GetTextFile", {Str(u"HWPML2X"), Str(u"")}).value.text;
    ASSERT_FALSE(whole.empty());
    ExpectAgreement(whole, u"", tally);

    const auto& paras = host.Doc().lists[0].paras;
    for (int32_t i = 0; i < static_cast<int32_t>(paras.size()); ++i) {
      const int32_t length = dochost::ParagraphLength(paras[i], dochost::Layout{});
      if (length == 0) continue;
      const std::u16string unit = LightNormalized(dochost::MakeParaText(paras[i], dochost::Layout{}).text);
      Call(hwp.get(), u"SelectText", {I4(i), I4(0), I4(i), I4(length)});
      const std::u16string fragment =
          Call(hwp.get(), u"GetTextFile", {Str(u"HWPML2X"), Str(u"saveblock")}).value.text;
      Call(hwp.get(), u"Run", {Str(u"Cancel")});
      ASSERT_FALSE(fragment.empty()) << "paragraph " << i;
      ExpectAgreement(fragment, unit, tally);
    }
  }
  EXPECT_GT(tally.paragraphs, 100);
}

// Glyph marks as the word processor writes them: the host keeps them through
// import and export and shows them in its text as U+00A0, U+3000 and "-"; both
// engines and the document cache give each paragraph exactly the host's text.
TEST(DochostAgreement, GlyphMarksMatchTheHostText) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><HWPML Version=\"2.91\"><HEAD><MAPPINGTABLE><CHARSHAPELIST Count=\"2\">"
      "<CHARSHAPE Id=\"0\" Height=\"1000\" TextColor=\"0\" ShadeColor=\"4294967295\"/>"
      "<CHARSHAPE Id=\"1\" Height=\"1000\" TextColor=\"255\" ShadeColor=\"4294967295\"/>"
      "</CHARSHAPELIST></MAPPINGTABLE></HEAD><BODY><SECTION Id=\"0\">"
      "<P><TEXT CharShape=\"0\"><CHAR>10<NBSPACE/>km</CHAR></TEXT><TEXT CharShape=\"1\"><CHAR><FWSPACE/>"
      "\xEC\x84\x9C\xEC\x9A\xB8<HYPEN/>\xEB\xB6\x80\xEC\x82\xB0</CHAR></TEXT></P>"
      "<P><TEXT CharShape=\"0\"><CHAR>end<NBSPACE/></CHAR></TEXT></P>"
      "<P><TEXT CharShape=\"0\"><CHAR>a<MARKPENBEGIN Color=\"65535\"/>b<HYPEN/>c<MARKPENEND/></CHAR></TEXT></P>"
      "</SECTION></BODY></HWPML>";
  dochost::Document doc;
  std::string error;
  ASSERT_TRUE(dochost::ImportDocument(xml, &doc, &error)) << error;
  dochost::DocumentHost host;
  host.SetDocument(std::move(doc));
  DispatchPtr hwp = host.HwpObject();
  const std::u16string whole = Call(hwp.get(), u"GetTextFile", {Str(u"HWPML2X"), Str(u"")}).value.text;
  for (const char16_t* tag : {u"<NBSPACE/>", u"<FWSPACE/>", u"<HYPEN/>"})
    EXPECT_NE(whole.find(tag), std::u16string::npos) << U8(tag);

  Lm3DocCache cache;
  std::u16string warning;
  ASSERT_TRUE(cache.EnsureReady(true, true, [&](std::u16string& t) { t = whole; return true; }, warning));
  const std::u16string units[] = {u"10\u00A0km\u3000\uC11C\uC6B8-\uBD80\uC0B0", u"end\u00A0", u"ab-c"};
  const auto& paras = host.Doc().lists[0].paras;
  ASSERT_EQ(paras.size(), std::size(units));
  Agreement tally;
  for (int32_t i = 0; i < static_cast<int32_t>(paras.size()); ++i) {
    SCOPED_TRACE(i);
    const std::u16string unit = LightNormalized(dochost::MakeParaText(paras[i], dochost::Layout{}).text);
    EXPECT_EQ(U8(unit), U8(units[i]));
    const int32_t length = dochost::ParagraphLength(paras[i], dochost::Layout{});
    Call(hwp.get(), u"SelectText", {I4(i), I4(0), I4(i), I4(length)});
    const std::u16string fragment = Call(hwp.get(), u"GetTextFile", {Str(u"HWPML2X"), Str(u"saveblock")}).value.text;
    Call(hwp.get(), u"Run", {Str(u"Cancel")});
    ExpectAgreement(fragment, unit, tally);
    HwpmlParseResult slice;
    EXPECT_TRUE(cache.TakeSlice(unit, slice, warning)) << U8(warning);
  }
  EXPECT_EQ(tally.paragraphs, 3);
}

}  // namespace
