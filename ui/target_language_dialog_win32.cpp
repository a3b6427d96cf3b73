#include "ui/target_language_dialog_win32.h"

#include "ui/language_combo_win32.h"
#include "ui/language_list.h"
#include "ui/progress_dialog_win32.h"

CVelaTranslateTargetLanguageDialog::CVelaTranslateTargetLanguageDialog(std::u16string& language)
    : language_(language) {}

CVelaTranslateTargetLanguageDialog::~CVelaTranslateTargetLanguageDialog() { Destroy(); }

INT_PTR CVelaTranslateTargetLanguageDialog::DoModal(HWND parent) {
  return CDialogWindow::DoModal(kTargetLanguageTemplateId, parent);
}

BOOL CVelaTranslateTargetLanguageDialog::OnInitDialog() {
  SetWindowTextW(Hwnd(), L"Lumora");
  icon_ = SetWindowIconResource(Hwnd(), kProgressIconResourceId);
  SizeAndCenter(Hwnd(), kTargetLanguageWidth, kTargetLanguageHeight, GetWindow(Hwnd(), GW_OWNER));
  RECT client{};
  GetClientRect(Hwnd(), &client);
  const int r = client.right, b = client.bottom;
  const HWND d = Hwnd();
  label_ = CreateChildControl(d, L"STATIC", L"Target Translation Language", WS_VISIBLE, {12, 12, r - 12, 32}, -1);
  combo_ = CreateChildControl(d, L"COMBOBOX", L"", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                              {12, 34, r - 12, 314}, kTargetLanguageComboId);
  FillLanguageCombo(combo_);
  SelectLanguageInCombo(combo_, language_);
  okButton_ = CreateChildControl(d, L"BUTTON", L"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                                 {r - 190, b - 42, r - 104, b - 18}, IDOK);
  cancelButton_ = CreateChildControl(d, L"BUTTON", L"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                     {r - 96, b - 42, r - 10, b - 18}, IDCANCEL);
  return TRUE;
}

void CVelaTranslateTargetLanguageDialog::OnOk() {
  language_ = NormalizeLanguageName(LanguageComboChoice(combo_));
  EndModal(IDOK);
}

bool CVelaTranslateTargetLanguageDialog::DialogProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        OnOk();
        return true;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndModal(IDCANCEL);
        return true;
      }
      return false;
    case WM_DESTROY:
      if (icon_) DestroyIcon(icon_);
      icon_ = nullptr;
      return false;
  }
  return false;
}

void CVelaTranslateTargetLanguageDialog::OnWindowGone() { label_ = combo_ = okButton_ = cancelButton_ = nullptr; }
