// The tool with hostile outputs, a misbehaving service and a second process at work:
// files, settings races, sign-in security, redaction, selection offsets, stopping
// and the messages a tool user sees.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/cli_runner.h"

namespace {

using lumora_test::ArmFault;
using lumora_test::CliResult;
using lumora_test::CliRunner;
using lumora_test::Control;
using lumora_test::DemoDocumentPath;
using lumora_test::FileExists;
using lumora_test::HeldAt;
using lumora_test::HoldRequests;
using lumora_test::ReadFileText;
using lumora_test::ReleaseGate;
using lumora_test::RequestCount;
using lumora_test::WriteFileText;

// The demo document's first line exactly as its markup holds it. DocumentWithFirstLine searches
// for it, and if it were missing, find would return npos and std::string::replace would throw
// std::out_of_range.
constexpr char kFirstLine[] = "<CHAR>분기 보고서: Lumora 번역 데모</CHAR>";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Keeps the permission bits together with the setuid, setgid and sticky bits (mask 07777). A path
// that stat cannot read yields 0, so a missing file never matches an expected mode such as 0600.
mode_t ModeOf(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Each test gets its own CliRunner, and with it a fresh settings folder and file folder, while the
// requests go to the shared reference service.
class CliSafetyTest : public lumora_test::ReferenceServiceTest {
 protected:
  // The demo document with its first line replaced by `text`.
  std::string DocumentWithFirstLine(const std::string& text) {
    std::string xml = ReadFileText(DemoDocumentPath());
    // Only the first occurrence is swapped; the result is written to doc.hml in the test folder
    // and that path is returned.
    xml.replace(xml.find(kFirstLine), std::string(kFirstLine).size(), "<CHAR>" + text + "</CHAR>");
    const std::string path = cli.Path("doc.hml");
    WriteFileText(path, xml);
    return path;
  }
  // Runs `lines` on the document and returns the whole "Line-n: ..." line, prefix included, or ""
  // when no such line exists. The ": " in the prefix keeps n = 1 from matching "Line-10: ". A last
  // line without a newline gives npos - at, so substr takes the rest of the text.
  std::string LineOf(const std::string& document, int n) {
    const std::string lines = cli.Run({"lines", document}).out;
    const std::string prefix = "Line-" + std::to_string(n) + ": ";
    const size_t at = lines.find(prefix);
    return at == std::string::npos ? "" : lines.substr(at, lines.find('\n', at) - at);
  }
  // Reads the device_id field from the body of the login request that the reference service
  // logged, and converts it from UTF-16 to UTF-8.
  std::string DeviceId() {
    return Utf16ToUtf8(JsonGetString(JsonGetString(lumora_test::LoggedRequest(u"/v1/auth/login"), u"body"),
                                     u"device_id"));
  }

  CliRunner cli;
};

// --- files ---------------------------------------------------------------------

TEST_F(CliSafetyTest, OutputTargetsAreWrittenAsWhatTheyAre) {
  // The link is relative ("real.hml"), so it resolves inside the test folder. The target gets mode
  // 0600 so the test can check that rewriting keeps it.
  const std::string real = cli.Path("real.hml"), link = cli.Path("link.hml");
  WriteFileText(real, "old");
  ASSERT_EQ(chmod(real.c_str(), 0600), 0);
  ASSERT_EQ(symlink("real.hml", link.c_str()), 0);

  const CliResult viaLink = cli.Run({"font-size", "up", DemoDocumentPath(), "-o", link});
  ASSERT_EQ(viaLink.exitCode, 0) << viaLink.err;
  struct stat st{};
  // lstat rather than stat, so the check looks at the link itself and not at its target.
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
  EXPECT_TRUE(Contains(ReadFileText(real), "<HWPML"));
  EXPECT_EQ(ModeOf(real), 0600u) << "the existing file keeps its mode";

  // Writing to a character device must succeed and leave the device node in place, not turn it
  // into a regular file.
  const CliResult toNull = cli.Run({"font-size", "up", DemoDocumentPath(), "-o", "/dev/null"});
  EXPECT_EQ(toNull.exitCode, 0) << toNull.err;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode)) << "/dev/null is still a device";

  // Every write to /dev/full fails with ENOSPC, so the run must report the error, exit with 1 and
  // never claim "Wrote".
  const CliResult toFull = cli.Run({"font-size", "up", DemoDocumentPath(), "-o", "/dev/full"});
  EXPECT_EQ(toFull.exitCode, 1);
  EXPECT_TRUE(Contains(toFull.err, "cannot write '/dev/full': No space left on device")) << toFull.err;
  EXPECT_FALSE(Contains(toFull.out, "Wrote"));
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // "-" means standard output. The bytes start with the UTF-8 byte order mark (EF BB BF) and then
  // the XML declaration, and no file named "-" appears in the working directory that the child
  // inherits.
  const CliResult toStdout = cli.Run({"font-size", "up", DemoDocumentPath(), "-o", "-"});
  EXPECT_EQ(toStdout.exitCode, 0) << toStdout.err;
  EXPECT_TRUE(toStdout.out.starts_with("\xEF\xBB\xBF<?xml")) << toStdout.out.substr(0, 40);
  EXPECT_FALSE(Contains(toStdout.out, "Wrote"));
  EXPECT_FALSE(FileExists("-"));
}

TEST_F(CliSafetyTest, AnUnwritableOutputIsReportedBeforeAnyWork) {
  // Signed in first, so any work the tool started would show up as translation requests counted at
  // the end.
  cli.Login();
  const std::string plainFile = cli.Path("plain.txt");
  WriteFileText(plainFile, "x");
  struct Case {
    std::string output;
    std::string reason;
  } cases[] = {
      {cli.Path("missing/out.hml"), "No such file or directory"},
      {plainFile + "/out.hml", "Not a directory"},
      {cli.Path(""), "Is a directory"},
  };
  for (const Case& c : cases) {
    const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", c.output});
    EXPECT_EQ(r.exitCode, 1) << c.output;
    EXPECT_TRUE(Contains(r.err, "cannot write '" + c.output + "': " + c.reason)) << r.err;
    // The message names the path as the user gave it, never a temporary sibling file.
    EXPECT_FALSE(Contains(r.err, ".tmp")) << r.err;
  }
  EXPECT_EQ(RequestCount(u"/v1/translate/raw"), 0) << "nothing was translated";
}

// --- settings and sign-in ------------------------------------------------------

TEST_F(CliSafetyTest, ASettingChangedDuringARunSurvivesItsTokenRenewal) {
  cli.Login();
  // Expired tokens force the translate run to renew before it sends anything.
  Control(u"expire_tokens", u"{}");
  // The renewal is held in flight while another process changes a setting.
  HoldRequests(u"/v1/auth/refresh", u"renewal");
  CliResult setLanguage;
  const CliResult run = cli.RunAlongside({"translate", DemoDocumentPath(), "-o", cli.Path("out.hml")}, [&] {
    // Exactly one renewal must be held at the gate before the second process changes the setting.
    EXPECT_EQ(HeldAt(u"renewal", 1), 1);
    setLanguage = cli.Run({"config", "set", "target-language", "Korean"});
    // Releasing the gate lets the first process finish its renewal and save. If that save wrote
    // back settings read before the change, the target-language check below would fail.
    ReleaseGate(u"renewal");
  });
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(setLanguage.exitCode, 0) << setLanguage.err;
  EXPECT_EQ(RequestCount(u"/v1/auth/refresh"), 1);
  EXPECT_TRUE(Contains(cli.Run({"config", "show"}).out, "target-language = Korean"));
  // A successful status with no further login shows that the tokens from the held renewal were
  // stored.
  EXPECT_EQ(cli.Run({"status"}).exitCode, 0) << "the renewed tokens were kept";
}

TEST_F(CliSafetyTest, ARevokedDeviceMustSignInAgain) {
  cli.Login();
  // The device id comes from the login request itself, so the service revokes exactly this tool's
  // device.
  Control(u"revoke_device", u"{\"device_id\":\"" + Utf8ToUtf16(DeviceId()) + u"\"}");
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", cli.Path("out.hml")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Contains(r.err, "DEVICE_REVOKED: This device has been revoked.")) << r.err;
  EXPECT_TRUE(Contains(r.err, "run 'lumora login'")) << r.err;
  // The login count stays at 1: the tool reports the revocation instead of quietly signing in
  // again.
  EXPECT_EQ(RequestCount(u"/v1/auth/login"), 1) << "the stored password was not used";
  const CliResult status = cli.Run({"status"});
  EXPECT_EQ(status.exitCode, 1);
  EXPECT_TRUE(Contains(status.out, "signed out")) << status.out;
  EXPECT_EQ(RequestCount(u"/v1/auth/login"), 1);
  // Signing out through revocation keeps the account name in the settings.
  EXPECT_TRUE(Contains(cli.Run({"config", "show"}).out, "account         = user@example.com\n"));
}

TEST_F(CliSafetyTest, AServiceAddressWithoutSchemeIsAnErrorAndNothingIsSent) {
  // Port 9 with no scheme. The same sentence is expected from login, translate and `config show`.
  cli.env["LUMORA_API_BASE_URL"] = "127.0.0.1:9";
  const std::string expected =
      "The service address '127.0.0.1:9' (LUMORA_API_BASE_URL) is not an http:// or https:// URL; nothing was sent.";
  const CliResult login = cli.Run({"login", "--email", "user@example.com", "--password-stdin"}, "secret\n");
  EXPECT_EQ(login.exitCode, 1);
  EXPECT_TRUE(Contains(login.err, expected)) << login.err;
  const CliResult translate = cli.Run({"translate", DemoDocumentPath(), "-o", cli.Path("out.hml")});
  EXPECT_EQ(translate.exitCode, 1);
  EXPECT_TRUE(Contains(translate.err, expected)) << translate.err;
  EXPECT_FALSE(FileExists(cli.Path("out.hml")));
  const CliResult show = cli.Run({"config", "show"});
  EXPECT_TRUE(Contains(show.out, "(in effect: none; " + expected + ")")) << show.out;
  EXPECT_EQ(cli.Run({"status"}).exitCode, 1);
}

TEST_F(CliSafetyTest, APasswordIsKeptExactlyAsTyped) {
  // The service account's password has a leading and a trailing blank. Only the second case, typed
  // exactly, may succeed; the first drops the blanks and the third adds one.
  Control(u"account", uR"({"email":"blank@example.com","password":" pw with blanks "})");
  struct Case {
    std::string typed;
    int exitCode;
  } cases[] = {{"pw with blanks\n", 1}, {" pw with blanks \n", 0}, {" pw with blanks  \n", 1}};
  for (const Case& c : cases) {
    // The email is passed with blanks around it, yet the exact-password case is still expected to
    // succeed.
    const CliResult r = cli.Run({"login", "--email", " blank@example.com ", "--password-stdin"}, c.typed);
    EXPECT_EQ(r.exitCode, c.exitCode) << "'" << c.typed << "' " << r.err;
  }
  Control(u"expire_tokens", u"{}");
  // With the tokens expired and every renewal refused with 400, status can only succeed by signing
  // in again with the stored password, which must be the untrimmed one.
  ArmFault(uR"({"path":"/v1/auth/refresh","kind":"status","status":400,"body":{"code":"BAD","message":"no"}})");
  EXPECT_EQ(cli.Run({"status"}).exitCode, 0) << "the stored password signs in again";
}

TEST_F(CliSafetyTest, StatusDuringAServiceFailureLeavesTheSessionAlone) {
  cli.Login();
  ArmFault(uR"({"path":"/v1/me","kind":"status","status":500,"body":{"code":"E_DB","message":"Broken"}})");
  const CliResult failing = cli.Run({"status"});
  EXPECT_EQ(failing.exitCode, 1);
  EXPECT_FALSE(Contains(failing.out, "signed out")) << failing.out;
  EXPECT_TRUE(Contains(failing.out, "service unreachable or failing: Session check failed (HTTP 500): E_DB: Broken"))
      << failing.out;
  EXPECT_TRUE(Contains(failing.out, "The session is unchanged: still signed in as user@example.com."))
      << failing.out;
  // The next status is expected to succeed, confirming the 500 did not end the session.
  EXPECT_EQ(cli.Run({"status"}).exitCode, 0);
}

// --- redaction, selections, failures -------------------------------------------

TEST_F(CliSafetyTest, PlaceholderShapedTextInTheDocumentIsLeftAlone) {
  cli.Login();
  const std::string rules = cli.Path("rules.env");
  // Email redaction is turned off, and a rule maps "Lumora" to itself.
  WriteFileText(rules, "AUTO_REDACT_EMAIL=false\nLumora=Lumora\n");
  ASSERT_EQ(cli.Run({"rules", "import", rules}).exitCode, 0);
  const std::string doc = DocumentWithFirstLine("Keep {{REDACTED_1}} with Lumora");
  const CliResult r = cli.Run({"translate", doc, "-o", cli.Path("out.hml")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The placeholder-shaped text and "Lumora" come back verbatim, while the other words come back
  // as the reference service translated them.
  EXPECT_EQ(LineOf(cli.Path("out.hml"), 1), "Line-1: Xrrc {{REDACTED_1}} jvgu Lumora");
}

TEST_F(CliSafetyTest, SelectionOffsetsCountCharacters) {
  cli.Login();
  // The characters are A, space, emoji, space, B, space, C, D, so there are 8 and B sits at offset
  // 4 only if the emoji counts as one character. In UTF-16 units it would sit at 5.
  const std::string doc = DocumentWithFirstLine("A \U0001F600 B CD");
  struct Case {
    std::string select;
    std::string line;
  } cases[] = {{"1:4..1:5", "Line-1: A \U0001F600 O CD"}, {"1:6..1:8", "Line-1: A \U0001F600 B PQ"}};
  for (const Case& c : cases) {
    const CliResult r = cli.Run({"translate", doc, "-o", cli.Path("out.hml"), "--select", c.select});
    ASSERT_EQ(r.exitCode, 0) << c.select << r.err;
    EXPECT_EQ(LineOf(cli.Path("out.hml"), 1), c.line) << c.select;
  }
  const CliResult past = cli.Run({"translate", doc, "-o", cli.Path("out.hml"), "--select", "1:0..1:9"});
  EXPECT_EQ(past.exitCode, 1);
  // An end offset of 9 lies one past the 8 characters counted above.
  EXPECT_TRUE(Contains(past.err, "offset 9 is past the end of Line-1 (8 characters)")) << past.err;
}

TEST_F(CliSafetyTest, AFailedBatchLaunchesNoFurtherBatches) {
  cli.Login();
  // A batch size of 1 turns the demo document's 13 lines into 13 batches.
  ASSERT_EQ(cli.Run({"config", "set", "batch-size", "1"}).exitCode, 0);
  ArmFault(uR"({"path":"/v1/translate/raw","kind":"status","status":422,"times":-1,"body":{"code":"BAD","message":"no"}})");
  const CliResult r = cli.Run({"translate", DemoDocumentPath(), "-o", cli.Path("out.hml")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(Contains(r.err, "HTTP 422: BAD: no")) << r.err;
  // The bound allows up to five requests, not exactly one; the fault is armed for the translate
  // path.
  EXPECT_LE(RequestCount(u"/v1/translate/raw"), 5) << "13 batches, at most the first five sent";
}

// --- messages ------------------------------------------------------------------

TEST_F(CliSafetyTest, MessagesSpeakToTheToolUser) {
  const CliResult signedOut = cli.Run({"translate", DemoDocumentPath(), "-o", cli.Path("out.hml")});
  EXPECT_EQ(signedOut.exitCode, 1);
  // Run without signing in, translate must name both the settings window and the tool's own login
  // command.
  EXPECT_TRUE(Contains(signedOut.err, "Open 'Lumora Settings' and sign in (in this tool: run 'lumora login')."))
      << signedOut.err;

  const CliResult version = cli.Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.out.starts_with("lumora ")) << version.out;

  const CliResult extra = cli.Run({"config", "show", "extra"});
  // An extra operand is a usage error (2), while the unwritable export below is a run error (1).
  EXPECT_EQ(extra.exitCode, 2);
  EXPECT_TRUE(Contains(extra.err, "unexpected operand 'extra' after 'show'")) << extra.err;

  const std::string blocked = cli.Path("no-such-dir/rules.env");
  const CliResult exported = cli.Run({"rules", "export", blocked});
  EXPECT_EQ(exported.exitCode, 1);
  EXPECT_TRUE(Contains(exported.err, "cannot write '" + blocked + "': No such file or directory")) << exported.err;
}

// Ctrl-C while the password is asked must not leave the terminal without echo.
TEST_F(CliSafetyTest, InterruptingThePasswordPromptRestoresEcho) {
  // Built by hand because the password prompt needs a terminal, and CliRunner connects the
  // standard streams to files. Leaving out --password-stdin makes the tool prompt.
  std::vector<std::string> envText = lumora_test::cli_detail::ChildEnvironment(cli.env);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = std::string(LUMORA_BINARY_DIR) + "/bin/lumora";
  std::string login = "login", emailOption = "--email", email = "user@example.com";
  char* argv[] = {program.data(), login.data(), emailOption.data(), email.data(), nullptr};

  int master = -1;
  // forkpty gives the child the slave side of a new pseudo-terminal as its controlling terminal
  // and standard streams, and returns the master side here.
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execve(argv[0], argv, envp.data());
    // Exit code 127 marks a failed execve in the child.
    _exit(127);
  }
  std::string shown;
  char buffer[256];
  // At most 3000 polls of 10 ms each, reading until the prompt text has arrived.
  for (int i = 0; i < 3000 && shown.find("Password for") == std::string::npos; ++i) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;  // bounded: a broken run cannot hang the suite
    const ssize_t n = read(master, buffer, sizeof buffer);
    // A read of zero or less means the child closed the terminal or the read failed, so waiting
    // longer is pointless.
    if (n <= 0) break;
    shown.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_NE(shown.find("Password for user@example.com: "), std::string::npos) << shown;
  termios during{};
  // The master descriptor is queried for the terminal modes the child set on its side.
  ASSERT_EQ(tcgetattr(master, &during), 0);
  EXPECT_EQ(during.c_lflag & ECHO, 0u) << "echo is off while the password is typed";
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  // The tool must end by SIGINT itself, not by a normal exit.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  termios after{};
  ASSERT_EQ(tcgetattr(master, &after), 0);
  // Echo must already be restored by the time the process has died from the signal.
  EXPECT_NE(after.c_lflag & ECHO, 0u) << "echo is back after Ctrl-C";
  close(master);
}

}  // namespace
