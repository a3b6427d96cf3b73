// A scripted user interface for tests: records every message box and answers as
// told, records what the progress dialog was asked to show, and can press Stop
// after a given number of message pumps.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace lumora_test {

class ScriptedProgressDialog;

struct RecordedMessage {
  std::u16string title;
  std::u16string text;
  MessageIcon icon = MessageIcon::None;
  MessageButtons buttons = MessageButtons::Ok;
  MessageAnswer answer = MessageAnswer::Ok;
  bool progressOpen = false;  // a progress dialog was open when it was shown
};

enum class ProgressEventKind { Create, Progress, Stop, Close };

struct ProgressEvent {
  ProgressEventKind kind = ProgressEventKind::Create;
  int position = 0;       // after clamping (Progress)
  int total = 0;          // after clamping (Progress)
  std::u16string status;  // the status line after the event
};

class ScriptedUi : public UserInterface {
 public:
  // Answers given in order; when none is left: Ok, No or Cancel by the buttons shown.
  std::deque<MessageAnswer> answers;
  // Progress dialogs fail to create when set.
  bool failProgressCreate = false;
  // Stop is requested on the open dialog when the pump count reaches this (0: never).
  int stopAtPump = 0;
  // A quit request is reported by every pump when set.
  bool quitRequested = false;

  std::vector<RecordedMessage> messages;
  std::vector<ProgressEvent> progress;
  std::vector<uint32_t> pumpWaits;  // every PumpMessagesFor duration
  int pumpCount = 0;
  std::optional<std::u16string> clipboard;

  // The modal dialogs, answered by these when set (Cancel otherwise); each call is counted.
  std::function<bool(OpenAISettings&)> settingsDialog;
  std::function<bool(std::u16string&)> targetLanguageDialog;
  std::function<bool(std::u16string&)> promptDialog;
  int settingsDialogRuns = 0;
  int targetLanguageDialogRuns = 0;
  int promptDialogRuns = 0;

  MessageAnswer ShowMessage(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                            MessageButtons buttons) override;
  std::unique_ptr<ProgressDialog> NewProgressDialog() override;
  WindowHandle MainWindow() override { return nullptr; }
  bool PumpMessages() override;
  void PumpMessagesFor(uint32_t ms) override;
  std::optional<std::u16string> ClipboardText() override { return clipboard; }
  bool SetClipboardText(std::u16string_view text) override;
  bool RunSettingsDialog(OpenAISettings& settings) override {
    ++settingsDialogRuns;
    return settingsDialog && settingsDialog(settings);
  }
  bool RunTargetLanguageDialog(std::u16string& language) override {
    ++targetLanguageDialogRuns;
    return targetLanguageDialog && targetLanguageDialog(language);
  }
  bool RunPromptDialog(std::u16string& promptSuffix) override {
    ++promptDialogRuns;
    return promptDialog && promptDialog(promptSuffix);
  }

 private:
  friend class ScriptedProgressDialog;
  ScriptedProgressDialog* open_ = nullptr;
};

// Installs a ScriptedUi as the process-wide front end for a scope.
class ScopedUi {
 public:
  ScopedUi() : previous_(SetUiOverride(&ui_)) {}
  ~ScopedUi() { SetUiOverride(previous_); }
  ScriptedUi& ui() { return ui_; }

 private:
  ScriptedUi ui_;
  UserInterface* previous_;
};

}  // namespace lumora_test
