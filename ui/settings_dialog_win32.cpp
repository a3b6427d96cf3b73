/*
 * Builds the settings dialog's controls in code when it opens, then posts itself a message so the
 * session check runs once the window is showing. The session check, Sign in and OK read the
 * controls into the shared settings record through ApplyControlsToRecord and save it; Log out does
 * so only after a successful logout. The service calls run synchronously on this thread, and busy_
 * together with the disabled buttons stops a second action from starting meanwhile. ShowSignedIn
 * and ShowSignIn swap between the credential edits and a signed-in line with its Log out link in
 * the same band. Fonts and the logo are freed in OnWindowGone, the icon on WM_DESTROY.
 */
#include "ui/settings_dialog_win32.h"

#include <shellapi.h>

#include <mutex>

#include "common/text.h"
#include "settings/text_util.h"
#include "service/session.h"
#include "ui/language_combo_win32.h"
#include "ui/product_image_win32.h"
#include "ui/progress_dialog_win32.h"
#include "ui/settings_form.h"

namespace {

// Posted from OnInitDialog and handled in DialogProc, so the service call happens after the dialog
// is shown rather than during initialisation.
constexpr UINT kCheckSessionMessage = WM_APP + 1;
constexpr int kLogoSize = 52;
constexpr int kNoId = -1;
constexpr COLORREF kLinkColour = RGB(0x00, 0x66, 0xCC);
// The controls SetBusy disables while a service call runs; the Log out link is included so it
// cannot be clicked mid-call.
constexpr int kButtonIds[] = {kSettingsSignInId, kSettingsLogOutId, IDOK, IDCANCEL};

// char16_t and wchar_t are both 16-bit UTF-16 units on Windows, so the same buffer can be passed
// to the wide API.
const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// A negative height asks GDI for that character height in logical units; the caller owns the
// returned font, and OnWindowGone deletes it.
HFONT MakeFont(int height, int weight, bool underline) {
  return CreateFontW(height, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
}

// Measures with the font the control actually uses and puts the DC's previous object back before
// releasing it; each UTF-16 unit is copied into a wchar_t string for the call.
int TextWidth(HWND control, std::u16string_view text) {
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  const std::wstring wide(text.begin(), text.end());
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

}  // namespace

COpenAISettingsDialog::COpenAISettingsDialog(OpenAISettings& settings) : settings_(settings) {}

COpenAISettingsDialog::~COpenAISettingsDialog() { Destroy(); }

INT_PTR COpenAISettingsDialog::DoModal(HWND parent) { return CDialogWindow::DoModal(kSettingsDialogTemplateId, parent); }

// Fonts must exist before the controls that use them, and the language list must be filled before
// a language can be selected in it. Returning FALSE keeps the focus set here on the e-mail edit
// instead of letting the dialog choose.
BOOL COpenAISettingsDialog::OnInitDialog() {
  SetWindowTextW(Hwnd(), L"Lumora Settings");
  icon_ = SetWindowIconResource(Hwnd(), kProgressIconResourceId);
  SizeAndCenter(Hwnd(), kSettingsDialogWidth, kSettingsDialogHeight, nullptr);
  CreateFonts();
  CreateControls();
  FillLanguages();
  SelectLanguage(settings_.targetLanguage);
  // The check talks to the service: run it once the window is on screen.
  PostMessageW(Hwnd(), kCheckSessionMessage, 0, 0);
  SetFocus(Item(kSettingsEmailId));
  return FALSE;
}

void COpenAISettingsDialog::CreateFonts() {
  headerFont_ = MakeFont(-20, 600, false);
  bodyFont_ = MakeFont(-12, FW_NORMAL, false);
  linkFont_ = MakeFont(-12, FW_NORMAL, true);
  smallFont_ = MakeFont(-11, FW_NORMAL, false);
}

void COpenAISettingsDialog::CreateControls() {
  RECT client{};
  GetClientRect(Hwnd(), &client);
  CreateAccountControls(client.right);
  CreateOptionControls(client.right);
  CreateFooterControls(client.right, client.bottom);
}

void COpenAISettingsDialog::CreateAccountControls(int w) {
  const HWND d = Hwnd();
  const DWORD visible = WS_VISIBLE;
  // The logo control is made only when the bitmap loads; the header text goes in the same place
  // either way.
  logo_ = LoadPngResourceBitmap(ThisModule(), kProductImageResourceId, kLogoSize);
  if (logo_) {
    HWND logo = CreateChildControl(d, L"STATIC", nullptr, visible | SS_BITMAP, {12, 12, 64, 64}, kNoId);
    SendMessageW(logo, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo_));
  }
  CreateChildControl(d, L"STATIC", L"Lumora Translator: one-click translation", visible, {76, 20, w - 12, 60}, kNoId,
                     headerFont_);
  emailLabel_ = CreateChildControl(d, L"STATIC", L"Account/E-Mail", visible, {12, 76, 212, 98}, kNoId, bodyFont_);
  HWND email = CreateChildControl(d, L"EDIT", L"", visible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                                  {12, 96, 302, 120}, kSettingsEmailId, bodyFont_);
  SetWindowText16(email, settings_.accountEmail);
  passwordLabel_ = CreateChildControl(d, L"STATIC", L"Password", visible, {316, 76, 516, 98}, kNoId, bodyFont_);
  HWND password = CreateChildControl(d, L"EDIT", L"", visible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD,
                                     {316, 96, 536, 120}, kSettingsPasswordId, bodyFont_);
  SetWindowText16(password, settings_.accountPassword);
  CreateChildControl(d, L"BUTTON", L"Sign in", visible | WS_TABSTOP | BS_PUSHBUTTON, {550, 96, 626, 120},
                     kSettingsSignInId, bodyFont_);
  // Made without WS_VISIBLE: the signed-in line and its Log out link overlap the credential row
  // and stay hidden until ShowSignedIn swaps them in.
  signedInText_ = CreateChildControl(d, L"STATIC", L"", SS_LEFT, {12, 98, w - 132, 122}, kNoId, bodyFont_);
  // SS_NOTIFY makes this static send STN_CLICKED, which DialogProc treats as the Log out click.
  CreateChildControl(d, L"STATIC", L"Log out", SS_NOTIFY, {w - 84, 98, w - 12, 120}, kSettingsLogOutId, linkFont_);
}

void COpenAISettingsDialog::CreateOptionControls(int w) {
  const HWND d = Hwnd();
  const DWORD visible = WS_VISIBLE;
  CreateChildControl(d, L"STATIC", L"Target Translation Language", visible, {12, 140, 272, 162}, kNoId, bodyFont_);
  CreateChildControl(d, L"COMBOBOX", L"", visible | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, {12, 160, 312, 420},
                     kSettingsLanguageId, bodyFont_);
  CreateChildControl(d, L"STATIC", L"Batch size (lines per request)", visible, {326, 140, 586, 162}, kNoId,
                     bodyFont_);
  HWND batch = CreateChildControl(d, L"EDIT", L"", visible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL,
                                  {326, 160, 466, 184}, kSettingsBatchId, bodyFont_);
  // Shown as a plain decimal so that ParseBatchSizeText reads it back unchanged.
  SetWindowText16(batch, Format16(u"%d", static_cast<int>(settings_.batchSize)));
  CreateChildControl(d, L"STATIC", Wide(kSettingsStatusSignIn), visible, {12, 196, w - 12, 224}, kSettingsStatusId,
                     bodyFont_);
}

void COpenAISettingsDialog::CreateFooterControls(int w, int h) {
  const HWND d = Hwnd();
  const DWORD visible = WS_VISIBLE;
  CreateChildControl(d, L"STATIC", L"LumoraHWP v2.1", visible, {12, h - 60, w - 210, h - 42}, kNoId, smallFont_);
  CreateChildControl(d, L"STATIC", L"www.lumora.ai", visible | SS_NOTIFY, {12, h - 38, 212, h - 20},
                     kSettingsWebLinkId, linkFont_);
  CreateChildControl(d, L"BUTTON", L"OK", visible | WS_TABSTOP | BS_DEFPUSHBUTTON, {w - 186, h - 44, w - 102, h - 18},
                     IDOK, bodyFont_);
  CreateChildControl(d, L"BUTTON", L"Cancel", visible | WS_TABSTOP | BS_PUSHBUTTON, {w - 94, h - 44, w - 10, h - 18},
                     IDCANCEL, bodyFont_);
}

void COpenAISettingsDialog::FillLanguages() { FillLanguageCombo(Item(kSettingsLanguageId)); }

void COpenAISettingsDialog::SelectLanguage(std::u16string_view name) {
  SelectLanguageInCombo(Item(kSettingsLanguageId), name);
}

// ApplySettingsForm may correct what was typed, so the batch edit and the language list are
// rewritten from the record afterwards; a batch text of "abc", for example, is replaced by the
// default size.
void COpenAISettingsDialog::ApplyControlsToRecord() {
  SettingsFormValues form;
  form.email = WindowText16(Item(kSettingsEmailId));
  form.password = WindowText16(Item(kSettingsPasswordId));
  form.language = LanguageComboChoice(Item(kSettingsLanguageId));
  form.batchText = WindowText16(Item(kSettingsBatchId));
  ApplySettingsForm(form, settings_);
  SetWindowText16(Item(kSettingsBatchId), Format16(u"%d", static_cast<int>(settings_.batchSize)));
  SelectLanguage(settings_.targetLanguage);
}

// Besides greying the buttons, busy_ makes each action handler return early, and that also covers
// the posted check message.
void COpenAISettingsDialog::SetBusy(bool busy) {
  busy_ = busy;
  for (int id : kButtonIds) EnableWindow(Item(id), busy ? FALSE : TRUE);
}

// UpdateWindow paints the new text at once, because the service calls that follow block this
// thread and no WM_PAINT would be handled until they return.
void COpenAISettingsDialog::SetStatus(std::u16string_view text) {
  SetWindowText16(Item(kSettingsStatusId), text);
  UpdateWindow(Hwnd());
}

// Saves before checking so the check sees the edited record; a blank e-mail or password (after
// trimming) skips the service and shows the sign-in layout.
void COpenAISettingsDialog::CheckSessionStatus() {
  if (busy_) return;
  ApplyControlsToRecord();
  SaveSettings(settings_);
  if (TrimBlanks(WindowText16(Item(kSettingsEmailId))).empty() ||
      TrimBlanks(WindowText16(Item(kSettingsPasswordId))).empty()) {
    ShowSignIn();
    SetStatus(kSettingsStatusSignIn);
    return;
  }
  SetBusy(true);
  SetStatus(kSettingsStatusChecking);
  const SessionStatus status = CheckSession(settings_);
  const SessionView view = SessionViewAfterCheck(status.state, status.message, signedIn_);
  // A signed-in result shows the signed-in line. An unreachable service while the signed-in layout
  // is on screen leaves that layout and changes only the status. Any other result returns to the
  // sign-in layout.
  if (view.signedIn && status.state == 0)
    ShowSignedIn(status.email);
  else if (!view.signedIn)
    ShowSignIn();
  SetStatus(view.status);
  SetBusy(false);
}

// The record is saved before logging in, so changed credentials, and the token clearing that
// ApplySettingsForm applies to them, are stored even when the login fails.
void COpenAISettingsDialog::SignIn() {
  if (busy_) return;
  SetBusy(true);
  SetStatus(kSettingsStatusSigningIn);
  ApplyControlsToRecord();
  SaveSettings(settings_);
  std::u16string error;
  bool ok = false;
  {
    // The device id and the login run under SessionMutex, so they do not interleave with other
    // code holding the same lock.
    std::lock_guard<std::mutex> lock(SessionMutex());
    EnsureDeviceId(settings_);
    ok = LoginWithPassword(settings_, error);
  }
  if (ok) {
    ShowSignedIn(settings_.accountEmail);
    SetStatus(kSettingsStatusSignedIn);
  } else {
    ShowSignIn();
    SetStatus(error);
  }
  SetBusy(false);
}

// Only a successful logout clears the password and saves. The service's message is shown whichever
// way it went, and a failure keeps the current layout.
void COpenAISettingsDialog::LogOut() {
  if (busy_) return;
  SetBusy(true);
  SetStatus(kSettingsStatusLoggingOut);
  std::u16string message;
  if (LogoutDevice(settings_, message)) {
    SetWindowTextW(Item(kSettingsPasswordId), L"");
    ApplyControlsToRecord();
    SaveSettings(settings_);
    ShowSignIn();
  }
  SetStatus(message);
  SetBusy(false);
}

// OK stores the form; Cancel stores nothing more, though Sign in and Log out have already saved
// their changes.
void COpenAISettingsDialog::OnOk() {
  if (busy_) return;
  ApplyControlsToRecord();
  SaveSettings(settings_);
  EndModal(IDOK);
}

// An empty e-mail from the check falls back to the stored account e-mail. The Log out link is
// moved to just past the measured text, through LogoutLinkLeft, before it is shown.
void COpenAISettingsDialog::ShowSignedIn(std::u16string_view email) {
  signedIn_ = true;
  const std::u16string shown = email.empty() ? settings_.accountEmail : std::u16string(email);
  const std::u16string text = Format16(kSignedInFormat, shown.c_str());
  SetWindowText16(signedInText_, text);
  RECT client{};
  GetClientRect(Hwnd(), &client);
  const int left = LogoutLinkLeft(TextWidth(signedInText_, text), client.right);
  MoveChild(Item(kSettingsLogOutId), {left, 98, left + kLogoutLinkWidth, 120});
  for (HWND hidden : {emailLabel_, passwordLabel_, Item(kSettingsEmailId), Item(kSettingsPasswordId),
                      Item(kSettingsSignInId)})
    ShowWindow(hidden, SW_HIDE);
  ShowWindow(signedInText_, SW_SHOW);
  ShowWindow(Item(kSettingsLogOutId), SW_SHOW);
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

void COpenAISettingsDialog::ShowSignIn() {
  signedIn_ = false;
  for (HWND shown : {emailLabel_, passwordLabel_, Item(kSettingsEmailId), Item(kSettingsPasswordId),
                     Item(kSettingsSignInId)})
    ShowWindow(shown, SW_SHOW);
  ShowWindow(signedInText_, SW_HIDE);
  ShowWindow(Item(kSettingsLogOutId), SW_HIDE);
  InvalidateRect(Hwnd(), nullptr, TRUE);
}

// Colours only the two notifying statics as links, drawn transparently over the dialog background;
// every other static gets nullptr.
HBRUSH COpenAISettingsDialog::OnCtlColorStatic(HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  if (id != kSettingsWebLinkId && id != kSettingsLogOutId) return nullptr;
  SetTextColor(dc, kLinkColour);
  SetBkMode(dc, TRANSPARENT);
  return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

// Commands are matched by control id, and the notification code in the high word decides whether a
// link or a button acted.
bool COpenAISettingsDialog::DialogProc(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case kCheckSessionMessage:
      CheckSessionStatus();
      return true;
    case WM_COMMAND:
      // The link statics also report being enabled and disabled: only clicks act.
      switch (LOWORD(wParam)) {
        case kSettingsWebLinkId:
          if (HIWORD(wParam) == STN_CLICKED)
            ShellExecuteW(Hwnd(), L"open", kProductWebSite, nullptr, nullptr, SW_SHOWNORMAL);
          return true;
        case kSettingsSignInId:
          if (HIWORD(wParam) == BN_CLICKED) SignIn();
          return true;
        case kSettingsLogOutId:
          if (HIWORD(wParam) == STN_CLICKED) LogOut();
          return true;
        // OK and Cancel both refuse while busy; OnOk checks busy_ itself.
        case IDOK: OnOk(); return true;
        case IDCANCEL:
          if (!busy_) EndModal(IDCANCEL);
          return true;
      }
      return false;
    case WM_DESTROY:
      // The icon is destroyed with the window here, while the fonts and the logo wait for
      // OnWindowGone.
      if (icon_) DestroyIcon(icon_);
      icon_ = nullptr;
      return false;
  }
  return false;
}

// Frees the GDI objects the controls used and clears every handle, so nothing is left pointing at
// destroyed windows or freed fonts.
void COpenAISettingsDialog::OnWindowGone() {
  if (logo_) DeleteObject(logo_);
  for (HFONT font : {headerFont_, bodyFont_, linkFont_, smallFont_})
    if (font) DeleteObject(font);
  logo_ = nullptr;
  headerFont_ = bodyFont_ = linkFont_ = smallFont_ = nullptr;
  emailLabel_ = passwordLabel_ = signedInText_ = nullptr;
}
