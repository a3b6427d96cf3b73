// The dialogs as a user meets them: LumoraHWP.dll loaded as the host loads it, the
// Settings and Translation Prompt actions run through PerformAction, the rules
// dialogs reached through the prompt dialog's "Redact..." button, all driven from
// a second thread through window messages, against the reference service and the
// real registry (rules blob opened with DPAPI and its entropy).
#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "addin/module_win32.h"
#include "common/text.h"
#include "dochost/com_server_win32.h"
#include "dochost/document_host.h"
#include "service/reference_service.h"
#include "service/session.h"
#include "settings/redaction_rules.h"
#include "settings/settings.h"
#include "support/addin_dll_win32.h"
#include "support/demo_document.h"
#include "support/dialog_driver_win32.h"
#include "ui/ui.h"

namespace {

using namespace lumora_test;

constexpr char kSettingsAction[] = "{A8B33B7A-DC14-4A5F-9972-17C55EE6410A}";
constexpr char kPromptAction[] = "{FE9D41D8-5A45-49C0-8B95-0CA4D1B4532E}";
constexpr wchar_t kSettingsCaption[] = L"Lumora Settings";
constexpr wchar_t kPromptCaption[] = L"Translation Prompt";
constexpr wchar_t kRulesCaption[] = L"Redaction Rules";
constexpr wchar_t kEnvCaption[] = L"Redaction Rules (.env)";
constexpr char kRulesEntropy[] = "Tessaract.RuleStore.ExtraMixingSalt.Rev.Q7";

std::string N(const std::wstring& text) { return Utf16ToUtf8(std::u16string(text.begin(), text.end())); }
std::wstring W(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

RECT Client(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

void ExpectAt(HWND parent, HWND child, const RECT& expected, const char* what) {
  ASSERT_NE(child, nullptr) << what;
  const RECT actual = ChildRectIn(parent, child);
  EXPECT_TRUE(SameRect(actual, expected)) << what << " at " << Describe(actual) << ", expected " << Describe(expected);
}

HWND StaticWithText(HWND parent, const wchar_t* text) { return FindWindowExW(parent, nullptr, L"Static", text); }

// The stored rules payload, opened as the add-in protects it.
std::string StoredRulesPayload() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Lumora\\Redact", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "(no key)";
  DWORD type = 0, size = 0;
  std::vector<BYTE> bytes;
  if (RegQueryValueExW(key, L"RulesEncV1", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
    bytes.resize(size);
    RegQueryValueExW(key, L"RulesEncV1", nullptr, &type, bytes.data(), &size);
  }
  RegCloseKey(key);
  if (bytes.empty()) return "(no value)";
  DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.data()};
  DATA_BLOB entropy{static_cast<DWORD>(sizeof(kRulesEntropy) - 1),
                    reinterpret_cast<BYTE*>(const_cast<char*>(kRulesEntropy))};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
    return "(not decrypted)";
  std::string payload(reinterpret_cast<char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return payload;
}

RedactionRules Rules(bool email, std::vector<RedactionRule> rules) {
  RedactionRules r;
  r.autoRedactEmail = email;
  r.rules = std::move(rules);
  return r;
}

void StoreRules(const RedactionRules& rules) {
  std::u16string error;
  ASSERT_TRUE(SaveRedactionRules(rules, error)) << Utf16ToUtf8(error);
}

// The panel's delete buttons (only those in view when `visibleOnly`), the lowest last.
std::vector<HWND> DeleteButtons(HWND panel, bool visibleOnly = false) {
  std::vector<std::pair<int, HWND>> found;
  for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    wchar_t cls[32] = {};
    GetClassNameW(c, cls, 32);
    if (lstrcmpiW(cls, L"Button") != 0 || TextOf(c) != L"X") continue;
    if (!visibleOnly || IsWindowVisible(c)) found.push_back({ChildRectIn(panel, c).top, c});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<HWND> buttons;
  for (const auto& f : found) buttons.push_back(f.second);
  return buttons;
}

int ScrollPosition(HWND panel) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  GetScrollInfo(panel, SB_VERT, &info);
  return info.nPos;
}

class DialogsThroughTheDll : public ReferenceServiceTest {
 protected:
  static void SetUpTestSuite() { dll_ = LoadAddinDllBesideTestProgram(); }
  static void TearDownTestSuite() {
    if (dll_) FreeLibrary(dll_);
    dll_ = nullptr;
  }

  void SetUp() override {
    ReferenceServiceTest::SetUp();
    ASSERT_NE(dll_, nullptr) << "LumoraHWP.dll did not load";
    auto query = reinterpret_cast<QueryUserActionInterfaceFn>(
        reinterpret_cast<void*>(GetProcAddress(dll_, "QueryUserActionInterface")));
    ASSERT_NE(query, nullptr);
    module_ = query();
    ASSERT_NE(module_, nullptr);
    std::string error;
    ASSERT_TRUE(host_.LoadFile(DemoDocumentPath(), &error)) << error;
    hwp_ = dochost::ExportAsComDispatch(host_.HwpObject().get());
    ASSERT_NE(hwp_, nullptr);
    savedSettings_ = LoadSettings();
    std::u16string ignored;
    ResetRedactionRules(ignored);
    settings_ = OpenAISettings{};
    settings_.apiBaseUrl = ServiceBaseUrl(Scheme::Http);
    settings_.accountEmail = Utf8ToUtf16(kDemoAccountEmail);
  }
  void TearDown() override {
    if (hwp_) hwp_->Release();
    SaveSettings(savedSettings_);
    std::u16string ignored;
    ResetRedactionRules(ignored);
    ReferenceServiceTest::TearDown();
  }

  void Store() { SaveSettings(settings_); }
  void StoreSignedIn() {
    settings_.accountPassword = Utf8ToUtf16(kDemoAccountPassword);
    std::u16string error;
    ASSERT_TRUE(LoginWithPassword(settings_, error)) << Utf16ToUtf8(error);
    Store();
  }
  void Perform(const char* action, const std::function<void()>& driver) {
    DriveWhile([&] { EXPECT_EQ(module_->PerformAction(action, hwp_), 1); }, driver);
  }
  // Opens the rules dialog from the prompt dialog, runs `driver` on it, then
  // cancels the prompt dialog (the rules are stored by the rules dialog alone).
  void InRulesDialog(const std::function<void(HWND)>& driver, const std::function<void()>& beforeDialog = {}) {
    Perform(kPromptAction, [&] {
      HWND prompt = WaitForWindow(kPromptCaption);
      ASSERT_NE(prompt, nullptr);
      Click(GetDlgItem(prompt, 5010));
      if (beforeDialog) beforeDialog();
      HWND rules = WaitForWindow(kRulesCaption, L"#32770");
      ASSERT_NE(rules, nullptr);
      ASSERT_TRUE(WaitUntil([&] { return GetDlgItem(rules, 3002) != nullptr && IsWindowVisible(rules); }));
      driver(rules);
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(rules); })) << "the rules dialog stayed open";
      EXPECT_TRUE(IsWindow(prompt)) << "the prompt dialog stays open";
      Click(GetDlgItem(prompt, IDCANCEL));
    });
  }

  static HMODULE dll_;
  ILumoraHWPModule* module_ = nullptr;
  dochost::DocumentHost host_;
  IDispatch* hwp_ = nullptr;
  OpenAISettings savedSettings_;
  OpenAISettings settings_;
};

HMODULE DialogsThroughTheDll::dll_ = nullptr;

// ---- settings ----

void ExpectSettingsLayout(HWND d) {
  RECT window{};
  GetWindowRect(d, &window);
  EXPECT_EQ(window.right - window.left, 680);
  EXPECT_EQ(window.bottom - window.top, 330);
  const RECT c = Client(d);
  const int w = c.right, h = c.bottom;
  ExpectAt(d, StaticWithText(d, L"Lumora Translator: one-click translation"), {76, 20, w - 12, 60}, "header");
  ExpectAt(d, StaticWithText(d, L"Account/E-Mail"), {12, 76, 212, 98}, "e-mail label");
  ExpectAt(d, GetDlgItem(d, 1001), {12, 96, 302, 120}, "e-mail edit");
  ExpectAt(d, StaticWithText(d, L"Password"), {316, 76, 516, 98}, "password label");
  ExpectAt(d, GetDlgItem(d, 1002), {316, 96, 536, 120}, "password edit");
  ExpectAt(d, GetDlgItem(d, 5002), {550, 96, 626, 120}, "sign in");
  ExpectAt(d, StaticWithText(d, L"Target Translation Language"), {12, 140, 272, 162}, "language label");
  const RECT combo = ChildRectIn(d, GetDlgItem(d, 1003));
  EXPECT_EQ(combo.left, 12);
  EXPECT_EQ(combo.top, 160);
  EXPECT_EQ(combo.right, 312);
  ExpectAt(d, StaticWithText(d, L"Batch size (lines per request)"), {326, 140, 586, 162}, "batch label");
  ExpectAt(d, GetDlgItem(d, 1004), {326, 160, 466, 184}, "batch edit");
  ExpectAt(d, GetDlgItem(d, 5004), {12, 196, w - 12, 224}, "status");
  const RECT version = ChildRectIn(d, StaticWithText(d, L"LumoraHWP v2.1"));
  EXPECT_EQ(version.left, 12);
  EXPECT_EQ(version.top, h - 60);
  EXPECT_EQ(version.right, w - 210);
  const RECT web = ChildRectIn(d, GetDlgItem(d, 5001));
  EXPECT_EQ(web.left, 12);
  EXPECT_GT(web.top, version.top);
  EXPECT_LE(web.bottom, h);
  ExpectAt(d, GetDlgItem(d, IDOK), {w - 186, h - 44, w - 102, h - 18}, "OK");
  ExpectAt(d, GetDlgItem(d, IDCANCEL), {w - 94, h - 44, w - 10, h - 18}, "Cancel");
  EXPECT_EQ(TextOf(GetDlgItem(d, 5002)), L"Sign in");
  EXPECT_EQ(TextOf(GetDlgItem(d, 5003)), L"Log out");
  EXPECT_NE(GetWindowLongW(GetDlgItem(d, 1002), GWL_STYLE) & ES_PASSWORD, 0);
  EXPECT_NE(GetWindowLongW(GetDlgItem(d, 5001), GWL_STYLE) & SS_NOTIFY, 0);
  EXPECT_NE(GetWindowLongW(GetDlgItem(d, 5003), GWL_STYLE) & SS_NOTIFY, 0);
  EXPECT_EQ(SendMessageW(GetDlgItem(d, 1003), CB_GETCOUNT, 0, 0), 28);
  EXPECT_NE(SendMessageW(d, WM_GETICON, ICON_SMALL, 0), 0);
  // The logo: a 52-pixel picture in the 12..64 square.
  HWND logo = nullptr;
  for (HWND ch = GetWindow(d, GW_CHILD); ch; ch = GetWindow(ch, GW_HWNDNEXT))
    if ((GetWindowLongW(ch, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP) logo = ch;
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(ChildRectIn(d, logo).left, 12);
  EXPECT_EQ(ChildRectIn(d, logo).top, 12);
  BITMAP info{};
  auto image = reinterpret_cast<HBITMAP>(SendMessageW(logo, STM_GETIMAGE, IMAGE_BITMAP, 0));
  ASSERT_NE(GetObjectW(image, sizeof(info), &info), 0);
  EXPECT_EQ(info.bmWidth, 52);
}

TEST_F(DialogsThroughTheDll, SettingsShowsTheSessionAndOkStoresCorrectedValues) {
  settings_.accountPassword = Utf8ToUtf16(kDemoAccountPassword);
  settings_.targetLanguage = u"simplified chinese";
  Store();
  Perform(kSettingsAction, [&] {
    HWND d = WaitForWindow(kSettingsCaption);
    ASSERT_NE(d, nullptr);
    HWND status = GetDlgItem(d, 5004);
    ASSERT_TRUE(WaitForText(status, L"Signed in.")) << N(TextOf(status));
    ExpectSettingsLayout(d);
    EXPECT_EQ(ComboSelection(GetDlgItem(d, 1003)), L"Chinese (Simplified)");
    // Signed in: the account line with the Log out link beside it; no sign-in controls.
    HWND account = StaticWithText(d, L"Logged in as: user@example.com");
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(IsWindowVisible(account));
    const RECT link = ChildRectIn(d, GetDlgItem(d, 5003));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 5003)));
    EXPECT_EQ(link.top, 98);
    EXPECT_EQ(link.right - link.left, 54);
    EXPECT_GT(link.left, 12 + 8);
    EXPECT_LE(link.right, Client(d).right - 12);
    for (int id : {1001, 1002, 5002}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, id))) << id;
    EXPECT_TRUE(SaveScreenshot(d, L"settings_dialog.png"));

    SetText(GetDlgItem(d, 1004), L"0");
    ASSERT_TRUE(PickListEntry(GetDlgItem(d, 1003), L"Japanese"));
    Click(GetDlgItem(d, IDOK));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(d); }));
  });
  const OpenAISettings stored = LoadSettings();
  EXPECT_EQ(stored.targetLanguage, u"Japanese");
  EXPECT_EQ(stored.batchSize, 25u);
  EXPECT_FALSE(stored.accessToken.empty());
  EXPECT_EQ(stored.accessToken, ServiceState(u"last_access"));
}

TEST_F(DialogsThroughTheDll, SettingsWithTheServiceUnreachableKeepsTheSignInControls) {
  settings_.accountPassword = Utf8ToUtf16(kDemoAccountPassword);
  settings_.apiBaseUrl = Format16(u"http://127.0.0.1:%u", unsigned{ReferenceService().refused});
  settings_.targetLanguage = u"Klingon";
  Store();
  Perform(kSettingsAction, [&] {
    HWND d = WaitForWindow(kSettingsCaption);
    ASSERT_NE(d, nullptr);
    HWND status = GetDlgItem(d, 5004);
    ASSERT_TRUE(WaitForText(status, L"Server unreachable. Check connection and sign in again.")) << N(TextOf(status));
    for (int id : {1001, 1002, 5002}) EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, id))) << id;
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 5003)));
    EXPECT_EQ(ComboSelection(GetDlgItem(d, 1003)), L"English") << "an unknown language shows English";
    for (int id : {5002, IDOK, IDCANCEL}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, id))) << id;
    EXPECT_TRUE(SaveScreenshot(d, L"settings_dialog_sign_in.png"));
    Click(GetDlgItem(d, IDCANCEL));
  });
  EXPECT_TRUE(LoadSettings().accessToken.empty());
  EXPECT_EQ(LoadSettings().accountPassword, Utf8ToUtf16(kDemoAccountPassword));
}

TEST_F(DialogsThroughTheDll, SignInBlocksTheDialogAndCancelKeepsTheNewTokens) {
  Store();  // e-mail only
  Perform(kSettingsAction, [&] {
    HWND d = WaitForWindow(kSettingsCaption);
    ASSERT_NE(d, nullptr);
    HWND status = GetDlgItem(d, 5004);
    ASSERT_TRUE(WaitForText(status, L"Sign in to enable translation."));
    SetText(GetDlgItem(d, 1002), L"wrong password");
    SetText(GetDlgItem(d, 1004), L"5000");
    Click(GetDlgItem(d, 5002));
    ASSERT_TRUE(WaitUntil([&] { return TextOf(status).rfind(L"Login failed (HTTP 401)", 0) == 0; })) << N(TextOf(status));
    EXPECT_EQ(EditText(GetDlgItem(d, 1004)), L"1000") << "the corrected batch size is shown";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 5002)));

    SetText(GetDlgItem(d, 1002), W(Utf8ToUtf16(kDemoAccountPassword)));
    HoldRequests(u"/v1/auth/login", u"sign-in");
    Click(GetDlgItem(d, 5002));
    ASSERT_TRUE(WaitUntil([] { return HeldAt(u"sign-in", 1) >= 1; }));
    // While the request runs the dialog is busy: every button is off.
    EXPECT_EQ(TextOf(status), L"Signing in...");
    for (int id : {5002, 5003, IDOK, IDCANCEL}) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, id))) << id;
    ReleaseGate(u"sign-in");
    ASSERT_TRUE(WaitForText(status, L"Signed in.")) << N(TextOf(status));
    for (int id : {5002, 5003, IDOK, IDCANCEL}) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, id))) << id;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, 5003)));
    Click(GetDlgItem(d, IDCANCEL));
  });
  const OpenAISettings stored = LoadSettings();
  EXPECT_FALSE(stored.accessToken.empty());
  EXPECT_EQ(stored.accessToken, ServiceState(u"last_access")) << "Cancel keeps what Sign in saved";
  EXPECT_EQ(stored.batchSize, 1000u);
  EXPECT_EQ(RequestCount(u"/v1/auth/login"), 2);
}

TEST_F(DialogsThroughTheDll, AnEmailCaseChangeKeepsTheTokensAPasswordChangeClearsThem) {
  StoreSignedIn();
  const std::u16string access = LoadSettings().accessToken;
  ASSERT_FALSE(access.empty());
  Perform(kSettingsAction, [&] {
    HWND d = WaitForWindow(kSettingsCaption);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(WaitForText(GetDlgItem(d, 5004), L"Signed in."));
    SetText(GetDlgItem(d, 1001), L"USER@Example.COM");
    Click(GetDlgItem(d, IDOK));
  });
  EXPECT_EQ(LoadSettings().accessToken, access);
  EXPECT_EQ(LoadSettings().accountEmail, u"USER@Example.COM");

  Perform(kSettingsAction, [&] {
    HWND d = WaitForWindow(kSettingsCaption);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(WaitForText(GetDlgItem(d, 5004), L"Signed in."));
    SetText(GetDlgItem(d, 1002), L"another password");
    Click(GetDlgItem(d, IDOK));
  });
  EXPECT_TRUE(LoadSettings().accessToken.empty());
  EXPECT_TRUE(LoadSettings().refreshToken.empty());
  EXPECT_EQ(LoadSettings().accountPassword, u"another password");
}

TEST_F(DialogsThroughTheDll, LogOutForgetsTokensAndPasswordAndShowsTheSignInControls) {
  StoreSignedIn();
  Perform(kSettingsAction, [&] {
    HWND d = WaitForWindow(kSettingsCaption);
    ASSERT_NE(d, nullptr);
    HWND status = GetDlgItem(d, 5004);
    ASSERT_TRUE(WaitForText(status, L"Signed in."));
    ClickStatic(d, 5003);
    ASSERT_TRUE(WaitForText(status, L"Logged out.")) << N(TextOf(status));
    EXPECT_EQ(EditText(GetDlgItem(d, 1002)), L"");
    for (int id : {1001, 1002, 5002}) EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, id))) << id;
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, 5003)));
    Click(GetDlgItem(d, IDCANCEL));
  });
  const OpenAISettings stored = LoadSettings();
  EXPECT_TRUE(stored.accessToken.empty());
  EXPECT_TRUE(stored.accountPassword.empty());
  EXPECT_EQ(stored.accountEmail, Utf8ToUtf16(kDemoAccountEmail));
  EXPECT_EQ(RequestCount(u"/v1/devices/revoke"), 1);
}

// ---- translation prompt ----

TEST_F(DialogsThroughTheDll, PromptStoresTheTextAsTypedAndCancelKeepsIt) {
  settings_.promptSuffix = u"Old text";
  Store();
  Perform(kPromptAction, [&] {
    HWND d = WaitForWindow(kPromptCaption);
    ASSERT_NE(d, nullptr);
    RECT window{};
    GetWindowRect(d, &window);
    EXPECT_EQ(window.right - window.left, 760);
    EXPECT_EQ(window.bottom - window.top, 520);
    const RECT c = Client(d);
    const int r = c.right, b = c.bottom;
    ExpectAt(d, StaticWithText(d, L"Set the prompt instructions appended after the direction header."),
             {68, 10, r - 10, 30}, "label");
    HWND edit = GetDlgItem(d, 1001);
    ExpectAt(d, edit, {10, 84, r - 10, b - 56}, "edit");
    ExpectAt(d, GetDlgItem(d, 5010), {r - 276, b - 40, r - 188, b - 15}, "Redact...");
    ExpectAt(d, GetDlgItem(d, IDOK), {r - 180, b - 40, r - 100, b - 15}, "OK");
    ExpectAt(d, GetDlgItem(d, IDCANCEL), {r - 90, b - 40, r - 10, b - 15}, "Cancel");
    EXPECT_EQ(TextOf(GetDlgItem(d, 5010)), L"Redact...");
    EXPECT_NE(GetWindowLongW(edit, GWL_STYLE) & ES_WANTRETURN, 0);
    EXPECT_EQ(EditText(edit), L"Old text");
    EXPECT_EQ(FocusOf(d), edit);

    // Ctrl+A from the keyboard selects the whole text.
    SetForegroundWindow(d);
    SendMessageW(edit, EM_SETSEL, 2, 2);
    INPUT keys[4] = {};
    const WORD codes[4] = {VK_CONTROL, 'A', 'A', VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
      keys[i].type = INPUT_KEYBOARD;
      keys[i].ki.wVk = codes[i];
      keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    SendInput(4, keys, sizeof(INPUT));
    EXPECT_TRUE(WaitUntil([&] {
      DWORD start = 0, end = 0;
      SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      return start == 0 && end == 8;
    }, 3000)) << "Ctrl+A did not select the text";
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(edit, L"  Line one\rLine two ");
    EXPECT_TRUE(SaveScreenshot(d, L"prompt_dialog.png"));
    Click(GetDlgItem(d, IDOK));
  });
  EXPECT_EQ(Utf16ToUtf8(LoadSettings().promptSuffix), "  Line one\r\nLine two ");

  Perform(kPromptAction, [&] {
    HWND d = WaitForWindow(kPromptCaption);
    ASSERT_NE(d, nullptr);
    HWND edit = GetDlgItem(d, 1001);
    EXPECT_EQ(EditText(edit), L"  Line one\r\nLine two ");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(edit, L"discarded");
    Click(GetDlgItem(d, IDCANCEL));
  });
  EXPECT_EQ(Utf16ToUtf8(LoadSettings().promptSuffix), "  Line one\r\nLine two ");
}

// ---- redaction rules ----

void ExpectRulesLayout(HWND d) {
  RECT window{};
  GetWindowRect(d, &window);
  EXPECT_EQ(window.right - window.left, 860);
  EXPECT_EQ(window.bottom - window.top, 520);
  const RECT c = Client(d);
  const int w = c.right, h = c.bottom, b = h - 36;
  ExpectAt(d, GetDlgItem(d, 3001), {12, 12, w - 12, 34}, "e-mail check box");
  EXPECT_EQ(TextOf(GetDlgItem(d, 3001)), L"Auto-redact email addresses");
  HWND panel = GetDlgItem(d, 3002);
  ExpectAt(d, panel, {12, 68, w - 12, 68 + std::max(b - 44, 128) - 68}, "panel");
  EXPECT_NE(GetWindowLongW(panel, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_NE(GetWindowLongW(panel, GWL_STYLE) & WS_VSCROLL, 0);
  ExpectAt(d, GetDlgItem(d, 3003), {12, b - 34, 44, b - 10}, "+");
  ExpectAt(d, GetDlgItem(d, 3004), {52, b - 34, 202, b - 10}, "Import/Export...");
  ExpectAt(d, GetDlgItem(d, IDOK), {w - 180, b, w - 100, b + 24}, "OK");
  ExpectAt(d, GetDlgItem(d, IDCANCEL), {w - 90, b, w - 10, b + 24}, "Cancel");
  const int pw = Client(panel).right;
  const int usable = std::max(pw - 58, 0);
  const int matchWidth = std::max(usable / 2, 80), termWidth = std::max(usable - matchWidth, 80);
  ExpectAt(d, GetDlgItem(d, 3005), {20, 46, 20 + matchWidth, 64}, "match header");
  ExpectAt(d, GetDlgItem(d, 3006), {28 + matchWidth, 46, 28 + matchWidth + termWidth, 64}, "term header");
  // Row 1: 30 pixels below row 0, 8 from the panel's top.
  ExpectAt(panel, GetDlgItem(panel, 3401), {8, 38, 8 + matchWidth, 62}, "row 1 match");
  ExpectAt(panel, GetDlgItem(panel, 3601), {16 + matchWidth, 38, 16 + matchWidth + termWidth, 62}, "row 1 term");
  const int deleteLeft = 24 + matchWidth + termWidth;
  ExpectAt(panel, GetDlgItem(panel, 3201), {deleteLeft, 38, deleteLeft + 26, 62}, "row 1 X");
}

TEST_F(DialogsThroughTheDll, RulesRowsAreEditedValidatedAndStored) {
  StoreRules(Rules(true, {{u"Acme", u"ACME Corp"}, {u"Secret", u""}}));
  InRulesDialog([&](HWND d) {
    HWND panel = GetDlgItem(d, 3002);
    ExpectRulesLayout(d);
    EXPECT_EQ(SendMessageW(GetDlgItem(d, 3001), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(EditText(GetDlgItem(panel, 3400)), L"Acme");
    EXPECT_EQ(EditText(GetDlgItem(panel, 3600)), L"ACME Corp");
    EXPECT_EQ(EditText(GetDlgItem(panel, 3401)), L"Secret");
    EXPECT_EQ(TextOf(GetDlgItem(panel, 3200)), L"X");
    EXPECT_TRUE(SaveScreenshot(d, L"redaction_rules_dialog.png"));

    Click(GetDlgItem(d, 3003));
    ASSERT_TRUE(WaitUntil([&] { return GetDlgItem(panel, 3402) != nullptr; }));
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(d) == GetDlgItem(panel, 3402); })) << "the new row gets the focus";
    SetText(GetDlgItem(panel, 3602), L"term only");
    Click(GetDlgItem(d, 3003));
    ASSERT_TRUE(WaitUntil([&] { return GetDlgItem(panel, 3403) != nullptr; }));
    EXPECT_EQ(EditText(GetDlgItem(panel, 3602)), L"term only") << "adding a row keeps what was typed";

    Click(GetDlgItem(d, IDOK));
    const std::wstring warning = AnswerMessageBox(kRulesCaption, IDOK, d);
    EXPECT_NE(warning.find(L"Row 3: `Redact (exact text)` cannot be empty."), std::wstring::npos) << N(warning);
    EXPECT_TRUE(IsWindow(d));
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(d) == GetDlgItem(panel, 3402); })) << "the bad row gets the focus";
    SetText(GetDlgItem(panel, 3402), L"New");
    Click(GetDlgItem(d, IDOK));
  });
  EXPECT_EQ(StoredRulesPayload(),
            "version=1\r\nautoRedactEmail=true\r\nrule=Acme=ACME Corp\r\nrule=Secret=\r\nrule=New=term only\r\n");
}

TEST_F(DialogsThroughTheDll, RulesPastFiveHundredAreKeptAndTheWheelScrollsThirtyPixels) {
  RedactionRules many;
  for (int i = 0; i < 501; ++i) many.rules.push_back({Format16(u"m%d", i), Format16(u"t%d", i)});
  StoreRules(many);
  std::wstring warning;
  InRulesDialog(
      [&](HWND d) {
        HWND panel = GetDlgItem(d, 3002);
        ASSERT_EQ(DeleteButtons(panel).size(), 500u);
        const int page = Client(panel).bottom;
        const int bottom = 30 * 500 - 6 + 16 - page;
        EXPECT_EQ(ScrollPosition(panel), 0);
        SendMessageW(panel, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
        EXPECT_EQ(ScrollPosition(panel), 30);
        SendMessageW(panel, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
        EXPECT_EQ(ScrollPosition(panel), 90);
        SendMessageW(panel, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
        EXPECT_EQ(ScrollPosition(panel), 60);
        EXPECT_EQ(ChildRectIn(panel, GetDlgItem(panel, 3402)).top, 30 * 2 - 60 + 8);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(panel, 3400))) << "rows above the panel are hidden";
        SendMessageW(panel, WM_VSCROLL, SB_BOTTOM, 0);
        EXPECT_EQ(ScrollPosition(panel), bottom);
        SendMessageW(panel, WM_VSCROLL, SB_LINEUP, 0);
        EXPECT_EQ(ScrollPosition(panel), bottom - 30);
        SendMessageW(panel, WM_VSCROLL, SB_BOTTOM, 0);
        // Deleting the last row at the bottom leaves the list at the new bottom.
        Click(DeleteButtons(panel, true).back());
        ASSERT_TRUE(WaitUntil([&] { return DeleteButtons(panel).size() == 499u; }));
        SendMessageW(d, WM_NULL, 0, 0);  // returns once the rows are rebuilt and placed
        EXPECT_EQ(ScrollPosition(panel), bottom - 30);
        const std::vector<HWND> shown = DeleteButtons(panel, true);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(ChildRectIn(panel, shown.back()).top, 30 * 498 - (bottom - 30) + 8) << "the new last row";
        Click(GetDlgItem(d, IDOK));
      },
      [&] { warning = AnswerMessageBox(kRulesCaption); });
  EXPECT_NE(warning.find(L"Only the first 500 rules can be edited in the UI."), std::wstring::npos) << N(warning);
  EXPECT_NE(warning.find(L"kept"), std::wstring::npos) << N(warning);
  RedactionRules stored;
  std::u16string error;
  ASSERT_TRUE(ParseRulesPayload(Utf8ToUtf16(StoredRulesPayload()), stored, error)) << Utf16ToUtf8(error);
  ASSERT_EQ(stored.rules.size(), 500u);
  EXPECT_EQ(stored.rules[498].matchText, u"m498");
  EXPECT_EQ(stored.rules[499].matchText, u"m500") << "the rule past the limit is kept";
  EXPECT_EQ(stored.rules[499].translatedTerm, u"t500");
}

TEST_F(DialogsThroughTheDll, AFailedEnvImportKeepsTheRowsAndAGoodOneReplacesThem) {
  const RedactionRules rules = Rules(true, {{u"Acme", u"ACME Corp"}, {u"a=b", u"line\nbreak"}});
  StoreRules(rules);
  const std::string before = StoredRulesPayload();
  InRulesDialog([&](HWND d) {
    HWND panel = GetDlgItem(d, 3002);
    Click(GetDlgItem(d, 3004));
    HWND env = WaitForWindow(kEnvCaption);
    ASSERT_NE(env, nullptr);
    RECT window{};
    GetWindowRect(env, &window);
    EXPECT_EQ(window.right - window.left, 760);
    EXPECT_EQ(window.bottom - window.top, 520);
    const RECT c = Client(env);
    const int r = c.right, b = c.bottom;
    ExpectAt(env, StaticWithText(env, L"Copy/paste and edit rules in .env format. OK applies changes."),
             {12, 12, r - 12, 30}, "hint");
    HWND edit = GetDlgItem(env, 4100);
    ExpectAt(env, edit, {12, 36, r - 12, b - 56}, "edit");
    ExpectAt(env, GetDlgItem(env, IDOK), {r - 180, b - 36, r - 100, b - 12}, "OK");
    ExpectAt(env, GetDlgItem(env, IDCANCEL), {r - 90, b - 36, r - 10, b - 12}, "Cancel");
    EXPECT_EQ(N(EditText(edit)), Utf16ToUtf8(ExportRulesEnv(rules)));
    EXPECT_EQ(FocusOf(env), edit);
    EXPECT_TRUE(SaveScreenshot(env, L"redaction_env_dialog.png"));

    SetText(edit, L"Fine=1\r\n=bad");
    Click(GetDlgItem(env, IDOK));
    const std::wstring error = AnswerMessageBox(kEnvCaption, IDOK, env);
    EXPECT_NE(error.find(L"Import parse error at line 2: empty match text."), std::wstring::npos) << N(error);
    EXPECT_TRUE(IsWindow(env)) << "the .env dialog stays open";
    Click(GetDlgItem(env, IDCANCEL));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(env); }));
    SendMessageW(d, WM_NULL, 0, 0);  // returns once the rules dialog is done with the answer
    EXPECT_EQ(EditText(GetDlgItem(panel, 3400)), L"Acme");
    EXPECT_EQ(EditText(GetDlgItem(panel, 3401)), L"a=b");
    EXPECT_EQ(SendMessageW(GetDlgItem(d, 3001), BM_GETCHECK, 0, 0), BST_CHECKED);

    Click(GetDlgItem(d, 3004));
    env = WaitForWindow(kEnvCaption);
    ASSERT_NE(env, nullptr);
    SetText(GetDlgItem(env, 4100), L"AUTO_REDACT_EMAIL=false\r\nX=Y\r\n");
    Click(GetDlgItem(env, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(env); }));
    SendMessageW(d, WM_NULL, 0, 0);
    EXPECT_EQ(EditText(GetDlgItem(panel, 3400)), L"X");
    EXPECT_EQ(EditText(GetDlgItem(panel, 3600)), L"Y");
    EXPECT_EQ(GetDlgItem(panel, 3401), nullptr);
    EXPECT_EQ(SendMessageW(GetDlgItem(d, 3001), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Click(GetDlgItem(d, IDCANCEL));
  });
  EXPECT_EQ(StoredRulesPayload(), before) << "Cancel stores nothing";
}

// ---- target language (the Vela pre-step's dialog, through the UI seam) ----

TEST(TargetLanguageDialogWin, PreselectsTheNormalisedNameAndReturnsTheChoice) {
  std::u16string language = u"  simplified chinese ";
  bool chosen = false;
  DriveWhile([&] { chosen = Ui().RunTargetLanguageDialog(language); },
             [&] {
               HWND d = WaitForWindow(L"Lumora");
               ASSERT_NE(d, nullptr);
               RECT window{};
               GetWindowRect(d, &window);
               EXPECT_EQ(window.right - window.left, 430);
               EXPECT_EQ(window.bottom - window.top, 170);
               const RECT c = Client(d);
               const int r = c.right, b = c.bottom;
               ExpectAt(d, StaticWithText(d, L"Target Translation Language"), {12, 12, r - 12, 32}, "label");
               HWND combo = GetDlgItem(d, 6101);
               ASSERT_NE(combo, nullptr);
               EXPECT_EQ(ChildRectIn(d, combo).left, 12);
               EXPECT_EQ(ChildRectIn(d, combo).top, 34);
               EXPECT_EQ(ChildRectIn(d, combo).right, r - 12);
               EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 28);
               ExpectAt(d, GetDlgItem(d, IDOK), {r - 190, b - 42, r - 104, b - 18}, "OK");
               ExpectAt(d, GetDlgItem(d, IDCANCEL), {r - 96, b - 42, r - 10, b - 18}, "Cancel");
               EXPECT_EQ(ComboSelection(combo), L"Chinese (Simplified)");
               EXPECT_TRUE(SaveScreenshot(d, L"target_language_dialog.png"));
               ASSERT_TRUE(PickListEntry(combo, L"Portuguese (Brazil)"));
               Click(GetDlgItem(d, IDOK));
             });
  EXPECT_TRUE(chosen);
  EXPECT_EQ(language, u"Portuguese (Brazil)");

  language = u"Klingon";
  DriveWhile([&] { chosen = Ui().RunTargetLanguageDialog(language); },
             [&] {
               HWND d = WaitForWindow(L"Lumora");
               ASSERT_NE(d, nullptr);
               EXPECT_EQ(ComboSelection(GetDlgItem(d, 6101)), L"English");
               PickListEntry(GetDlgItem(d, 6101), L"Thai");
               Click(GetDlgItem(d, IDCANCEL));
             });
  EXPECT_FALSE(chosen);
  EXPECT_EQ(language, u"Klingon") << "Cancel leaves the caller's text alone";
}

}  // namespace
