// The terminal front end of the Linux tool: progress on stderr (a redrawn bar on a
// terminal, plain lines otherwise), Ctrl-C as the Stop button (a second Ctrl-C
// aborts), message boxes as "Title: text" lines, Yes/No asked when interactive.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/ui.h"

class TerminalProgressDialog;

struct TerminalIo {
  std::function<void(std::string_view)> writeError;           // UTF-8 to stderr
  std::function<std::optional<std::string>()> readLine;       // one answer line, nullopt at end of input
  bool errorIsTerminal = false;                               // redraw the bar in place
  bool interactive = false;                                   // questions may be asked
  int columns = 80;
};

// The io of the running process (stderr, stdin, isatty, window width).
TerminalIo ProcessTerminalIo();

class TerminalUi : public UserInterface {
 public:
  explicit TerminalUi(TerminalIo io);
  ~TerminalUi() override;

  MessageAnswer ShowMessage(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                            MessageButtons buttons) override;
  std::unique_ptr<ProgressDialog> NewProgressDialog() override;
  WindowHandle MainWindow() override { return nullptr; }
  bool PumpMessages() override;
  void PumpMessagesFor(uint32_t ms) override;
  std::optional<std::u16string> ClipboardText() override;
  bool SetClipboardText(std::u16string_view text) override;

 private:
  friend class TerminalProgressDialog;
  TerminalProgressDialog* active_ = nullptr;
  TerminalIo io_;
  std::optional<std::u16string> clipboard_;
};

// Ctrl-C presses seen since the progress dialog installed its handler (tests).
int PendingInterruptsForTesting();
