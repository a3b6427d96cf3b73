// "lumora translate2" and "lumora vela-translate" end to end: the add-in's
// handlers on the document host through the tool, against the reference service.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_runner.h"
#include "dochost/document_host.h"
#include "support/char_formats.h"
#include "support/formatted_document.h"

namespace {

using lumora_test::CliResult;
using lumora_test::CliRunner;
using lumora_test::FileExists;
using lumora_test::FormattedParagraph;

std::u16string Rot13(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(u'a' + (c - u'a' + 13) % 26);
    else if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(u'A' + (c - u'A' + 13) % 26);
  }
  return out;
}

std::vector<FormattedParagraph> FormatsOf(const std::string& path) {
  dochost::DocumentHost host;
  std::string error;
  EXPECT_TRUE(host.LoadFile(path, &error)) << error;
  return lumora_test::FormattedParagraphs(host.Doc());
}

class CliTranslate2Test : public lumora_test::ReferenceServiceTest {
 protected:
  void SetUp() override {
    lumora_test::ReferenceServiceTest::SetUp();
    lumora_test::WriteFileText(Input(), lumora_test::FormattedDocument({24, 5}));
  }
  std::string Input() const { return cli.Path("in.hml"); }
  std::string Output() const { return cli.Path("out.hml"); }
  // Vela Translate also carries the links' own colour and underline; either may
  // give a marker pen its colour as shade as well.
  std::string Differences(bool vela) {
    return lumora_test::FormattingDifferences(FormatsOf(Input()), FormatsOf(Output()), Rot13, {true, !vela});
  }
  CliRunner cli;
};

TEST_F(CliTranslate2Test, Translate2KeepsTheFormattingOfEveryLine) {
  cli.Login();
  const CliResult r = cli.Run({"translate2", Input(), "-o", Output()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Differences(false), "");
  EXPECT_NE(r.err.find("Completed"), std::string::npos) << r.err;  // progress on stderr
}

TEST_F(CliTranslate2Test, VelaTranslateTakesTheTargetLanguageFromTheCommandLine) {
  cli.Login();
  const CliResult r = cli.Run({"vela-translate", Input(), "-o", Output(), "--target-language", "japanese"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Differences(true), "");
  EXPECT_EQ(r.err.find("no terminal"), std::string::npos) << r.err;
  EXPECT_NE(cli.Run({"config", "show"}).out.find("Japanese"), std::string::npos);
}

TEST_F(CliTranslate2Test, VelaTranslateWithoutATerminalKeepsTheStoredLanguageAndSaysSo) {
  cli.Login();
  ASSERT_EQ(cli.Run({"config", "set", "target-language", "german"}).exitCode, 0);
  const CliResult r = cli.Run({"vela-translate", Input(), "-o", Output()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("no terminal to ask for the target language; translating into the stored target language, "
                       "German"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Differences(true), "");
}

TEST_F(CliTranslate2Test, VelaTranslateSignedOutWritesNothingAndPointsToLogin) {
  const CliResult r = cli.Run({"vela-translate", Input(), "-o", Output(), "--target-language", "French"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("lumora login"), std::string::npos) << r.err;
  EXPECT_FALSE(FileExists(Output()));
}

TEST_F(CliTranslate2Test, UntranslatedLinesAreNamedOnStderrAndTheRunStillSucceeds) {
  cli.Login();
  lumora_test::ArmFault(u"{\"path\":\"/v2/translate/pass1\",\"kind\":\"status\",\"status\":500,\"times\":-1}");
  const CliResult r = cli.Run({"vela-translate", Input(), "-o", Output(), "--target-language", "French"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("Vela Translate: Translation finished, but 24 of 24 lines were left unchanged"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(FileExists(Output()));

  // Translate2 has no fallback: the same failure ends the run and nothing is written.
  const CliResult lm2 = cli.Run({"translate2", Input(), "-o", cli.Path("lm2.hml")});
  EXPECT_EQ(lm2.exitCode, 1);
  EXPECT_NE(lm2.err.find("Translate2 (Lumora) Pass1 Error"), std::string::npos) << lm2.err;
  EXPECT_FALSE(FileExists(cli.Path("lm2.hml")));
}

}  // namespace
