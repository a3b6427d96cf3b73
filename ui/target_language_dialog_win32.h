// The small dialog that asks a Vela Translate run for its target language.
#pragma once

#include <string>

#include "ui/window_win32.h"

inline constexpr int kTargetLanguageTemplateId = 32764;
inline constexpr int kTargetLanguageWidth = 430;
inline constexpr int kTargetLanguageHeight = 170;
inline constexpr int kTargetLanguageComboId = 6101;

class CVelaTranslateTargetLanguageDialog : public CDialogWindow {
 public:
  // `language` is the current choice; after OK it holds the normalised new one.
  explicit CVelaTranslateTargetLanguageDialog(std::u16string& language);
  ~CVelaTranslateTargetLanguageDialog() override;
  // IDOK or IDCANCEL (-1 when the window could not be made).
  INT_PTR DoModal(HWND parent);

 protected:
  BOOL OnInitDialog() override;
  bool DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnWindowGone() override;

 private:
  void OnOk();

  std::u16string& language_;
  HWND label_ = nullptr;
  HWND combo_ = nullptr;
  HWND okButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  HICON icon_ = nullptr;
};
