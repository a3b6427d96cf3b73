// HWPML2X: export → import → export, the word processor's own files, malformed input.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/text.h"
#include "dochost/doc_builder.h"
#include "dochost/doc_generator.h"
#include "dochost/document_host.h"
#include "dochost/hwpml.h"
#include "host_calls.h"
#include "support/test_environment.h"
#include "xml_tree.h"

using namespace dochost;
using namespace dochost_test;

namespace {

std::string ReadSample(const std::string& name) {
  std::ifstream in(std::string(LUMORA_SOURCE_DIR) + "/tests/fixtures/real/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class RoundTrip : public testing::TestWithParam<uint32_t> {};

TEST_P(RoundTrip, ExportImportExportIsIdentical) {
  GeneratorOptions o;
  o.seed = GetParam();
  o.paragraphs = 300;
  DocumentHost host;
  host.SetDocument(GenerateDocument(o));
  std::string first = host.SaveXml();
  DocumentHost again;
  std::string error;
  ASSERT_TRUE(again.LoadXml(first, &error)) << error;
  EXPECT_EQ(again.SaveXml(), first);
  // And the scan sees the same text.
  DispatchPtr a = host.HwpObject(), b = again.HwpObject();
  EXPECT_EQ(ScanPieces(a.get()), ScanPieces(b.get()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoundTrip, testing::Values(1u, 2u, 3u, 99u),
                         [](const testing::TestParamInfo<unsigned>& info) { return "Seed" + std::to_string(info.param); });

TEST(Generator, SameSeedSameDocumentAndEveryFeature) {
  GeneratorOptions o;
  o.paragraphs = 400;
  DocumentHost a, b;
  a.SetDocument(GenerateDocument(o));
  b.SetDocument(GenerateDocument(o));
  std::string xml = a.SaveXml();
  EXPECT_EQ(xml, b.SaveXml());
  for (const char* mark : {"<TABLE", "<RECTANGLE", "<FIELDBEGIN Type=\"Hyperlink\"", "<MARKPENBEGIN", "<TAB/>",
                           "<LINEBREAK/>", "<BOLD/>", "<CHAR>   </CHAR>", "\xED\x95\x9C", "\xF0\x9F\x98\x80"}) {
    EXPECT_NE(xml.find(mark), std::string::npos) << mark;
  }
  EXPECT_EQ(a.Doc().lists[0].paras.size(), 400u);
  o.paragraphs = 1;
  EXPECT_EQ(GenerateDocument(o).lists[0].paras.size(), 1u);
}

struct SampleCase {
  const char* file;
  Piece somewhere;  // a paragraph the scan must deliver
};

class RealSamples : public testing::TestWithParam<SampleCase> {};

TEST_P(RealSamples, LoadScanAndSaveWithoutLoss) {
  std::string bytes = ReadSample(GetParam().file);
  ASSERT_FALSE(bytes.empty());
  DocumentHost host;
  std::string error;
  ASSERT_TRUE(host.LoadXml(bytes, &error)) << error;
  EXPECT_EQ(TreeDifference(bytes, host.SaveXml()), "");
  DispatchPtr hwp = host.HwpObject();
  std::vector<Piece> pieces = ScanPieces(hwp.get());
  EXPECT_NE(std::find(pieces.begin(), pieces.end(), GetParam().somewhere), pieces.end());
  EXPECT_EQ(pieces.back().code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RealSamples,
    testing::Values(SampleCase{"osk_filter-hml.hml", {3, u"textbox"}},
                    SampleCase{"osk_filter-privacy.hml", {3, u"word1 word2 850120-1726811"}}),
    [](const testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.file[11] == 'h' ? "hml" : "privacy"); });

TEST(RealSamples, TableCellAndTextBoxAreNestedLists) {
  DocumentHost host;
  ASSERT_TRUE(host.LoadXml(ReadSample("osk_filter-hml.hml")));
  DispatchPtr hwp = host.HwpObject();
  std::vector<Piece> pieces = ScanPieces(hwp.get());
  std::u16string flat;
  for (const Piece& p : pieces) flat += Widen(std::to_string(p.code)) + u":" + p.text + u"|";
  EXPECT_NE(flat.find(u"4:|3:textbox|5:|"), std::u16string::npos) << Utf16ToUtf8(flat);
  EXPECT_NE(flat.find(u"2:abc|4:|3:table|5:|3:efg|"), std::u16string::npos) << Utf16ToUtf8(flat);
  EXPECT_NE(flat.find(u"3:456|"), std::u16string::npos) << Utf16ToUtf8(flat);
}

TEST(Import, AcceptsUtf8WithoutBomAndUtf16) {
  DocumentHost source;
  source.SetDocument(MakeDocument({u"한글 text"}));
  std::string utf8 = source.SaveXml();
  std::u16string wide = Utf8ToUtf16(utf8);
  std::string le("\xFF\xFE", 2), be("\xFE\xFF", 2), bare;
  for (char16_t c : wide) {
    le += static_cast<char>(c & 0xFF); le += static_cast<char>(c >> 8);
    be += static_cast<char>(c >> 8); be += static_cast<char>(c & 0xFF);
    bare += static_cast<char>(c & 0xFF); bare += static_cast<char>(c >> 8);
  }
  for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8, le, be, bare}) {
    DocumentHost host;
    ASSERT_TRUE(host.LoadXml(bytes));
    EXPECT_EQ(host.SaveXml(), utf8);
  }
}

TEST(Import, MalformedInputLeavesTheDocumentUnchanged) {
  const char* const inputs[] = {
      "", "not xml", "<HWPML><BODY><SECTION><P>", "<OTHER/>", "<HWPML><BODY></HWPML>",
      "<?xml version=\"1.0\"?>", "<HWPML><HEAD><MAPPINGTABLE><CHARSHAPELIST><CHARSHAPE Id=\"0\"></HWPML>",
  };
  DocumentHost host;
  host.SetDocument(MakeDocument({u"keep me"}));
  DispatchPtr hwp = host.HwpObject();
  std::string before = host.SaveXml();
  for (const char* input : inputs) {
    CallResult r = Call(hwp.get(), u"SetTextFile", {Str(Utf8ToUtf16(input)), Str(u"HWPML2X"), Str(u"")});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value.type, VarType::I4);
    EXPECT_EQ(r.value.number, 0) << input;
    EXPECT_EQ(host.SaveXml(), before) << input;
  }
  EXPECT_EQ(Call(hwp.get(), u"SetTextFile", {Str(Utf8ToUtf16(before)), Str(u"UNICODE"), Str(u"")}).value.number, 0)
      << "only HWPML2X is imported";
}

TEST(Import, SetTextFileReplacesTheDocument) {
  DocumentHost source;
  Document d = MakeDocument({u"new one", u"new two"});
  AppendTable(d, 0, 1, {{u"c"}});
  source.SetDocument(std::move(d));
  DocumentHost host;
  host.SetDocument(MakeDocument({u"old"}));
  DispatchPtr hwp = host.HwpObject();
  CallResult r = Call(hwp.get(), u"SetTextFile", {Str(Utf8ToUtf16(source.SaveXml())), Str(u"HWPML2X"), Str(u"")});
  EXPECT_EQ(r.value.number, 1);
  EXPECT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"")}).value.text, u"new one\r\nnew two\r\nc\r\n");
  EXPECT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"HWPML2X"), Str(u"")}).value.text, Utf8ToUtf16(source.SaveXml()));
}

TEST(Export, SaveblockHoldsTheSelectionAndItsShapes) {
  DocumentHost host;
  Document d = MakeDocument({u"plain "});
  CharShapeChange bold;
  bold.bold = true;
  int32_t b = d.charShapes.Derive(0, bold);
  CharShapeChange italic;
  italic.italic = true;
  d.charShapes.Derive(0, italic);
  AppendText(d.lists[0].paras[0], u"bold", b);
  AppendLink(d.lists[0].paras[0], u" link", "http\\://x.y;1;0;0;");
  AppendMarkPen(d.lists[0].paras[0], u" pen", 255);
  host.SetDocument(std::move(d));
  DispatchPtr hwp = host.HwpObject();
  EXPECT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"HWPML2X"), Str(u"saveblock")}).value.text, u"") << "no selection";
  Call(hwp.get(), u"SelectText", {I4(0), I4(3), I4(0), I4(12)});
  std::string xml = Utf16ToUtf8(Call(hwp.get(), u"GetTextFile", {Str(u"HWPML2X"), Str(u"saveblock")}).value.text);
  const std::string expected_body =
      "<P ParaShape=\"0\" Style=\"0\"><TEXT CharShape=\"0\"><CHAR>in </CHAR></TEXT><TEXT CharShape=\"1\"><CHAR>bold</CHAR></TEXT>"
      "<TEXT CharShape=\"0\"><FIELDBEGIN Type=\"Hyperlink\" Name=\"\" Editable=\"false\" Dirty=\"false\" Property=\"0\" "
      "Command=\"http\\://x.y;1;0;0;\"/><CHAR> l</CHAR><FIELDEND Type=\"Hyperlink\" Editable=\"false\"/></TEXT></P>";
  EXPECT_NE(xml.find(expected_body), std::string::npos) << xml;
  EXPECT_NE(xml.find("<CHARSHAPELIST Count=\"2\">"), std::string::npos) << "the italic shape is unused";
  EXPECT_EQ(xml.find("MARKPEN"), std::string::npos) << "the pen lies outside the selection";
}

}  // namespace

namespace {

TEST(RealSamples, EditingTextKeepsEverythingElse) {
  std::string original = ReadSample("osk_filter-hml.hml");
  DocumentHost host;
  ASSERT_TRUE(host.LoadXml(original));
  DispatchPtr hwp = host.HwpObject();
  // "123" sits behind the section and column definitions; "456" after the text box.
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SelectText", {I4(0), I4(0), I4(0), I4(3)})));
  ASSERT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"saveblock")}).value.text, u"123");
  DispatchPtr action = Call(hwp.get(), u"CreateAction", {Str(u"InsertText")}).value.object;
  DispatchPtr set = Call(action.get(), u"CreateSet").value.object;
  Call(set.get(), u"SetItem", {Str(u"Text"), Str(u"일이삼")});
  ASSERT_TRUE(IsTrue(Call(action.get(), u"Execute", {Variant::Object(set)})));
  std::string expected = original;
  size_t at = expected.find("<CHAR>123</CHAR>");
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, 16, "<CHAR>\xEC\x9D\xBC\xEC\x9D\xB4\xEC\x82\xBC</CHAR>");
  EXPECT_EQ(TreeDifference(expected, host.SaveXml()), "");
}

}  // namespace

namespace {

TEST(Files, SaveWritesUtf8WithBomAndLoadReadsItBack) {
  std::string dir = lumora_test::MakeTempDir();
  GeneratorOptions o;
  o.paragraphs = 50;
  DocumentHost host;
  host.SetDocument(GenerateDocument(o));
  std::string path = dir + "/doc.hml", error;
  ASSERT_TRUE(host.SaveFile(path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str().substr(0, 3), "\xEF\xBB\xBF");
  DocumentHost loaded;
  ASSERT_TRUE(loaded.LoadFile(path, &error)) << error;
  EXPECT_EQ(loaded.SaveXml(), host.SaveXml());
  EXPECT_FALSE(loaded.LoadFile(dir + "/missing.hml", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(host.SaveFile(dir + "/no/such/dir/x.hml", &error));
  lumora_test::RemoveTree(dir);
}

}  // namespace
