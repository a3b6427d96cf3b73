// The user-interface seam: owner-less message boxes, the modeless progress dialog,
// the UI thread's message pump and the clipboard. Win32 windows on Windows, a
// terminal front end on Linux; tests install a scripted double with SetUiOverride.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using WindowHandle = void*;
struct OpenAISettings;

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// The progress window of one translation run. UI thread only.
class ProgressDialog {
 public:
  virtual ~ProgressDialog() = default;
  // Creates the window under `parent` and shows it; false when it could not be made.
  virtual bool CreateAndShow(WindowHandle parent) = 0;
  // Clamps total to >= 1 and position to 0..total, then shows "stage  (position/total)".
  // Does nothing without a window.
  virtual void SetProgress(int position, int total, std::u16string_view stageText) = 0;
  // Marks Stop as requested and shows "Stopping after current step...". No window: nothing.
  virtual void RequestStop() = 0;
  // True when the window exists and Stop was requested.
  virtual bool IsStopRequested() = 0;
  // Destroys the window, then pumps messages once; harmless without a window.
  virtual void Close() = 0;
  // The native window, or null while there is none.
  virtual WindowHandle Handle() const = 0;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // A message box without owner window; returns the button chosen.
  virtual MessageAnswer ShowMessage(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                                    MessageButtons buttons) = 0;
  // A new progress dialog, not yet created.
  virtual std::unique_ptr<ProgressDialog> NewProgressDialog() = 0;
  // The application's main window, the parent of the progress dialog (may be null).
  virtual WindowHandle MainWindow() = 0;
  // Dispatches every queued message of the calling thread. A quit request is left
  // queued for the host and ends the pump; returns true when one was seen.
  virtual bool PumpMessages() = 0;
  // Pumps, then keeps pumping with 10 ms sleeps until `ms` milliseconds have passed.
  virtual void PumpMessagesFor(uint32_t ms) = 0;
  // The clipboard's text, nullopt when it holds none.
  virtual std::optional<std::u16string> ClipboardText() = 0;
  virtual bool SetClipboardText(std::u16string_view text) = 0;

  // The modal dialogs of the Settings and Translation Prompt actions and of the rich pipeline's pre-step, over the caller's copy;
  // true when the user chose OK (the copy then holds the answer). A front end
  // without such a dialog answers Cancel.
  // Settings and sign-in: the copy holds the edited record and any new tokens.
  virtual bool RunSettingsDialog(OpenAISettings& /*settings*/) { return false; }
  // The target language: `language` holds the current choice on entry and the
  // normalised choice after OK.
  virtual bool RunTargetLanguageDialog(std::u16string& /*language*/) { return false; }
  // The translation prompt (with its redaction rules button): `promptSuffix` holds
  // the text as typed after OK and is untouched otherwise.
  virtual bool RunPromptDialog(std::u16string& /*promptSuffix*/) { return false; }
};

// The process-wide front end: the platform's, unless a test installed another.
UserInterface& Ui();
// Replaces the process-wide front end (tests); returns the previous override or null.
UserInterface* SetUiOverride(UserInterface* ui);
// The platform's front end (defined by ui_win32.cpp / ui_terminal.cpp).
std::unique_ptr<UserInterface> MakePlatformUi();

// Shorthands for the process-wide front end.
MessageAnswer ShowMessageBox(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::Ok);
bool PumpMessages();
void PumpMessagesFor(uint32_t ms);
