// "Translate2 (Lumora)" and "Vela Translate" as the word processor drives them:
// LumoraHWP.dll loaded with LoadLibrary, the actions run through PerformAction on
// the document host exposed as a real COM IDispatch, against the reference service
// over HTTP and HTTPS, the progress dialog on screen, and the run trace read back
// from the real registry.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "addin/module_win32.h"
#include "support/window_capture_win32.h"
#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/run_trace.h"
#include "dochost/com_server_win32.h"
#include "dochost/document_host.h"
#include "service/reference_service.h"
#include "settings/settings.h"
#include "support/addin_dll_win32.h"
#include "support/char_formats.h"
#include "support/demo_document.h"
#include "support/formatted_document.h"
#include "ui/progress_model.h"

namespace {

using lumora_test::ArtifactPath;
using lumora_test::SaveWindowPng;
using lumora_test::WindowText;

using lumora_test::Scheme;

constexpr char kTranslate2Id[] = "{2E0C3F8A-06AB-4A73-8D5F-66EE94D63E5C}";
constexpr char kVelaTranslateId[] = "{260D7A9E-794F-480E-BFD1-64C4FD36CDD2}";
constexpr wchar_t kMidRunMarker[] = L"Pass 1 translating";
constexpr int kWatchIntervalMs = 20;
constexpr char16_t kMidRunGate[] = u"rich-mid-run";

std::string Narrow(const std::wstring& text) { return Utf16ToUtf8(std::u16string(text.begin(), text.end())); }

// Watches this process's windows while an action runs: one screenshot of the
// progress dialog during pass 1 (then the held requests go), and every other
// dialog recorded and answered with OK, so that the target language dialog is
// accepted and an error box shows up as a failure instead of hanging the test.
constexpr wchar_t kLanguageQuestion[] = L"Target Translation Language";

class Watcher {
 public:
  explicit Watcher(std::wstring shot) : shot_(std::move(shot)) {
    thread_ = std::thread([this] {
      while (!done_) {
        EnumWindows(&Watcher::Visit, reinterpret_cast<LPARAM>(this));
        Sleep(kWatchIntervalMs);
      }
    });
  }
  ~Watcher() { Stop(); }
  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::vector<std::wstring> Dialogs() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dialogs_;
  }
  bool ScreenshotSaved() const { return saved_; }

 private:
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM self) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd)) reinterpret_cast<Watcher*>(self)->Inspect(hwnd);
    return TRUE;
  }
  static BOOL CALLBACK CollectText(HWND child, LPARAM out) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") == 0) *reinterpret_cast<std::wstring*>(out) += WindowText(child) + L"\n";
    return TRUE;
  }
  static BOOL CALLBACK FindCombo(HWND child, LPARAM out) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"ComboBox") != 0) return TRUE;
    *reinterpret_cast<HWND*>(out) = child;
    return FALSE;
  }
  // A dialog with a list is answered once the list holds its choice; one seen for
  // the first time waits for the next look, so OK never arrives before its modal loop.
  bool Settled(HWND hwnd) {
    HWND combo = nullptr;
    EnumChildWindows(hwnd, &Watcher::FindCombo, reinterpret_cast<LPARAM>(&combo));
    if (combo && SendMessageW(combo, CB_GETCURSEL, 0, 0) == CB_ERR) return false;
    if (hwnd != seen_) {
      seen_ = hwnd;
      return false;
    }
    return true;
  }

  void Inspect(HWND hwnd) {
    const std::wstring caption = WindowText(hwnd);
    std::wstring body;
    EnumChildWindows(hwnd, &Watcher::CollectText, reinterpret_cast<LPARAM>(&body));
    if (caption == reinterpret_cast<const wchar_t*>(kProgressCaption)) {
      if (!saved_ && body.find(kMidRunMarker) != std::wstring::npos) {
        Sleep(150);
        saved_ = SaveWindowPng(hwnd, shot_);
        lumora_test::ReleaseGate(kMidRunGate);
      }
      return;
    }
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (lstrcmpW(cls, L"#32770") != 0) return;
    if (!Settled(hwnd)) return;  // answered at a later look, once it is ready for input
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (dialogs_.empty() || dialogs_.back() != caption + L": " + body) dialogs_.push_back(caption + L": " + body);
    }
    PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
    // The language question comes before pass 1 and must leave its request held
    // for the screenshot; any other dialog is an error box, and the held request
    // goes so that the run can end.
    if ((caption + body).find(kLanguageQuestion) == std::wstring::npos) lumora_test::ReleaseGate(kMidRunGate);
  }

  std::wstring shot_;
  HWND seen_ = nullptr;  // watcher thread only
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::atomic<bool> saved_{false};
  std::mutex mutex_;
  std::vector<std::wstring> dialogs_;
};

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

std::wstring RegistryText(std::u16string_view key, const wchar_t* name) {
  wchar_t buffer[512] = {};
  DWORD size = sizeof(buffer);
  if (RegGetValueW(HKEY_CURRENT_USER, Wide(key).c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
    return L"(absent)";
  return buffer;
}

void SetDword(std::u16string_view key, const wchar_t* name, DWORD value) {
  RegSetKeyValueW(HKEY_CURRENT_USER, Wide(key).c_str(), name, REG_DWORD, &value, sizeof(value));
}

struct ActionCase {
  const char* name;
  const char* id;
  const char16_t* traceRoot;
  const char16_t* action;
  Scheme scheme;
};

class RichActionsEndToEnd : public lumora_test::ReferenceServiceTest, public testing::WithParamInterface<ActionCase> {
 protected:
  static void SetUpTestSuite() { dll_ = lumora_test::LoadAddinDllBesideTestProgram(); }
  static void TearDownTestSuite() {
    if (dll_) FreeLibrary(dll_);
    dll_ = nullptr;
  }

  void SetUp() override {
    lumora_test::ReferenceServiceTest::SetUp();
    ASSERT_NE(dll_, nullptr) << "LumoraHWP.dll did not load";
    auto query = reinterpret_cast<QueryUserActionInterfaceFn>(
        reinterpret_cast<void*>(GetProcAddress(dll_, "QueryUserActionInterface")));
    ASSERT_NE(query, nullptr);
    module_ = query();
    ASSERT_NE(module_, nullptr);
    std::string error;
    ASSERT_TRUE(host_.LoadXml(lumora_test::FormattedDocument({30, 3}), &error)) << error;
    // A document of its own per case: the DLL remembers the documents whose target
    // language was confirmed for as long as it is loaded.
    const std::u16string name = Widen(GetParam().name) + u".hwp";
    host_.SetIdentity(u"C:\\docs\\" + name, name, u"");
    hwp_ = dochost::ExportAsComDispatch(host_.HwpObject().get());
    ASSERT_NE(hwp_, nullptr);

    savedSettings_ = LoadSettings();
    OpenAISettings settings = savedSettings_;
    settings.accessToken.clear();
    settings.refreshToken.clear();
    settings.accountEmail = Utf8ToUtf16(lumora_test::kDemoAccountEmail);
    settings.accountPassword = Utf8ToUtf16(lumora_test::kDemoAccountPassword);
    settings.apiBaseUrl = lumora_test::ServiceBaseUrl(GetParam().scheme);
    SaveSettings(settings);
    SetDword(kDebugSwitchKey, L"EnableDebug", 1);
    SetDword(GetParam().traceRoot, L"EnableRegistryDebug", 1);
  }
  void TearDown() override {
    if (hwp_) hwp_->Release();
    SaveSettings(savedSettings_);
    SetDword(kDebugSwitchKey, L"EnableDebug", 0);
    SetDword(GetParam().traceRoot, L"EnableRegistryDebug", 0);
    lumora_test::ReferenceServiceTest::TearDown();
  }

  static HMODULE dll_;
  ILumoraHWPModule* module_ = nullptr;
  dochost::DocumentHost host_;
  IDispatch* hwp_ = nullptr;
  OpenAISettings savedSettings_;
};

HMODULE RichActionsEndToEnd::dll_ = nullptr;

TEST_P(RichActionsEndToEnd, TranslatesKeepingTheFormattingAndLeavesItsTrace) {
  const ActionCase& c = GetParam();
  const auto before = lumora_test::FormattedParagraphs(host_.Doc());
  lumora_test::HoldRequests(u"/v2/translate/pass1", kMidRunGate, 1);
  Watcher watcher(ArtifactPath((Wide(Widen(c.name)) + L"_progress.png").c_str()));
  EXPECT_EQ(module_->PerformAction(c.id, hwp_), 1);
  watcher.Stop();
  lumora_test::ReleaseGate(kMidRunGate);
  // Vela Translate asks for the document's target language once (the watcher
  // answers OK); any other dialog is a failure.
  int languageQuestions = 0;
  for (const std::wstring& dialog : watcher.Dialogs()) {
    if (dialog.find(kLanguageQuestion) != std::wstring::npos) ++languageQuestions;
    else ADD_FAILURE() << "dialog: " << Narrow(dialog);
  }
  EXPECT_EQ(languageQuestions, c.traceRoot == std::u16string_view(kLm3DebugKey) ? 1 : 0);
  EXPECT_TRUE(watcher.ScreenshotSaved());
  EXPECT_EQ(lumora_test::FormattingDifferences(before, lumora_test::FormattedParagraphs(host_.Doc()),
                                               [](std::u16string_view t) {
                                                 std::u16string out(t);
                                                 for (char16_t& ch : out) {
                                                   if (ch >= u'a' && ch <= u'z') ch = u'a' + (ch - u'a' + 13) % 26;
                                                   else if (ch >= u'A' && ch <= u'Z') ch = u'A' + (ch - u'A' + 13) % 26;
                                                 }
                                                 return out;
                                               },
                                               {true, c.traceRoot == std::u16string_view(kLm2DebugKey)}),
            "");
  const std::u16string lastRun = std::u16string(c.traceRoot) + u"\\LastRun";
  EXPECT_EQ(RegistryText(lastRun, L"Status"), L"Completed");
  EXPECT_EQ(RegistryText(lastRun, L"LMAction"), Wide(c.action));
  EXPECT_EQ(RegistryText(lastRun, L"Stage"), L"Pass3ApplyFormatting");
}

INSTANTIATE_TEST_SUITE_P(
    Actions, RichActionsEndToEnd,
    testing::Values(ActionCase{"translate2_http", kTranslate2Id, kLm2DebugKey, u"Translate2 (Lumora)", Scheme::Http},
                    ActionCase{"translate2_https", kTranslate2Id, kLm2DebugKey, u"Translate2 (Lumora)", Scheme::Https},
                    ActionCase{"vela_http", kVelaTranslateId, kLm3DebugKey, u"Vela Translate", Scheme::Http},
                    ActionCase{"vela_https", kVelaTranslateId, kLm3DebugKey, u"Vela Translate", Scheme::Https}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
