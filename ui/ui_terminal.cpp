#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "common/text.h"
#include "platform/password_input.h"
#include "ui/progress_model.h"
#include "ui/pump_clock.h"
#include "ui/terminal_ui.h"

namespace {

constexpr int kBarCells = 30;
constexpr char kBarFilled = '#';
constexpr char kBarEmpty = '.';
constexpr char kClearLine[] = "\r\x1b[K";
constexpr char kQuestionPrompt[] = " [y/N] ";

volatile sig_atomic_t g_interrupts = 0;
struct sigaction g_previousAction;
bool g_handlerInstalled = false;

// First Ctrl-C: ask for Stop. Second: give the signal its default effect.
void OnInterrupt(int signal) {
  if (g_interrupts > 0) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    return;
  }
  g_interrupts = g_interrupts + 1;
}

void InstallInterruptHandler() {
  if (g_handlerInstalled) return;
  g_interrupts = 0;
  struct sigaction action{};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGINT, &action, &g_previousAction) == 0) g_handlerInstalled = true;
}

void RemoveInterruptHandler() {
  if (!g_handlerInstalled) return;
  sigaction(SIGINT, &g_previousAction, nullptr);
  g_handlerInstalled = false;
  g_interrupts = 0;
}

// Message-box text uses CR LF; a terminal wants bare line feeds.
std::string ToTerminalText(std::u16string_view text) {
  std::string out = Utf16ToUtf8(text);
  std::string cleaned;
  cleaned.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    cleaned += out[i] == '\r' ? '\n' : out[i];
  }
  return cleaned;
}

// True when the answer's first non-blank character is y or Y.
bool IsYesAnswer(const std::optional<std::string>& answer) {
  if (!answer) return false;
  const size_t i = answer->find_first_not_of(" \t");
  return i != std::string::npos && ((*answer)[i] == 'y' || (*answer)[i] == 'Y');
}

}  // namespace

class TerminalProgressDialog : public ProgressDialog {
 public:
  explicit TerminalProgressDialog(TerminalUi& ui) : ui_(ui) {}
  ~TerminalProgressDialog() override { Close(); }

  bool CreateAndShow(WindowHandle) override {
    if (created_) return true;
    created_ = true;
    ui_.active_ = this;
    InstallInterruptHandler();
    status_ = kProgressInitialStatus;
    Draw();
    return true;
  }

  void SetProgress(int position, int total, std::u16string_view stageText) override {
    if (!created_) return;
    step_ = ClampProgress(position, total);
    status_ = FormatProgressStatus(stageText, step_);
    Draw();
  }

  void RequestStop() override {
    if (!created_) return;
    stopRequested_ = true;
    status_ = StatusAfterStopRequest(status_);
    Draw();
  }

  bool IsStopRequested() override {
    PollInterrupt();
    return created_ && stopRequested_;
  }

  void Close() override {
    if (!created_) return;
    if (ui_.io_.errorIsTerminal && drawn_) ui_.io_.writeError("\n");
    created_ = false;
    if (ui_.active_ == this) ui_.active_ = nullptr;
    RemoveInterruptHandler();
    ui_.PumpMessages();
  }

  WindowHandle Handle() const override { return created_ ? const_cast<TerminalProgressDialog*>(this) : nullptr; }

  void PollInterrupt() {
    if (created_ && !stopRequested_ && g_interrupts > 0) RequestStop();
  }

 private:
  void Draw() {
    const TerminalIo& io = ui_.io_;
    if (!io.errorIsTerminal) {
      if (status_ != lastPrinted_) io.writeError(Utf16ToUtf8(status_) + "\n");
      lastPrinted_ = status_;
      return;
    }
    const int filled = kBarCells * step_.position / step_.total;
    std::string line = kClearLine;
    line += '[' + std::string(filled, kBarFilled) + std::string(kBarCells - filled, kBarEmpty) + "] ";
    std::u16string status = status_;
    const size_t room = io.columns > kBarCells + 4 ? static_cast<size_t>(io.columns - kBarCells - 4) : 0;
    if (status.size() > room) status.resize(room);
    io.writeError(line + Utf16ToUtf8(status));
    drawn_ = true;
  }

  TerminalUi& ui_;
  bool created_ = false;
  bool stopRequested_ = false;
  bool drawn_ = false;
  ProgressStep step_;
  std::u16string status_;
  std::u16string lastPrinted_;
};

TerminalUi::TerminalUi(TerminalIo io) : io_(std::move(io)) {}

TerminalUi::~TerminalUi() = default;

MessageAnswer TerminalUi::ShowMessage(std::u16string_view title, std::u16string_view text, MessageIcon,
                                      MessageButtons buttons) {
  std::string message = ToTerminalText(title) + ": " + ToTerminalText(text);
  if (io_.errorIsTerminal && active_) message = std::string(kClearLine) + message;
  const bool yesNo = buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel;
  if (buttons == MessageButtons::Ok || !io_.interactive || !io_.readLine) {
    io_.writeError(message + "\n");
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return yesNo ? MessageAnswer::No : MessageAnswer::Cancel;
  }
  io_.writeError(message + kQuestionPrompt);
  const bool yes = IsYesAnswer(io_.readLine());
  if (yesNo) return yes ? MessageAnswer::Yes : MessageAnswer::No;
  return yes ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

std::unique_ptr<ProgressDialog> TerminalUi::NewProgressDialog() {
  return std::make_unique<TerminalProgressDialog>(*this);
}

bool TerminalUi::PumpMessages() {
  if (active_) active_->PollInterrupt();
  return false;
}

void TerminalUi::PumpMessagesFor(uint32_t ms) { PumpForOnEnvironmentClock(*this, ms); }

std::optional<std::u16string> TerminalUi::ClipboardText() { return clipboard_; }

bool TerminalUi::SetClipboardText(std::u16string_view text) {
  clipboard_ = std::u16string(text);
  return true;
}

int PendingInterruptsForTesting() { return g_interrupts; }

TerminalIo ProcessTerminalIo() {
  TerminalIo io;
  io.writeError = [](std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
  };
  io.readLine = []() -> std::optional<std::string> {
    std::string line;
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n') line += static_cast<char>(c);
    if (c == EOF && line.empty()) return std::nullopt;
    return line;
  };
  io.readSecret = [](const std::string& prompt) { return ReadPasswordFromTerminal(prompt); };
  io.errorIsTerminal = isatty(STDERR_FILENO) == 1;
  io.interactive = io.errorIsTerminal && isatty(STDIN_FILENO) == 1;
  struct winsize size{};
  if (io.errorIsTerminal && ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) io.columns = size.ws_col;
  return io;
}

std::unique_ptr<UserInterface> MakePlatformUi() { return std::make_unique<TerminalUi>(ProcessTerminalIo()); }
