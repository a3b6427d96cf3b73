// The terminal front end of the Linux tool: progress on stderr (a redrawn bar on a
// terminal, plain lines otherwise), Ctrl-C as the Stop button (a second Ctrl-C
// aborts), message boxes as "Title: text" lines, Yes/No asked when interactive,
// and the sign-in and target language questions of the rich pipeline's pre-step.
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
  // A secret asked on the terminal without echo, nullopt when there is none.
  std::function<std::optional<std::string>(const std::string& prompt)> readSecret;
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
  // Sign-in: asks the e-mail (the stored one by default) and the password without
  // echo, then signs in; true once signed in. Not interactive: false at once.
  bool RunSettingsDialog(OpenAISettings& settings) override;
  // The numbered list of the 28 languages; a number, a name or an alias chooses,
  // an empty answer keeps the current choice. Not interactive: false at once.
  bool RunTargetLanguageDialog(std::u16string& language) override;

 private:
  friend class TerminalProgressDialog;
  TerminalProgressDialog* active_ = nullptr;
  TerminalIo io_;
  std::optional<std::u16string> clipboard_;
};

// Ctrl-C presses seen since the progress dialog installed its handler (tests).
int PendingInterruptsForTesting();
