// The terminal's sign-in and language questions on a real pseudo-terminal: the
// process front end sees a terminal, asks, and types no echo for the password.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/registry.h"
#include "service/reference_service.h"
#include "settings/settings.h"
#include "support/demo_document.h"
#include "ui/language_list.h"
#include "ui/terminal_ui.h"

namespace {

// A child process on a new pseudo-terminal running `body` (its exit status is
// what `body` returns); the parent reads what it shows and types answers.
class PtyChild {
 public:
  explicit PtyChild(const std::function<int()>& body) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) _exit(body());
  }
  ~PtyChild() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0; }
  // Reads until `text` has been shown (bounded, so a broken run cannot hang).
  bool WaitFor(const std::string& text) {
    char buffer[512];
    for (int i = 0; i < 3000 && shown_.find(text) == std::string::npos; ++i) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 10) <= 0) continue;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      shown_.append(buffer, static_cast<size_t>(n));
    }
    return shown_.find(text) != std::string::npos;
  }
  void Type(const std::string& text) { ASSERT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size())); }
  bool EchoOn() {
    termios now{};
    return tcgetattr(master_, &now) == 0 && (now.c_lflag & ECHO) != 0;
  }
  int ExitCode() {
    int status = 0;
    WaitFor("\x01never");  // drain what is left until the child closes the terminal
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& Shown() const { return shown_; }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  std::string shown_;
};

TEST(TerminalDialogsPty, TheLanguageIsChosenFromTheNumberedList) {
  PtyChild child([] {
    TerminalUi ui(ProcessTerminalIo());
    std::u16string language = u"English";
    if (!ui.RunTargetLanguageDialog(language)) return 100;
    for (size_t i = 0; i < kLanguageCount; ++i)
      if (kLanguageNames[i] == language) return static_cast<int>(i + 1);
    return 101;
  });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor("Number or name [English]: ")) << child.Shown();
  EXPECT_NE(child.Shown().find("  20. Portuguese (Portugal)"), std::string::npos);
  child.Type("Simplified Chinese\n");
  EXPECT_EQ(child.ExitCode(), 3) << child.Shown();
}

class TerminalSignInPty : public lumora_test::ReferenceServiceTest {};

TEST_F(TerminalSignInPty, ThePasswordIsTypedWithoutEcho) {
  Registry().DeleteTree(kSettingsKey);
  OpenAISettings settings;
  settings.apiBaseUrl = lumora_test::ServiceBaseUrl(lumora_test::Scheme::Http);
  settings.accountEmail = u"user@example.com";
  PtyChild child([&] {
    TerminalUi ui(ProcessTerminalIo());
    return ui.RunSettingsDialog(settings) && !settings.accessToken.empty() ? 0 : 1;
  });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor("E-mail [user@example.com]: ")) << child.Shown();
  child.Type("\n");
  ASSERT_TRUE(child.WaitFor("Password for user@example.com: ")) << child.Shown();
  EXPECT_FALSE(child.EchoOn()) << "echo is off while the password is typed";
  child.Type(std::string(lumora_test::kDemoAccountPassword) + "\n");
  ASSERT_TRUE(child.WaitFor("Signed in as user@example.com.")) << child.Shown();
  EXPECT_EQ(child.ExitCode(), 0) << child.Shown();
  EXPECT_EQ(child.Shown().find(lumora_test::kDemoAccountPassword), std::string::npos) << child.Shown();
  EXPECT_TRUE(child.EchoOn()) << "echo is back after the prompt";
  Registry().DeleteTree(kSettingsKey);
}

}  // namespace
