#include "platform/password_input.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <iostream>

namespace {

// The terminal settings to put back when a signal ends the prompt.
volatile sig_atomic_t g_promptFd = -1;
termios g_savedTerminal{};

constexpr int kPromptSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Restores echo, then lets the signal take its usual course (only async-signal-safe calls).
void RestoreAndReraise(int signal) {
  if (g_promptFd >= 0) {
    tcsetattr(g_promptFd, TCSANOW, &g_savedTerminal);
    (void)!write(g_promptFd, "\n", 1);
  }
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  raise(signal);
}

// Turns the terminal's echo off and restores it on every way out: the end of the
// scope, and a signal (Ctrl-C, quit, hang-up, termination) while it is off.
class EchoOff {
 public:
  explicit EchoOff(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) return;
    g_savedTerminal = saved_;
    g_promptFd = fd_;
    struct sigaction restore {};
    restore.sa_handler = RestoreAndReraise;
    sigemptyset(&restore.sa_mask);
    for (size_t i = 0; i < std::size(kPromptSignals); ++i) sigaction(kPromptSignals[i], &restore, &previous_[i]);
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
  }
  ~EchoOff() {
    if (active_) tcsetattr(fd_, TCSAFLUSH, &saved_);
    if (g_promptFd != fd_) return;
    for (size_t i = 0; i < std::size(kPromptSignals); ++i) sigaction(kPromptSignals[i], &previous_[i], nullptr);
    g_promptFd = -1;
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  int fd_;
  termios saved_{};
  struct sigaction previous_[std::size(kPromptSignals)] {};
  bool active_ = false;
};

void StripLineEnd(std::string& line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

}  // namespace

std::optional<std::string> ReadPasswordFromTerminal(const std::string& prompt) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string line;
  {
    EchoOff quiet(fd);
    (void)!write(fd, prompt.data(), prompt.size());
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    (void)!write(fd, "\n", 1);
  }
  close(fd);
  StripLineEnd(line);
  return line;
}

std::optional<std::string> ReadPasswordFromStdin() {
  std::string line;
  if (!std::getline(std::cin, line) && line.empty()) return std::nullopt;
  StripLineEnd(line);
  return line;
}
