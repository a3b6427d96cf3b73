// The tool's front end: the terminal front end, watched so that the command can
// tell afterwards whether the run ended with an error message or was stopped.
#pragma once

#include <memory>

#include "ui/ui.h"

class WatchedUi : public UserInterface {
 public:
  explicit WatchedUi(std::unique_ptr<UserInterface> inner);

  // True once a message with the error or warning icon was shown, or a question declined.
  bool ErrorShown() const { return errorShown_; }
  // True once any message was shown, or a question declined.
  bool MessageShown() const { return messageShown_; }
  // True once any progress dialog of this front end reported Stop.
  bool StopRequested() const { return stopRequested_; }

  MessageAnswer ShowMessage(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                            MessageButtons buttons) override;
  std::unique_ptr<ProgressDialog> NewProgressDialog() override;
  WindowHandle MainWindow() override { return inner_->MainWindow(); }
  bool PumpMessages() override { return inner_->PumpMessages(); }
  void PumpMessagesFor(uint32_t ms) override { inner_->PumpMessagesFor(ms); }
  std::optional<std::u16string> ClipboardText() override { return inner_->ClipboardText(); }
  bool SetClipboardText(std::u16string_view text) override { return inner_->SetClipboardText(text); }
  bool RunSettingsDialog(OpenAISettings& settings) override { return inner_->RunSettingsDialog(settings); }
  bool RunTargetLanguageDialog(std::u16string& language) override { return inner_->RunTargetLanguageDialog(language); }
  bool RunPromptDialog(std::u16string& promptSuffix) override { return inner_->RunPromptDialog(promptSuffix); }

 private:
  friend class WatchedProgressDialog;
  std::unique_ptr<UserInterface> inner_;
  bool errorShown_ = false;
  bool messageShown_ = false;
  bool stopRequested_ = false;
};

// Installs a WatchedUi over the platform front end for the life of the object.
class ScopedWatchedUi {
 public:
  ScopedWatchedUi() : ui_(MakePlatformUi()), previous_(SetUiOverride(&ui_)) {}
  ~ScopedWatchedUi() { SetUiOverride(previous_); }
  ScopedWatchedUi(const ScopedWatchedUi&) = delete;
  ScopedWatchedUi& operator=(const ScopedWatchedUi&) = delete;
  WatchedUi& ui() { return ui_; }

 private:
  WatchedUi ui_;
  UserInterface* previous_;
};
