#include <windows.h>

#include <cstring>

#include "settings/settings.h"
#include "ui/progress_dialog_win32.h"
#include "ui/prompt_dialog_win32.h"
#include "ui/settings_dialog_win32.h"
#include "ui/target_language_dialog_win32.h"
#include "ui/ui.h"

namespace {

constexpr DWORD kPumpSleepMs = 10;

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

UINT IconFlags(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return MB_ICONERROR;
    case MessageIcon::Warning: return MB_ICONWARNING;
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::Question: return MB_ICONQUESTION;
    case MessageIcon::None: break;
  }
  return 0;
}

UINT ButtonFlags(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::OkCancel: return MB_OKCANCEL;
    case MessageButtons::YesNo: return MB_YESNO;
    case MessageButtons::YesNoCancel: return MB_YESNOCANCEL;
    case MessageButtons::Ok: break;
  }
  return MB_OK;
}

MessageAnswer AnswerOf(int result) {
  switch (result) {
    case IDYES: return MessageAnswer::Yes;
    case IDNO: return MessageAnswer::No;
    case IDCANCEL: return MessageAnswer::Cancel;
  }
  return MessageAnswer::Ok;
}

// The clipboard, opened for the lifetime of the object.
class ClipboardLock {
 public:
  ClipboardLock() : open_(OpenClipboard(nullptr) != FALSE) {}
  ~ClipboardLock() {
    if (open_) CloseClipboard();
  }
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

class Win32Ui : public UserInterface {
 public:
  MessageAnswer ShowMessage(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                            MessageButtons buttons) override {
    const std::u16string t(title), m(text);
    return AnswerOf(MessageBoxW(nullptr, Wide(m), Wide(t), IconFlags(icon) | ButtonFlags(buttons)));
  }

  std::unique_ptr<ProgressDialog> NewProgressDialog() override {
    return std::make_unique<COpenAIProgressDialog>();
  }

  WindowHandle MainWindow() override {
    HWND active = GetActiveWindow();
    return active ? GetAncestor(active, GA_ROOTOWNER) : nullptr;
  }

  bool RunSettingsDialog(OpenAISettings& settings) override {
    COpenAISettingsDialog dialog(settings);
    return dialog.DoModal(static_cast<HWND>(MainWindow())) == IDOK;
  }

  bool RunTargetLanguageDialog(std::u16string& language) override {
    CVelaTranslateTargetLanguageDialog dialog(language);
    return dialog.DoModal(static_cast<HWND>(MainWindow())) == IDOK;
  }

  bool RunPromptDialog(std::u16string& promptSuffix) override {
    COpenAIPromptDialog dialog(promptSuffix);
    return dialog.DoModal(static_cast<HWND>(MainWindow())) == IDOK;
  }

  bool PumpMessages() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The host's own loop must still see the quit request.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return true;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return false;
  }

  void PumpMessagesFor(uint32_t ms) override {
    const DWORD start = GetTickCount();
    PumpMessages();
    while (GetTickCount() - start < ms) {
      Sleep(kPumpSleepMs);
      PumpMessages();
    }
  }

  std::optional<std::u16string> ClipboardText() override {
    ClipboardLock clipboard;
    if (!clipboard.IsOpen()) return std::nullopt;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) return std::nullopt;
    const auto* text = static_cast<const char16_t*>(GlobalLock(data));
    if (!text) return std::nullopt;
    // Bounded by the block's size in case the text lacks its terminator.
    const size_t units = GlobalSize(data) / sizeof(char16_t);
    std::u16string result(text, units);
    GlobalUnlock(data);
    result.resize(result.find(u'\0') == std::u16string::npos ? result.size() : result.find(u'\0'));
    return result;
  }

  bool SetClipboardText(std::u16string_view text) override {
    ClipboardLock clipboard;
    if (!clipboard.IsOpen() || !EmptyClipboard()) return false;
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!block) return false;
    auto* target = static_cast<char16_t*>(GlobalLock(block));
    if (!target) {
      GlobalFree(block);
      return false;
    }
    std::memcpy(target, text.data(), text.size() * sizeof(char16_t));
    target[text.size()] = u'\0';
    GlobalUnlock(block);
    if (!SetClipboardData(CF_UNICODETEXT, block)) {
      GlobalFree(block);
      return false;
    }
    return true;
  }
};

}  // namespace

std::unique_ptr<UserInterface> MakePlatformUi() { return std::make_unique<Win32Ui>(); }
