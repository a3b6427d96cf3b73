// The Translation Prompt dialog: edits the prompt suffix the translate actions
// append after their direction header, and opens the redaction rules.
#pragma once

#include <string>

#include "ui/window_win32.h"

inline constexpr int kPromptDialogTemplateId = 32766;
inline constexpr int kPromptDialogWidth = 760;
inline constexpr int kPromptDialogHeight = 520;
inline constexpr int kPromptEditId = 1001;
inline constexpr int kPromptRedactId = 5010;
inline constexpr int kPromptImageSize = 48;

class COpenAIPromptDialog : public CDialogWindow {
 public:
  // Nothing is copied into `promptSuffix` until OK.
  explicit COpenAIPromptDialog(std::u16string& promptSuffix);
  ~COpenAIPromptDialog() override;
  // IDOK or IDCANCEL (-1 when the window could not be made).
  INT_PTR DoModal(HWND parent);

 protected:
  BOOL OnInitDialog() override;
  bool DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnWindowGone() override;

 private:
  void CreateControls();
  void Layout();

  std::u16string& promptSuffix_;
  HWND imageStatic_ = nullptr;
  HWND labelStatic_ = nullptr;
  HWND edit_ = nullptr;
  HWND redactButton_ = nullptr;
  HWND okButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  HICON icon_ = nullptr;
  HBITMAP image_ = nullptr;
};
