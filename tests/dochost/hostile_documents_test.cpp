// Hostile and odd documents: absurd nesting, broken encodings, truncated files,
// UTF-16 files. Each gives the correct document or a clear error, never a crash.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

#include "common/byte_text.h"
#include "common/text.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "dochost/hwpml.h"
#include "host_calls.h"
#include "support/test_environment.h"

using namespace dochost;
using namespace dochost_test;

namespace {

// A one-paragraph document whose paragraph holds `inside` between two runs.
std::string DocumentWith(const std::string& inside, const std::string& declaration = "") {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"@@"}));
  std::string xml = host.SaveXml();
  const size_t at = xml.find("<CHAR>@@</CHAR>");
  xml.replace(at, 15, "<CHAR>before</CHAR></TEXT>" + inside + "<TEXT CharShape=\"0\"><CHAR>after</CHAR>");
  if (!declaration.empty()) xml.replace(0, xml.find("?>") + 2, declaration);
  return xml;
}

std::string Repeat(const std::string& piece, int times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

template <typename Text>
size_t Count(const Text& text, const Text& piece) {
  size_t n = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

std::u16string UnicodeText(DocumentHost& host) {
  DispatchPtr hwp = host.HwpObject();
  return Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"")}).value.text;
}

TEST(HostileDocuments, HundredThousandNestedElementsInOneParagraph) {
  constexpr int kDepth = 100000;
  const std::string cell = "<PARALIST><P><TEXT CharShape=\"0\"><CHAR>deep</CHAR></TEXT></P></PARALIST>";
  const std::string xml = DocumentWith(Repeat("<NEST>", kDepth) + cell + Repeat("</NEST>", kDepth));
  DocumentHost host;
  std::string error;
  ASSERT_TRUE(host.LoadXml(xml, &error)) << error;
  ASSERT_EQ(host.Doc().lists.size(), 2u) << "the list at the bottom is found";
  EXPECT_NE(UnicodeText(host).find(u"deep"), std::u16string::npos);
  const std::string saved = host.SaveXml();
  EXPECT_EQ(Count(saved, std::string("<NEST>")), static_cast<size_t>(kDepth));
  EXPECT_EQ(Count(saved, std::string("<CHAR>deep</CHAR>")), 1u);
  DocumentHost again;
  ASSERT_TRUE(again.LoadXml(saved, &error)) << error;
  EXPECT_EQ(again.SaveXml(), saved);
}

// One table per level, each cell holding the next.
std::string NestedTables(int levels) {
  const std::string open = "<TABLE><ROW><CELL><PARALIST><P><TEXT CharShape=\"0\"><CHAR>x</CHAR></TEXT>";
  const std::string close = "</P></PARALIST></CELL></ROW></TABLE>";
  return DocumentWith(Repeat(open, levels) + Repeat(close, levels));
}

TEST(HostileDocuments, ListNestingUpToTheLimitLoadsBeyondItIsRefused) {
  DocumentHost host;
  std::string error;
  ASSERT_TRUE(host.LoadXml(NestedTables(kMaxListNesting), &error)) << error;
  EXPECT_EQ(host.Doc().lists.size(), static_cast<size_t>(kMaxListNesting) + 1);
  const std::string saved = host.SaveXml();
  EXPECT_EQ(Count(saved, std::string("<CHAR>x</CHAR>")), static_cast<size_t>(kMaxListNesting));
  EXPECT_EQ(Count(UnicodeText(host), std::u16string(u"x")), static_cast<size_t>(kMaxListNesting));

  host.SetDocument(MakeDocument({u"kept"}));
  EXPECT_FALSE(host.LoadXml(NestedTables(kMaxListNesting + 1), &error));
  EXPECT_EQ(error, "tables or text boxes nested more than " + std::to_string(kMaxListNesting) + " deep");
  EXPECT_EQ(UnicodeText(host), u"kept") << "a refused file changes nothing";
}

TEST(HostileDocuments, LoadErrorsNameTheirPlace) {
  const std::string good = DocumentWith("", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  const size_t body = good.find("<BODY>");
  struct Case {
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {good.substr(0, good.find("CharShape=\"0\"><CHAR>before") + 12), "xml: Error parsing element attribute at line 2, column "},
      {good.substr(0, body) + "\n\n<BODY>", "xml: Start-end tags mismatch at line 4, column 6"},
      {good.substr(0, body + 6) + "\xC3(" + good.substr(body + 6), "invalid UTF-8 at byte offset " + std::to_string(body + 6)},
      {"\xEF\xBB\xBF" + good.substr(0, 10) + "\xF8" + good.substr(10), "invalid UTF-8 at byte offset 13"},
      {std::string("\xFF\xFE<\0\x00\xDC", 6), "invalid UTF-16 at byte offset 4"},
  };
  for (const Case& c : cases) {
    DocumentHost host;
    host.SetDocument(MakeDocument({u"kept"}));
    std::string error;
    EXPECT_FALSE(host.LoadXml(c.bytes, &error));
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    EXPECT_EQ(UnicodeText(host), u"kept");
  }
}

TEST(HostileDocuments, ADirectoryIsNotADocument) {
  const std::string dir = lumora_test::MakeTempDir();
  DocumentHost host;
  std::string error;
  EXPECT_FALSE(host.LoadFile(dir, &error));
  EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
  lumora_test::RemoveTree(dir);
}

// File bytes in `encoding`, with a byte-order mark.
std::string Encode(const std::string& utf8, ByteEncoding encoding) {
  if (encoding == ByteEncoding::kUtf8) return "\xEF\xBB\xBF" + utf8;
  const bool be = encoding == ByteEncoding::kUtf16BE;
  return (be ? "\xFE\xFF" : "\xFF\xFE") + Utf8ToUtf16Bytes(utf8, be);
}

TEST(HostileDocuments, SavingWritesTheEncodingTheDeclarationNames) {
  const std::string utf16Decl = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\" ?>";
  const std::string utf8Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  struct Case {
    std::string declaration;  // empty: none
    ByteEncoding read, written;
  };
  const Case cases[] = {
      {utf16Decl, ByteEncoding::kUtf16LE, ByteEncoding::kUtf16LE},
      {utf16Decl, ByteEncoding::kUtf16BE, ByteEncoding::kUtf16BE},
      {utf16Decl, ByteEncoding::kUtf8, ByteEncoding::kUtf16LE},  // the declaration wins
      {utf8Decl, ByteEncoding::kUtf16LE, ByteEncoding::kUtf8},
      {"", ByteEncoding::kUtf16BE, ByteEncoding::kUtf16BE},  // no declaration: as read
      {"", ByteEncoding::kUtf8, ByteEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    std::string xml = DocumentWith("<TEXT CharShape=\"0\"><CHAR>\xED\x95\x9C\xF0\x9F\x98\x80</CHAR></TEXT>", c.declaration);
    if (c.declaration.empty()) xml.erase(0, xml.find("?>") + 2);
    SCOPED_TRACE(xml.substr(0, 60));
    DocumentHost host;
    std::string error;
    ASSERT_TRUE(host.LoadXml(Encode(xml, c.read), &error)) << error;
    const std::string bytes = host.SaveFileBytes();
    EXPECT_EQ(bytes, Encode(host.SaveXml(), c.written));
    // An XML parser that trusts the byte-order mark and the declaration reads it back.
    pugi::xml_document check;
    ASSERT_TRUE(check.load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration));
    EXPECT_EQ(std::string(check.child("HWPML").child("BODY").child("SECTION").child("P").child("TEXT").next_sibling("TEXT").child("CHAR").child_value()),
              "\xED\x95\x9C\xF0\x9F\x98\x80");
  }
}

}  // namespace
