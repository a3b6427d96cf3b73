// The tool's editor commands (prompt edit, rules edit) with fake editors: small
// shell scripts that change the file as a user would, or fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/cli_runner.h"

namespace {

using lumora_test::CliResult;
using lumora_test::CliRunner;
using lumora_test::FileExists;
using lumora_test::ReadFileText;
using lumora_test::WriteFileText;

// Each test gets its own CliRunner: its env map is the environment every `cli.Run` sees, so an
// editor chosen here stays in force for later runs in the same test until overwritten.
class CliEditorTest : public testing::Test {
 protected:
  // Writes an executable script and makes it the editor ($VISUAL; $EDITOR unset).
  std::string UseEditor(const std::string& name, const std::string& body) {
    const std::string path = cli.Path(name);
    WriteFileText(path, "#!/bin/sh\n" + body + "\n");
    // The tool runs the script directly as $VISUAL, so it must be executable; 0700 also keeps it
    // private to the test user.
    chmod(path.c_str(), 0700);
    cli.env["VISUAL"] = path;
    // An empty $EDITOR means only the script in $VISUAL can be the editor; VisualComesBeforeEditor
    // shows the order when both are set.
    cli.env["EDITOR"] = "";
    return path;
  }
  // The prompt suffix exactly as stored, from 'config show' (which prints it raw).
  std::string StoredPrompt() {
    const std::string out = cli.Run({"config", "show"}).out;
    // The label's spacing must match 'config show' exactly; the value runs up to the next
    // "\naccount " line, so "prompt-suffix   = One\r\nTwo\naccount ..." yields "One\r\nTwo" with
    // its CRLF pairs intact.
    const std::string label = "prompt-suffix   = ";
    const size_t start = out.find(label) + label.size();
    return out.substr(start, out.find("\naccount ") - start);
  }
  // Returned raw, so the CRLF line ends of the stored rules are compared byte for byte.
  std::string RulesText() { return cli.Run({"rules", "show"}).out; }

  CliRunner cli;
};

TEST_F(CliEditorTest, PromptSetShowClearKeepCrLfPairsInTheStore) {
  // 'prompt set' stores each "\n" as "\r\n", while 'prompt show' turns them back and ends with one
  // "\n".
  CliResult r = cli.Run({"prompt", "set", "Be formal.\nKeep names."});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(StoredPrompt(), "Be formal.\r\nKeep names.");
  EXPECT_EQ(cli.Run({"prompt", "show"}).out, "Be formal.\nKeep names.\n");

  // 'config set prompt-suffix' goes through the same conversion as 'prompt set'.
  ASSERT_EQ(cli.Run({"config", "set", "prompt-suffix", "One\nTwo"}).exitCode, 0);
  EXPECT_EQ(StoredPrompt(), "One\r\nTwo");
  r = cli.Run({"prompt", "clear"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(StoredPrompt(), "");
  r = cli.Run({"prompt", "show"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  // An empty prompt still exits 0 with nothing on stdout; the notice goes to stderr only.
  EXPECT_NE(r.err.find("No prompt"), std::string::npos);
}

TEST_F(CliEditorTest, PromptEditStoresWhatTheEditorSaved) {
  // This prompt ends in its own line break, which must survive the round trip through the editor.
  ASSERT_EQ(cli.Run({"prompt", "set", "Be formal.\nKeep names.\n"}).exitCode, 0);
  const std::string seen = cli.Path("seen.txt");
  // The script first copies the file it was given to seen.txt, so the test can check what the
  // editor was shown, and then edits it in place.
  UseEditor("ed.sh", "cp \"$1\" '" + seen + "'\nsed -i 's/formal/casual/' \"$1\"");
  const CliResult r = cli.Run({"prompt", "edit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The editor sees plain "\n" lines plus the one closing break editors expect.
  EXPECT_EQ(ReadFileText(seen), "Be formal.\nKeep names.\n\n");
  // Only the closing break added for the editor is dropped; the prompt's own trailing break comes
  // back as "\r\n".
  EXPECT_EQ(StoredPrompt(), "Be casual.\r\nKeep names.\r\n");
}

TEST_F(CliEditorTest, PromptEditOfAnEmptyPromptDropsTheEditorsFinalBreak) {
  // With no stored prompt, the editor writes two lines, the second ending in a space and a final
  // "\n".
  UseEditor("ed.sh", "printf 'Line one\\nLine two \\n' > \"$1\"");
  const CliResult r = cli.Run({"prompt", "edit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(StoredPrompt(), "Line one\r\nLine two ");  // not trimmed
}

TEST_F(CliEditorTest, PromptEditStoresNothingWhenTheEditorFailsOrChangesNothing) {
  ASSERT_EQ(cli.Run({"prompt", "set", "Keep me"}).exitCode, 0);
  // The file is changed but the editor exits 1, so the change must be thrown away.
  UseEditor("fail.sh", "echo changed > \"$1\"\nexit 1");
  CliResult r = cli.Run({"prompt", "edit"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("exited with status 1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("not changed"), std::string::npos) << r.err;
  EXPECT_EQ(StoredPrompt(), "Keep me");

  // `true` leaves the file as the tool wrote it, which counts as no edit: exit 0 and an
  // "unchanged" note.
  UseEditor("same.sh", "true");
  r = cli.Run({"prompt", "edit"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("unchanged"), std::string::npos) << r.out;
  EXPECT_EQ(StoredPrompt(), "Keep me");

  // Byte 0377 cannot occur in UTF-8, so the edited text is refused with exit 1.
  UseEditor("binary.sh", "printf 'bad \\377 byte\\n' > \"$1\"");
  r = cli.Run({"prompt", "edit"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("UTF-8"), std::string::npos) << r.err;
  EXPECT_EQ(StoredPrompt(), "Keep me");
}

TEST_F(CliEditorTest, CtrlCInTheEditorStoresNothingAndLeavesNoTemporaryFile) {
  // Rules come from stdin ("-") with plain "\n" ends; they are stored with "\r\n", as RulesText
  // shows below.
  ASSERT_EQ(cli.Run({"rules", "import", "-"}, "AUTO_REDACT_EMAIL=false\nSecret Name=S\n").exitCode, 0);
  const std::string tmp = cli.Path("tmp");
  // A private, empty TMPDIR lets the final rmdir prove the tool removed its temporary file.
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  cli.env["TMPDIR"] = tmp;
  // Ctrl-C on a terminal reaches the tool as well as the editor: the tool must
  // outlive it and clean up. The tool is the editor's parent or grandparent.
  UseEditor("ed.sh",
            "echo 'Other=O' >> \"$1\"\n"
            "p=$PPID; [ \"$(cat /proc/$p/comm)\" = lumora ] || p=$(cut -d' ' -f4 /proc/$p/stat)\n"
            "[ \"$(cat /proc/$p/comm)\" = lumora ] || exit 7\n"
            "kill -INT $p\nkill -INT $$\nsleep 5");
  // The script appends a rule, finds the process named lumora as its parent or, through field 4 of
  // /proc/PID/stat, its grandparent (exit 7 if neither), then sends SIGINT to the tool and to
  // itself.
  const CliResult r = cli.Run({"rules", "edit"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  // Reported as the editor's signal, or as the status the shell around it gives.
  EXPECT_TRUE(r.err.find("signal 2") != std::string::npos || r.err.find("status 130") != std::string::npos) << r.err;
  // The appended Other=O line must not reach the store.
  EXPECT_EQ(RulesText(), "AUTO_REDACT_EMAIL=false\r\nSecret Name=S\r\n");
  // rmdir only succeeds on an empty directory, so any file left behind fails it.
  EXPECT_EQ(rmdir(tmp.c_str()), 0) << "a temporary file was left in " << tmp;
}

TEST_F(CliEditorTest, VisualComesBeforeEditorAndEditorSettingsMayHaveOptions) {
  const std::string failing = cli.Path("fail.sh");
  WriteFileText(failing, "#!/bin/sh\nexit 3\n");
  chmod(failing.c_str(), 0700);
  // $VISUAL wins over a failing $EDITOR.
  UseEditor("visual.sh", "echo from-visual > \"$1\"");
  // With $VISUAL set, this failing $EDITOR must never run.
  cli.env["EDITOR"] = failing;
  ASSERT_EQ(cli.Run({"prompt", "edit"}).exitCode, 0);
  EXPECT_EQ(StoredPrompt(), "from-visual");
  // A blank $VISUAL falls through to $EDITOR, which may carry words of its own.
  const std::string withOption = cli.Path("option.sh");
  WriteFileText(withOption, "#!/bin/sh\necho \"$1\" > \"$2\"\n");
  chmod(withOption.c_str(), 0700);
  // A $VISUAL of only a space counts as blank.
  cli.env["VISUAL"] = " ";
  // The $EDITOR value is split into words: the script receives "from-editor" as $1 and the
  // temporary file as $2, and writes the one into the other.
  cli.env["EDITOR"] = withOption + " from-editor";
  ASSERT_EQ(cli.Run({"prompt", "edit"}).exitCode, 0);
  EXPECT_EQ(StoredPrompt(), "from-editor");
  // The failing one reports its status and stores nothing.
  cli.env["EDITOR"] = failing;
  const CliResult r = cli.Run({"prompt", "edit"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("status 3"), std::string::npos) << r.err;
  EXPECT_EQ(StoredPrompt(), "from-editor");
}

TEST_F(CliEditorTest, RulesEditStoresACleanImport) {
  ASSERT_EQ(cli.Run({"rules", "import", "-"}, "AUTO_REDACT_EMAIL=false\nAlpha=A\n").exitCode, 0);
  // The editor flips the flag and appends a rule whose match text has a space.
  UseEditor("ed.sh", "sed -i 's/=false/=true/' \"$1\"\nprintf 'Acme Corp=the company\\n' >> \"$1\"");
  const CliResult r = cli.Run({"rules", "edit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Every line, including the new one, is stored with "\r\n" and in file order.
  EXPECT_EQ(RulesText(), "AUTO_REDACT_EMAIL=true\r\nAlpha=A\r\nAcme Corp=the company\r\n");
}

TEST_F(CliEditorTest, RulesEditReopensWithTheImportErrorUntilTheTextImports) {
  ASSERT_EQ(cli.Run({"rules", "import", "-"}, "AUTO_REDACT_EMAIL=false\nAlpha=A\n").exitCode, 0);
  // First round: a line without '='. Second round: the user fixes that line.
  const std::string count = cli.Path("count");
  // The count file outlives each editor run, so the script knows its round and copies its input to
  // seen1 or seen2 before editing: round 1 appends a line with no '=', round 2 turns it into
  // fixed=ok.
  UseEditor("ed.sh", "n=$(cat '" + count + "' 2>/dev/null || echo 0); n=$((n+1)); echo $n > '" + count +
                         "'\ncp \"$1\" '" + cli.Path("seen") + "'$n\n"
                         "if [ $n = 1 ]; then echo 'no equals sign' >> \"$1\";"
                         " else sed -i 's/^no equals sign$/fixed=ok/' \"$1\"; fi");
  const CliResult r = cli.Run({"rules", "edit"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Exactly two editor rounds: one failed import, one good.
  EXPECT_EQ(ReadFileText(count), "2\n");
  EXPECT_EQ(ReadFileText(cli.Path("seen1")), "AUTO_REDACT_EMAIL=false\nAlpha=A\n");
  const std::string second = ReadFileText(cli.Path("seen2"));
  EXPECT_EQ(second.rfind("# lumora: Import parse error at line 3: missing '='.", 0), 0u) << second;
  // Below the error comment comes the user's own text from round 1, bad line included, so nothing
  // typed is lost.
  EXPECT_NE(second.find("\nAUTO_REDACT_EMAIL=false\nAlpha=A\nno equals sign\n"), std::string::npos) << second;
  // The failed first import is reported on stderr even though the command ends with exit 0.
  EXPECT_NE(r.err.find("import failed"), std::string::npos) << r.err;
  // The error comment line is not stored; only the fixed text is.
  EXPECT_EQ(RulesText(), "AUTO_REDACT_EMAIL=false\r\nAlpha=A\r\nfixed=ok\r\n");
}

TEST_F(CliEditorTest, RulesEditStoresNothingOnFailureAbandonOrNoChange) {
  // Stored with CRLF ends, so RulesText must match this text exactly after every case.
  const std::string stored = "AUTO_REDACT_EMAIL=true\r\nAlpha=A\r\n";
  ASSERT_EQ(cli.Run({"rules", "import", "-"}, stored).exitCode, 0);
  struct Case {
    const char* name;
    std::string script;
    int exitCode;
    const char* message;
  };
  const std::string count = cli.Path("count");
  // The second and third cases fail the import in round one (empty match text; a flag that is
  // neither true nor false), then on reopening either quit without editing or exit 2.
  const Case cases[] = {
      {"editor fails", "echo 'Beta=B' >> \"$1\"\nexit 1", 1, "exited with status 1"},
      {"error, then quit unchanged",
       "if [ -e '" + count + "' ]; then exit 0; fi\ntouch '" + count + "'\necho '=empty match' >> \"$1\"", 1,
       "empty match text"},
      {"error, then editor fails",
       "if [ -e '" + count + "' ]; then exit 2; fi\ntouch '" + count + "'\necho 'AUTO_REDACT_EMAIL=maybe' >> \"$1\"",
       1, "exited with status 2"},
      {"unchanged", "true", 0, "unchanged"},
  };
  for (const Case& c : cases) {
    // Removing the count file makes each case's script start in its first round.
    unlink(count.c_str());
    UseEditor("ed.sh", c.script);
    const CliResult r = cli.Run({"rules", "edit"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.err;
    // The "unchanged" note goes to stdout and the errors go to stderr, so both are searched.
    EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.name << "\n" << r.out << r.err;
    EXPECT_EQ(RulesText(), stored) << c.name;
  }
}

TEST_F(CliEditorTest, TargetLanguageTakesTheDialogsAliasesAndRejectsOtherNames) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // Names match without regard to case or surrounding spaces; bare "chinese" means Simplified,
  // bare "portuguese" means Portugal, and an empty name gives English.
  const Case cases[] = {
      {"simplified chinese", "Chinese (Simplified)"},
      {"Traditional Chinese", "Chinese (Traditional)"},
      {"CHINESE", "Chinese (Simplified)"},
      {"portuguese", "Portuguese (Portugal)"},
      {"portuguese (brazil)", "Portuguese (Brazil)"},
      {"  korean ", "Korean"},
      {"", "English"},
  };
  for (const Case& c : cases) {
    const CliResult r = cli.Run({"config", "set", "target-language", c.typed});
    ASSERT_EQ(r.exitCode, 0) << c.typed << "\n" << r.err;
    EXPECT_NE(cli.Run({"config", "show"}).out.find(std::string("target-language = ") + c.stored + "\n"),
              std::string::npos)
        << c.typed;
  }
  // Thai is set first so each rejected name below is shown to leave it in place.
  ASSERT_EQ(cli.Run({"config", "set", "target-language", "thai"}).exitCode, 0);
  for (const char* unknown : {"Klingon", "zh", "Chinese Simplified"}) {
    const CliResult r = cli.Run({"config", "set", "target-language", unknown});
    // An unknown name is a usage error (exit 2) that echoes the name and lists the accepted
    // languages from first to last.
    EXPECT_EQ(r.exitCode, 2) << unknown;
    EXPECT_NE(r.err.find(std::string("unknown target language '") + unknown + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Korean, English, Chinese (Simplified)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Turkish"), std::string::npos) << r.err;
    EXPECT_NE(cli.Run({"config", "show"}).out.find("target-language = Thai\n"), std::string::npos) << unknown;
  }
  const CliResult list = cli.Run({"config", "languages"});
  EXPECT_EQ(list.exitCode, 0);
  // The list starts Korean, English, Chinese (Simplified) and ends Thai, Turkish, the same order
  // the error message uses.
  EXPECT_EQ(list.out.rfind("Korean\nEnglish\nChinese (Simplified)\n", 0), 0u) << list.out;
  EXPECT_TRUE(list.out.ends_with("\nThai\nTurkish\n")) << list.out;
}

TEST_F(CliEditorTest, NewCommandsAnswerHelpAndRejectBadOperands) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"prompt", "--help"},
                                              std::vector<std::string>{"prompt", "edit", "-h"},
                                              std::vector<std::string>{"rules", "edit", "--help"}}) {
    const CliResult r = cli.Run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0];
    // Help exits 0 and its usage line names the command group given first.
    EXPECT_EQ(r.out.rfind("Usage: lumora " + args[0], 0), 0u) << r.out;
    EXPECT_NE(r.out.find("edit"), std::string::npos) << r.out;
  }
  EXPECT_NE(cli.Run({"--help"}).out.find("prompt"), std::string::npos);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"prompt"}, {"prompt", "set"}, {"prompt", "set", "a", "b"}, {"prompt", "show", "x"},
        {"prompt", "paste"}, {"rules", "edit", "x"}, {"config", "languages", "x"}}) {
    const CliResult r = cli.Run(args);
    EXPECT_EQ(r.exitCode, 2) << args.size();
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
