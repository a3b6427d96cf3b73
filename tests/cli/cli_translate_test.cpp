// "lumora translate" end to end: the add-in's translate handler on a document
// host, through the tool, against the reference service.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_runner.h"
#include "dochost/document_host.h"
#include "support/mark_carriers.h"

namespace {

using lumora_test::CliResult;
using lumora_test::CliRunner;
using lumora_test::DemoDocumentPath;
using lumora_test::FileExists;
using lumora_test::kDemoLines;
using lumora_test::kDemoLinesTranslated;
using lumora_test::ReadFileText;
using lumora_test::RequestCount;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The demo's lines with the numbered lines in `translated` taken from the translation.
std::string MixedLines(const std::set<int>& translated) {
  const std::vector<std::string> before = SplitLines(kDemoLines), after = SplitLines(kDemoLinesTranslated);
  std::string out;
  for (size_t i = 0; i < before.size(); ++i) out += (translated.count(static_cast<int>(i)) ? after[i] : before[i]) + "\n";
  return out;
}

// Written the way the word processor writes links and highlights: a link in the
// middle of a line, one around a whole line, a highlighted stretch.
constexpr char kLinkedDocument[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>"
    "<HWPML Style=\"embed\" SubVersion=\"10.0.0.0\" Version=\"2.91\"><HEAD SecCnt=\"1\"><MAPPINGTABLE>"
    "<CHARSHAPELIST Count=\"2\">"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1000\" Id=\"0\" ShadeColor=\"4294967295\" SymMark=\"0\" TextColor=\"0\">"
    "<FONTID Hangul=\"0\" Latin=\"0\"/></CHARSHAPE>"
    "<CHARSHAPE BorderFillId=\"2\" Height=\"1000\" Id=\"1\" ShadeColor=\"4294967295\" SymMark=\"0\" TextColor=\"16711680\">"
    "<FONTID Hangul=\"0\" Latin=\"0\"/><UNDERLINE Type=\"Bottom\" Shape=\"Solid\" Color=\"16711680\"/></CHARSHAPE>"
    "</CHARSHAPELIST></MAPPINGTABLE></HEAD><BODY><SECTION Id=\"0\">"
    "<P ParaShape=\"0\" Style=\"0\"><TEXT CharShape=\"0\"><CHAR>Visit </CHAR></TEXT><TEXT CharShape=\"1\">"
    "<FIELDBEGIN Type=\"Hyperlink\" Name=\"\" InstId=\"1\" Editable=\"false\" Dirty=\"false\" Property=\"0\" "
    "Command=\"https\\://example.com;1;0;0;\"/><CHAR>our website</CHAR>"
    "<FIELDEND Type=\"Hyperlink\" Editable=\"false\" Property=\"0\"/></TEXT>"
    "<TEXT CharShape=\"0\"><CHAR> for details.</CHAR></TEXT></P>"
    "<P ParaShape=\"0\" Style=\"0\"><TEXT CharShape=\"1\">"
    "<FIELDBEGIN Type=\"Hyperlink\" Name=\"\" InstId=\"2\" Editable=\"false\" Dirty=\"false\" Property=\"0\" "
    "Command=\"https\\://example.org;1;0;0;\"/><CHAR>A whole linked line</CHAR>"
    "<FIELDEND Type=\"Hyperlink\" Editable=\"false\" Property=\"0\"/></TEXT></P>"
    "<P ParaShape=\"0\" Style=\"0\"><TEXT CharShape=\"0\"><CHAR>Key: <MARKPENBEGIN Color=\"65535\"/>sales grew"
    "<MARKPENEND/>.</CHAR></TEXT></P>"
    "</SECTION></BODY><TAIL/></HWPML>";

class CliTranslateTest : public lumora_test::ReferenceServiceTest {
 protected:
  std::string Output() const { return cli.Path("out.hml"); }
  std::string OutputLines() { return cli.Run({"lines", Output()}).out; }
  CliRunner cli;
};

TEST_F(CliTranslateTest, WholeDocumentIsTranslatedInPlace) {
  cli.Login();
  const std::string before = ReadFileText(DemoDocumentPath());
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", Output()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(OutputLines(), kDemoLinesTranslated);
  EXPECT_EQ(RequestCount(u"/v1/translate/raw"), 1);
  EXPECT_EQ(ReadFileText(DemoDocumentPath()), before);
}

TEST_F(CliTranslateTest, SelectionTranslatesTheLinesItTouches) {
  cli.Login();
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", Output(), "--select", "2..3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(OutputLines(), MixedLines({2, 3}));
}

// The exact-selection path: only the selected words change, also inside a table
// cell and inside a highlighted stretch.
TEST_F(CliTranslateTest, ShortSelectionReplacesOnlyTheSelectedText) {
  struct Case {
    std::vector<std::string> selection;
    size_t line;
    std::string expected;
  };
  const Case cases[] = {
      {{"--select-text", "Seoul"}, 8, "Line-8: 서울 Frbhy"},
      {{"--select", "8:3..8:8"}, 8, "Line-8: 서울 Frbhy"},
      {{"--select-text", "매출이"}, 3, "Line-3: 핵심 결과: «매출이» 20% 증가했습니다."},
  };
  cli.Login();
  for (const Case& c : cases) {
    std::vector<std::string> args{"translate", DemoDocumentPath(), "-o", Output()};
    args.insert(args.end(), c.selection.begin(), c.selection.end());
    const CliResult r = cli.Run(args);
    ASSERT_EQ(r.exitCode, 0) << c.expected << r.err;
    std::vector<std::string> expected = SplitLines(kDemoLines);
    expected[c.line] = c.expected;
    EXPECT_EQ(SplitLines(OutputLines()), expected);
  }
}

// A selection from the middle of one paragraph to the middle of the next: the
// unselected ends of both lines stay as they were.
TEST_F(CliTranslateTest, SelectionAcrossAParagraphBreakKeepsTheUnselectedEnds) {
  cli.Login();
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", Output(), "--select", "2:10..3:5"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> before = SplitLines(kDemoLines), after = SplitLines(OutputLines());
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[2].rfind("Line-2: 이 문서는 Lumo", 0), 0u) << after[2];
  EXPECT_NE(after[2].find("«번역기를» «보여» «주기» «위한» «예제입니다.» Vg zvkrf Xberna naq Ratyvfu."), std::string::npos)
      << after[2];
  EXPECT_EQ(after[3].rfind("Line-3: «핵심» «결과»", 0), 0u) << after[3];
  EXPECT_TRUE(after[3].ends_with(": 매출이 20% 증가했습니다.")) << after[3];
  for (size_t i = 0; i < before.size(); ++i) {
    if (i != 2 && i != 3) {
      EXPECT_EQ(after[i], before[i]);
    }
  }
}

// Selections at paragraph edges, also made right to left (TO before FROM): the
// document keeps its lines, and only the touched line changes.
TEST_F(CliTranslateTest, SelectionsAtParagraphEdgesNeverMergeLines) {
  struct Case {
    const char* select;
    std::string line1;
    std::string line2;
  };
  const std::string line1 = "Line-1: 분기 보고서: Lumora 번역 데모", line2 = SplitLines(kDemoLines)[2];
  const Case cases[] = {
      {"1:0..2:0", "Line-1: [FAKE] 분기 보고서: Lumora 번역 데모", line2},
      {"2:0..1:0", "Line-1: [FAKE] 분기 보고서: Lumora 번역 데모", line2},
      {"1:7..2:0", "Line-1: 분기 보고서: [FAKE] Lumora 번역 데모", line2},
      {"2:0..1:7", "Line-1: 분기 보고서: [FAKE] Lumora 번역 데모", line2},
      {"1:20..2:5", line1, "Line-2: [FAKE] 이 문서는 Lumora 번역기를 보여 주기 위한 예제입니다. It mixes Korean and English."},
      {"1:3..1:8", "Line-1: 분기 [FAKE] 보고서: Lumora 번역 데모", line2},
  };
  cli.env["LUMORA_FAKE_TRANSLATION"] = "1";
  const std::vector<std::string> before = SplitLines(kDemoLines);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", Output(), "--select", c.select});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> expected = before;
    expected[1] = c.line1;
    expected[2] = c.line2;
    EXPECT_EQ(SplitLines(OutputLines()), expected);
  }
}

// Redaction rules imported through the tool: the e-mail address never reaches the
// service and comes back unchanged in the document.
TEST_F(CliTranslateTest, RedactedTextNeverReachesTheServiceAndIsRestored) {
  cli.Login();
  lumora_test::WriteFileText(cli.Path("rules.env"), "AUTO_REDACT_EMAIL=true\n");
  ASSERT_EQ(cli.Run({"rules", "import", cli.Path("rules.env")}).exitCode, 0);
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", Output()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string sent = Utf16ToUtf8(lumora_test::LoggedRequest(u"/v1/translate/raw"));
  EXPECT_EQ(sent.find("team@example.com"), std::string::npos) << sent;
  EXPECT_NE(sent.find("{{REDACTED_1}}"), std::string::npos) << sent;
  std::vector<std::string> expected = SplitLines(kDemoLinesTranslated);
  expected[13] = "Line-13: «문의:» team@example.com";
  EXPECT_EQ(SplitLines(OutputLines()), expected);
}

// A reply that lacks a line three times: the lines that came back are applied.
TEST_F(CliTranslateTest, LinesMissingOnEveryAttemptKeepTheirText) {
  cli.Login();
  lumora_test::ArmFault(u"{\"path\": \"/v1/translate/raw\", \"kind\": \"drop_lines\", \"drop_lines\": [4], "
                        u"\"times\": -1}");
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", Output()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<std::string> expected = SplitLines(kDemoLinesTranslated);
  expected[4] = SplitLines(kDemoLines)[4];
  EXPECT_EQ(SplitLines(OutputLines()), expected);
  EXPECT_EQ(RequestCount(u"/v1/translate/raw"), 3);
  // Named on stderr, as the add-in's notice names it; the run still succeeds.
  EXPECT_NE(r.err.find("Translate (Lumora): Translation finished, but 1 of "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("lines was left unchanged"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Untranslated lines: 4\n"), std::string::npos) << r.err;
}

TEST_F(CliTranslateTest, SignedOutRunEndsWithTheMessageAndWritesNothing) {
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", Output()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Lumora account authentication is not ready."), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(Output()));
  EXPECT_EQ(RequestCount(u"/v1/translate/raw"), 0);
}

TEST_F(CliTranslateTest, FakeModeReachesNoService) {
  cli.env["LUMORA_FAKE_TRANSLATION"] = "yes";
  cli.env["LUMORA_FAKE_PREFIX"] = "[T] ";
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", Output()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::vector<std::string> before = SplitLines(kDemoLines), after = SplitLines(OutputLines());
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 1; i < before.size(); ++i) {
    const size_t colon = before[i].find(": ") + 2;
    EXPECT_EQ(after[i], before[i].substr(0, colon) + "[T] " + before[i].substr(colon));
  }
  EXPECT_EQ(RequestCount(u"/v1/translate/raw"), 0);
  EXPECT_EQ(RequestCount(u"/v1/auth/login"), 0);
}

// No character of the written document carries a link or a highlight it did not
// carry before: a line replaced whole loses them, a word translated strictly
// inside a link stays in it.
TEST_F(CliTranslateTest, TranslatedTextCarriesNoLinkItDidNotCarry) {
  struct Case {
    std::vector<std::string> selection;
    std::vector<std::string> expectedXml;
    std::vector<std::string> absentXml;
  };
  const Case cases[] = {
      {{},
       {"<CHAR>[FAKE] Visit our website for details.</CHAR>", "<CHAR>[FAKE] A whole linked line</CHAR>",
        "<CHAR>[FAKE] Key: sales grew.</CHAR>"},
       {"FIELDBEGIN", "MARKPENBEGIN"}},
      {{"--select-text", "website"},
       {"Command=\"https\\://example.com;1;0;0;\"/><CHAR>our [FAKE] website</CHAR><FIELDEND",
        "<CHAR>A whole linked line</CHAR>", "<MARKPENBEGIN Color=\"65535\"/>sales grew<MARKPENEND/>"},
       {}},
  };
  cli.env["LUMORA_FAKE_TRANSLATION"] = "1";
  const std::string input = cli.Path("links.hml");
  lumora_test::WriteFileText(input, kLinkedDocument);
  dochost::DocumentHost before;
  ASSERT_TRUE(before.LoadFile(input));
  for (const Case& c : cases) {
    std::vector<std::string> args{"translate", input, "-o", Output()};
    args.insert(args.end(), c.selection.begin(), c.selection.end());
    const CliResult r = cli.Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    dochost::DocumentHost after;
    ASSERT_TRUE(after.LoadFile(Output()));
    EXPECT_EQ(lumora_test::NewlyMarked(lumora_test::MarkedParagraphs(before.Doc()),
                                       lumora_test::MarkedParagraphs(after.Doc())), "");
    const std::string xml = ReadFileText(Output());
    for (const std::string& part : c.expectedXml) EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    for (const std::string& part : c.absentXml) EXPECT_EQ(xml.find(part), std::string::npos) << part << "\n" << xml;
  }
}

TEST_F(CliTranslateTest, ServiceErrorAppliesNothing) {
  cli.Login();
  lumora_test::ArmFault(u"{\"path\": \"/v1/translate/raw\", \"kind\": \"status\", \"status\": 500, \"times\": -1, "
                        u"\"body\": {\"error\": {\"code\": \"UPSTREAM\", \"message\": \"model unavailable\"}}}");
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", Output()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Translate (Lumora) error: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(Output()));
}

TEST_F(CliTranslateTest, CtrlCStopsTheRunAndWritesNothing) {
  cli.Login();
  ASSERT_EQ(cli.Run({"config", "set", "batch-size", "2"}).exitCode, 0);
  // The requests wait at the service until the tool has taken the Stop, so no batch
  // can finish (and free a slot for another) before it.
  lumora_test::HoldRequests(u"/v1/translate/raw", u"ctrl-c");
  const CliResult r = cli.RunAndInterrupt({"translate", DemoDocumentPath(), "-o", Output()}, "Processing batches",
                                          [] { lumora_test::ReleaseGate(u"ctrl-c"); });
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("stopped; nothing was written"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(Output()));
  // The batches in flight finish; no new one starts after Stop.
  EXPECT_LE(RequestCount(u"/v1/translate/raw"), 5);
}

}  // namespace
