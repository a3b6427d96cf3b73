// The tool on hostile and odd input files: deep nesting, UTF-16, invalid UTF-8,
// truncated documents, directories, broken rules files. Each run gives the
// correct result or a clear error naming the file, and writes nothing on error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "common/byte_text.h"

namespace {

using lumora_test::CliResult;
using lumora_test::CliRunner;
using lumora_test::FileExists;
using lumora_test::ReadFileText;
using lumora_test::WriteFileText;

// Used to find the demo document's first text line; the 6 bytes of "<CHAR>" come before its first
// text byte.
constexpr char kFirstLine[] = "<CHAR>\xEB\xB6\x84\xEA\xB8\xB0 \xEB\xB3\xB4\xEA\xB3\xA0\xEC\x84\x9C";  // <CHAR>분기 보고서

class CliHostileTest : public lumora_test::ReferenceServiceTest {
 protected:
  CliHostileTest() {
    // In fake mode every translated line comes back with the "[T] " prefix, so outputs can be
    // checked without the service.
    cli.env["LUMORA_FAKE_TRANSLATION"] = "yes";
    cli.env["LUMORA_FAKE_PREFIX"] = "[T] ";
  }
  std::string Demo() const { return ReadFileText(lumora_test::DemoDocumentPath()); }
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFileText(cli.Path(name), bytes);
    return cli.Path(name);
  }
  CliRunner cli;
};

TEST_F(CliHostileTest, HundredThousandNestedElementsInOneParagraph) {
  constexpr int kDepth = 100000;
  std::string nest;
  for (int i = 0; i < kDepth; ++i) nest += "<NEST>";
  nest += "<PARALIST><P><TEXT CharShape=\"0\"><CHAR>deep text</CHAR></TEXT></P></PARALIST>";
  for (int i = 0; i < kDepth; ++i) nest += "</NEST>";
  std::string xml = Demo();
  const size_t at = xml.find(kFirstLine);
  ASSERT_NE(at, std::string::npos);
  // The nest goes in just before the TEXT element that holds the first line, so the deep paragraph
  // becomes Line-1.
  xml.insert(xml.rfind("<TEXT", at), nest);
  const std::string input = Write("deep.hml", xml), out = cli.Path("deep.out.hml");

  const CliResult lines = cli.Run({"lines", input});
  ASSERT_EQ(lines.exitCode, 0) << lines.err;
  EXPECT_NE(lines.out.find("Line-1: deep text\n"), std::string::npos) << lines.out.substr(0, 200);
  const CliResult translated = cli.Run({"translate", input, "-o", out});
  ASSERT_EQ(translated.exitCode, 0) << translated.err;
  EXPECT_NE(cli.Run({"lines", out}).out.find("Line-1: [T] deep text\n"), std::string::npos);
  // Font scaling of the nested document only has to succeed; its output is not inspected.
  const CliResult scaled = cli.Run({"font-size", "up", input, "-o", cli.Path("deep.larger.hml")});
  EXPECT_EQ(scaled.exitCode, 0) << scaled.err;
}

TEST_F(CliHostileTest, AUtf16DocumentIsWrittenBackAsUtf16) {
  std::string xml = Demo().substr(3);  // without the UTF-8 mark
  // "encoding=\"UTF-8\"" is 16 bytes: 9 for encoding= and 7 for the quoted name.
  xml.replace(xml.find("encoding=\"UTF-8\""), 16, "encoding=\"UTF-16\"");
  // "\xFF\xFE" is the little-endian UTF-16 byte-order mark, followed by the document without a
  // mark of its own.
  const std::string input = Write("wide.hml", "\xFF\xFE" + Utf8ToUtf16Bytes(xml, false));
  const std::string out = cli.Path("wide.out.hml");
  const CliResult r = cli.Run({"translate", input, "-o", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string bytes = ReadFileText(out);
  // The output keeps the UTF-16 mark, so the file is written in the input's encoding.
  ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::string text;
  size_t bad = 0;
  // On failure `bad` holds the byte offset where decoding stopped.
  ASSERT_TRUE(Utf16BytesToUtf8(std::string_view(bytes).substr(2), false, text, bad)) << "at " << bad;
  EXPECT_NE(text.find("encoding=\"UTF-16\""), std::string::npos);
  EXPECT_NE(text.find("<CHAR>[T] "), std::string::npos);
  const CliResult lines = cli.Run({"lines", out});
  EXPECT_NE(lines.out.find("Line-13: [T] "), std::string::npos) << lines.out;
}

TEST_F(CliHostileTest, BrokenDocumentsAreRefusedWithTheirPlace) {
  const std::string demo = Demo();
  std::string invalid = demo;
  // Offset just past "<CHAR>", at the first text byte; "\xC3" starts a two-byte sequence but
  // "\x28" is not a continuation byte, so decoding fails exactly here.
  const size_t badAt = invalid.find(kFirstLine) + 6;
  invalid.insert(badAt, "\xC3\x28");
  // The cut keeps 7 bytes of the match, "CharSha", leaving an attribute name unfinished.
  const std::string truncated = demo.substr(0, demo.find("CharShape=\"0\"><CHAR>") + 7);
  struct Case {
    std::string name;
    std::string bytes;  // empty: a directory
    std::string message;
  };
  const Case cases[] = {
      {"invalid.hml", invalid, "invalid UTF-8 at byte offset " + std::to_string(badAt)},
      {"truncated.hml", truncated, "Error parsing element attribute at line 1, column "},
      {"folder.hml", "", "is a directory"},
  };
  for (const Case& c : cases) {
    const std::string input = cli.Path(c.name), out = cli.Path("out.hml");
    // The folder case makes a directory under the input's name instead of writing a file.
    if (c.bytes.empty()) std::filesystem::create_directory(input);
    else WriteFileText(input, c.bytes);
    const std::vector<std::vector<std::string>> runs = {
        {"lines", input}, {"translate", input, "-o", out}, {"font-size", "up", input, "-o", out}};
    for (const auto& args : runs) {
      const CliResult r = cli.Run(args);
      EXPECT_EQ(r.exitCode, 1) << args[0] << " " << c.name << "\n" << r.err;
      // Every error names the input file in quotes, and no command leaves an output file.
      EXPECT_NE(r.err.find("cannot load '" + input + "': "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_FALSE(FileExists(out)) << args[0] << " " << c.name;
    }
  }
}

TEST_F(CliHostileTest, RulesFilesInUtf16OrBrokenUtf8AreRefused) {
  const std::string rules = "AUTO_REDACT_EMAIL=true\r\nACME Corp=Client\r\n";
  ASSERT_EQ(cli.Run({"rules", "import", Write("good.env", rules)}).exitCode, 0);
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {Utf8ToUtf16Bytes("AUTO_REDACT_EMAIL=false\r\nX=Y\r\n", false), "NUL byte at byte offset 1"},
      {"AUTO_REDACT_EMAIL=false\r\nCaf\xE9=Y\r\n", "invalid UTF-8 at byte offset 28"},
  };
  for (const Case& c : cases) {
    const std::string file = Write("bad.env", c.bytes);
    const CliResult r = cli.Run({"rules", "import", file});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find("cannot import '" + file + "': " + c.message), std::string::npos) << r.err;
    // A refused import leaves the rules from good.env untouched.
    EXPECT_EQ(cli.Run({"rules", "show"}).out, rules) << "nothing changed";
  }
  // With a byte-order mark, UTF-16 is read as text.
  const std::string wide = "\xFF\xFE" + Utf8ToUtf16Bytes("AUTO_REDACT_EMAIL=false\r\n\xED\x95\x9C=Han\r\n", false);
  ASSERT_EQ(cli.Run({"rules", "import", Write("wide.env", wide)}).exitCode, 0);
  // The wide file is stored and shown as UTF-8, with its CRLF ends kept.
  EXPECT_EQ(cli.Run({"rules", "show"}).out, "AUTO_REDACT_EMAIL=false\r\n\xED\x95\x9C=Han\r\n");
}

}  // namespace
