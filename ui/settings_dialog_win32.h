// The Settings dialog: sign in and out of the translation service, choose the
// target language and the lines per request. Sign in and Log out act (and save)
// at once, so their effect stays even when the dialog is cancelled.
#pragma once

#include <string>

#include "settings/settings.h"
#include "ui/window_win32.h"

inline constexpr int kSettingsDialogTemplateId = 32763;
inline constexpr int kSettingsDialogWidth = 680;
inline constexpr int kSettingsDialogHeight = 330;
inline constexpr int kSettingsEmailId = 1001;
inline constexpr int kSettingsPasswordId = 1002;
inline constexpr int kSettingsLanguageId = 1003;
inline constexpr int kSettingsBatchId = 1004;
inline constexpr int kSettingsWebLinkId = 5001;
inline constexpr int kSettingsSignInId = 5002;
inline constexpr int kSettingsLogOutId = 5003;
inline constexpr int kSettingsStatusId = 5004;
inline constexpr wchar_t kProductWebSite[] = L"https://www.lumora.ai";

class COpenAISettingsDialog : public CDialogWindow {
 public:
  explicit COpenAISettingsDialog(OpenAISettings& settings);
  ~COpenAISettingsDialog() override;
  // IDOK or IDCANCEL (-1 when the window could not be made).
  INT_PTR DoModal(HWND parent);

 protected:
  BOOL OnInitDialog() override;
  bool DialogProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnWindowGone() override;
  HBRUSH OnCtlColorStatic(HDC dc, HWND control) override;

 private:
  void CreateFonts();
  void CreateControls();
  void CreateAccountControls(int clientWidth);
  void CreateOptionControls(int clientWidth);
  void CreateFooterControls(int clientWidth, int clientHeight);
  void FillLanguages();
  void SelectLanguage(std::u16string_view name);
  void ApplyControlsToRecord();
  void CheckSessionStatus();
  void SignIn();
  void LogOut();
  void OnOk();
  void SetBusy(bool busy);
  void SetStatus(std::u16string_view text);
  void ShowSignedIn(std::u16string_view email);
  void ShowSignIn();
  HWND Item(int id) const { return GetDlgItem(Hwnd(), id); }

  OpenAISettings& settings_;
  bool busy_ = false;
  bool signedIn_ = false;
  HBITMAP logo_ = nullptr;
  HFONT headerFont_ = nullptr;
  HFONT bodyFont_ = nullptr;
  HFONT linkFont_ = nullptr;
  HFONT smallFont_ = nullptr;
  HICON icon_ = nullptr;
  HWND emailLabel_ = nullptr;
  HWND passwordLabel_ = nullptr;
  HWND signedInText_ = nullptr;
};
