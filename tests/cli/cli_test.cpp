// End-to-end runs of the lumora tool against the reference service.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cli/cli_runner.h"

namespace {

using lumora_test::CliResult;
using lumora_test::CliRunner;
using lumora_test::kDemoLines;
using lumora_test::FileExists;
using lumora_test::ReadFileText;

// Character heights of a saved document, in order of appearance.
std::vector<std::string> Heights(const std::string& document) {
  // Captures the digits of each CHARSHAPE element's Height attribute, and [^>]* keeps a match
  // inside one tag. The pattern is static, so it is compiled once.
  static const std::regex kHeight("<CHARSHAPE[^>]*Height=\"([0-9]+)\"");
  std::vector<std::string> heights;
  for (auto it = std::sregex_iterator(document.begin(), document.end(), kHeight); it != std::sregex_iterator(); ++it)
    heights.push_back((*it)[1]);
  return heights;
}

class CliTest : public lumora_test::ReferenceServiceTest {
 protected:
  CliRunner cli;
};

TEST_F(CliTest, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"translate"},
      {"translate", "a.hml", "b.hml"},
      {"translate", "a.hml", "--bogus"},
      {"translate", "a.hml", "-o"},
      {"translate", "a.hml", "--select", "3"},
      {"translate", "a.hml", "--select", "x..2"},
      {"translate", "a.hml", "--select", "1..2", "--select-text", "a"},
      {"translate", "a.hml", "--action", "vela"},
      {"translate2"},
      {"translate2", "a.hml", "b.hml"},
      {"translate2", "a.hml", "--select", "0..x"},
      {"translate2", "a.hml", "--select", "1..2", "--select-text", "a"},
      {"translate2", "a.hml", "--target-language", "French"},
      {"vela-translate"},
      {"vela-translate", "a.hml", "--target-language", "Klingon"},
      {"vela-translate", "a.hml", "--target-language"},
      {"vela-translate", "a.hml", "--select-text", "a", "--select", "1..2"},
      {"lines"},
      {"font-size", "sideways", "a.hml"},
      {"font-size", "up"},
      {"login"},
      {"logout", "extra"},
      {"config"},
      {"config", "set", "batch-size", "0"},
      {"config", "set", "batch-size", "25x"},
      {"config", "set", "api-base-url", "ftp://example.com"},
      {"config", "set", "colour", "red"},
      {"rules", "import"},
      {"rules", "export", "a", "b"},
      {"actions", "now"},
  };
  for (const auto& args : cases) {
    const CliResult r = cli.Run(args);
    std::string line;
    // Joins the arguments so a failure names the case that broke.
    for (const std::string& a : args) line += a + " ";
    EXPECT_EQ(r.exitCode, 2) << line << "\n" << r.err;
    EXPECT_FALSE(r.err.empty()) << line;
  }
}

TEST_F(CliTest, EveryCommandAnswersHelp) {
  for (const char* command :
       {"translate", "translate2", "vela-translate", "lines", "font-size", "login", "logout", "status", "config",
        "rules", "actions", "trace"}) {
    const CliResult r = cli.Run({command, "--help"});
    EXPECT_EQ(r.exitCode, 0) << command;
    // rfind with position 0 succeeds only at the start, so it acts as a starts-with check on
    // "Usage: lumora <command>".
    EXPECT_EQ(r.out.rfind(std::string("Usage: lumora ") + command, 0), 0u) << command << "\n" << r.out;
  }
  const CliResult overview = cli.Run({"--help"});
  EXPECT_EQ(overview.exitCode, 0);
  // The general help must list font-size among the commands.
  EXPECT_NE(overview.out.find("font-size"), std::string::npos);
}

TEST_F(CliTest, LinesPrintsTheNumberedLines) {
  const CliResult r = cli.Run({"lines", lumora_test::DemoDocumentPath()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The whole output must match the demo document's expected numbered lines exactly.
  EXPECT_EQ(r.out, kDemoLines);
}

TEST_F(CliTest, BadInputsAndSelectionsAreRunErrorsThatWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string demo = lumora_test::DemoDocumentPath(), out = cli.Path("out.hml");
  const Case cases[] = {
      {{"lines", cli.Path("absent.hml")}, "absent.hml"},
      {{"translate", cli.Path("absent.hml"), "-o", out}, "absent.hml"},
      {{"translate", demo, "-o", out, "--select", "99..100"}, "no Line-99 (it has 13 lines"},
      {{"translate", demo, "-o", out, "--select", "3:50..4"}, "offset 50 is past the end of Line-3"},
      {{"translate", demo, "-o", out, "--select", "3:5..3:5"}, "the selection is empty"},
      {{"translate", demo, "-o", out, "--select", "8..9"}, "different text lists"},
      {{"translate", demo, "-o", out, "--select-text", "no such words"}, "was not found inside any one line"},
  };
  for (const Case& c : cases) {
    const CliResult r = cli.Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Each failing case must leave out.hml unwritten, so a partial write in any case fails here.
    EXPECT_FALSE(FileExists(out)) << c.message;
  }
}

TEST_F(CliTest, FontSizeUpAndDownStepEveryHeight) {
  struct Case {
    const char* direction;
    std::vector<std::string> heights;
  };
  // The steps are not one fixed percentage: 1000 goes up by 50 but 1800 by 200, and down 1300
  // becomes 1100 while 900 becomes 800.
  const Case cases[] = {
      {"up", {"1050", "2000", "1400", "1050", "1000"}},
      {"down", {"900", "1600", "1100", "900", "800"}},
  };
  const std::string before = ReadFileText(lumora_test::DemoDocumentPath());
  ASSERT_EQ(Heights(before), (std::vector<std::string>{"1000", "1800", "1300", "1000", "900"}));
  for (const Case& c : cases) {
    const std::string out = cli.Path(std::string("font-") + c.direction + ".hml");
    const CliResult r = cli.Run({"font-size", c.direction, lumora_test::DemoDocumentPath(), "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Heights(ReadFileText(out)), c.heights) << c.direction;
    const CliResult lines = cli.Run({"lines", out});
    // The text of every line must be unchanged; only the sizes move.
    EXPECT_EQ(lines.out, kDemoLines);
  }
  // The input document itself must be left untouched by both runs.
  EXPECT_EQ(ReadFileText(lumora_test::DemoDocumentPath()), before);
}

// At the smallest size nothing can go down: the command says so and succeeds.
TEST_F(CliTest, FontSizeAtTheLimitReportsNoChanges) {
  const std::string input = cli.Path("tiny.hml"), out = cli.Path("tiny.smaller.hml");
  // Every Height is set to 400 so that nothing can go smaller.
  lumora_test::WriteFileText(
      input, std::regex_replace(ReadFileText(lumora_test::DemoDocumentPath()), std::regex("Height=\"[0-9]+\""),
                                "Height=\"400\""));
  // No -o is given, so the result goes beside the input as tiny.smaller.hml.
  const CliResult r = cli.Run({"font-size", "down", input});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Lumora: Font Size Down made no changes because all mapped font sizes are already at the "
                       "limit for this direction."),
            std::string::npos)
      << r.err;
  // The file is still written, with all five heights unchanged at 400.
  EXPECT_EQ(Heights(ReadFileText(out)), std::vector<std::string>(5, "400"));
}

TEST_F(CliTest, TheResultGoesBesideTheInputUnlessAnOutputIsNamed) {
  const std::string input = cli.Path("report.hml");
  lumora_test::WriteFileText(input, ReadFileText(lumora_test::DemoDocumentPath()));
  const CliResult r = cli.Run({"font-size", "down", input});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // For "down", the default name inserts ".smaller" before the extension, and the input stays
  // unchanged.
  EXPECT_TRUE(FileExists(cli.Path("report.smaller.hml")));
  EXPECT_EQ(ReadFileText(input), ReadFileText(lumora_test::DemoDocumentPath()));
  // Named as the output, the input itself is replaced.
  ASSERT_EQ(cli.Run({"font-size", "down", input, "-o", input}).exitCode, 0);
  // The in-place result must equal the one written beside the input.
  EXPECT_EQ(ReadFileText(input), ReadFileText(cli.Path("report.smaller.hml")));
}

TEST_F(CliTest, SignInStatusAndSignOut) {
  struct Step {
    std::vector<std::string> args;
    std::string input;
    int exitCode;
    std::string expected;  // in stdout, or stderr when the step fails
  };
  const std::string email = lumora_test::kDemoAccountEmail;
  // The steps run in order and each depends on the state the previous one left.
  const Step steps[] = {
      {{"status"}, "", 1, "signed out"},
      {{"login", "--email", email, "--password-stdin"}, "wrong\n", 1, "Login failed (HTTP 401)"},
      {{"status"}, "", 1, "signed out"},
      {{"login", "--email", email, "--password-stdin"}, std::string(lumora_test::kDemoAccountPassword) + "\n", 0,
       "Signed in as " + email + "."},
      {{"status"}, "", 0, "signed in as " + email + ": Authenticated"},
      {{"logout"}, "", 0, "Logged out."},
      {{"status"}, "", 1, "signed out"},
  };
  for (const Step& step : steps) {
    const CliResult r = cli.Run(step.args, step.input);
    EXPECT_EQ(r.exitCode, step.exitCode) << step.args[0] << "\n" << r.out << r.err;
    // Successes and every status are checked on stdout, and the other failures on stderr. For
    // example, the wrong password (exit 1) is looked for on stderr, while a signed-out status
    // (exit 1) is looked for on stdout.
    EXPECT_NE((step.exitCode == 0 || step.args[0] == "status" ? r.out : r.err).find(step.expected), std::string::npos)
        << step.args[0] << "\n" << r.out << r.err;
  }
}

TEST_F(CliTest, ConfigSetIsShownAndKept) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {"target-language", "Korean"}, {"batch-size", "7"}, {"model", "test-model"},
      {"api-base-url", "http://127.0.0.1:9"}, {"prompt-suffix", "Keep names in English."}};
  for (const auto& [key, value] : values) {
    const CliResult r = cli.Run({"config", "set", key, value});
    EXPECT_EQ(r.exitCode, 0) << key << r.err;
  }
  const CliResult shown = cli.Run({"config", "show"});
  ASSERT_EQ(shown.exitCode, 0);
  for (const auto& [key, value] : values) {
    // The key must start a line, and any number of padding spaces may come before "=", since
    // `config show` aligns its keys.
    const std::regex line("(^|\n)" + key + " *= " + value + "\n");
    EXPECT_TRUE(std::regex_search(shown.out, line)) << key << "\n" << shown.out;
  }
}

TEST_F(CliTest, RulesImportShowExportAndReset) {
  // CRLF line ends and an escaped "\=" in a key must come back byte for byte; the "# comment" line
  // added on import must not.
  const std::string rules = "AUTO_REDACT_EMAIL=true\r\nACME Corp=Client\r\nx\\=y=z\r\n";
  const std::string file = cli.Path("rules.env");
  lumora_test::WriteFileText(file, "# comment\n" + rules);
  ASSERT_EQ(cli.Run({"rules", "import", file}).exitCode, 0);
  EXPECT_EQ(cli.Run({"rules", "show"}).out, rules);
  ASSERT_EQ(cli.Run({"rules", "export", cli.Path("out.env")}).exitCode, 0);
  EXPECT_EQ(ReadFileText(cli.Path("out.env")), rules);

  lumora_test::WriteFileText(file, "AUTO_REDACT_EMAIL=maybe\n");
  const CliResult bad = cli.Run({"rules", "import", file});
  // The value "maybe" is rejected with exit 1, and the rules imported earlier stay in force.
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_FALSE(bad.err.empty());
  EXPECT_EQ(cli.Run({"rules", "show"}).out, rules);

  ASSERT_EQ(cli.Run({"rules", "reset"}).exitCode, 0);
  // After reset, only the default line remains.
  EXPECT_EQ(cli.Run({"rules", "show"}).out, "AUTO_REDACT_EMAIL=false\r\n");
}

TEST_F(CliTest, ActionsListsTheSixteenEntries) {
  const CliResult r = cli.Run({"actions"});
  ASSERT_EQ(r.exitCode, 0);
  // One line per entry, so 16 newlines mean 16 entries.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 16);
  EXPECT_NE(r.out.find(" 3  {64B5DAFA-F5E2-4035-9ACF-522946227C80}   64  Translate (Lumora)"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("10  {2C37E401-4B1D-4E12-8A45-6AE1C1A99CA1}  202  Font Size Down"), std::string::npos);
  EXPECT_NE(r.out.find(" 4  {2E0C3F8A-06AB-4A73-8D5F-66EE94D63E5C}   64  Translate2 (Lumora): "), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("(lumora translate2)"), std::string::npos);
  EXPECT_NE(r.out.find(" 6  {260D7A9E-794F-480E-BFD1-64C4FD36CDD2}   64  Vela Translate: "), std::string::npos);
  EXPECT_NE(r.out.find("(lumora vela-translate)"), std::string::npos);
  // No entry may be reported as unavailable.
  EXPECT_EQ(r.out.find("not available"), std::string::npos);
}

}  // namespace
