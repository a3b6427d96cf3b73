// The tool's front end: the terminal front end, watched so that the command can
// tell afterwards whether the run ended with an error message or was stopped.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/ui.h"

// How the tool answers the target language question of "Vela Translate".
struct TargetLanguageAnswer {
  std::optional<std::u16string> given;  // --target-language, already normalised
  bool canAsk = false;                  // a terminal to ask on
  // Told when neither applies and the stored language is kept (stderr by default).
  std::function<void(const std::u16string& storedLanguage)> onKeptStored;
};

class WatchedUi : public UserInterface {
 public:
  explicit WatchedUi(std::unique_ptr<UserInterface> inner);

  // True once a message with the error or warning icon was shown, or a question declined.
  bool ErrorShown() const { return errorShown_; }
  // True once any message was shown, or a question declined.
  bool MessageShown() const { return messageShown_; }
  // True once any progress dialog of this front end reported Stop.
  bool StopRequested() const { return stopRequested_; }
  // True once a run ended with the notice of lines left untranslated (not a failure).
  bool UntranslatedNoticeShown() const { return noticeShown_; }
  // True once the action asked for sign-in instead of running; SignedIn() when
  // the user then signed in (the action still did not run).
  bool SignInRequested() const { return signInRequested_; }
  bool SignedIn() const { return signedIn_; }
  // True once the target language question was declined.
  bool TargetLanguageDeclined() const { return languageDeclined_; }

  void SetTargetLanguageAnswer(TargetLanguageAnswer answer) { languageAnswer_ = std::move(answer); }

  MessageAnswer ShowMessage(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                            MessageButtons buttons) override;
  std::unique_ptr<ProgressDialog> NewProgressDialog() override;
  WindowHandle MainWindow() override { return inner_->MainWindow(); }
  bool PumpMessages() override { return inner_->PumpMessages(); }
  void PumpMessagesFor(uint32_t ms) override { inner_->PumpMessagesFor(ms); }
  std::optional<std::u16string> ClipboardText() override { return inner_->ClipboardText(); }
  bool SetClipboardText(std::u16string_view text) override { return inner_->SetClipboardText(text); }
  bool RunSettingsDialog(OpenAISettings& settings) override;
  bool RunTargetLanguageDialog(std::u16string& language) override;
  bool RunPromptDialog(std::u16string& promptSuffix) override { return inner_->RunPromptDialog(promptSuffix); }

 private:
  friend class WatchedProgressDialog;
  std::unique_ptr<UserInterface> inner_;
  bool errorShown_ = false;
  bool messageShown_ = false;
  bool stopRequested_ = false;
  bool noticeShown_ = false;
  bool signInRequested_ = false;
  bool signedIn_ = false;
  bool languageDeclined_ = false;
  TargetLanguageAnswer languageAnswer_;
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
