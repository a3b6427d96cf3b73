// The add-in as the word processor drives it: LumoraHWP.dll loaded with
// LoadLibrary, its commands registered, Translate and the font-size actions run
// through PerformAction on the document host exposed as a real COM IDispatch,
// against the reference service, with the real progress dialog on screen.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "addin/module_win32.h"
#include "support/window_capture_win32.h"
#include "support/addin_dll_win32.h"
#include "common/text.h"
#include "dochost/com_server_win32.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "dochost/host_core.h"
#include "hwp/doc_scan.h"
#include "hwp/hwp_object.h"
#include "service/reference_service.h"
#include "settings/settings.h"
#include "support/demo_document.h"
#include "support/paragraph_edge_cases.h"
#include "ui/progress_model.h"

namespace {

using lumora_test::ArtifactPath;
using lumora_test::SaveWindowPng;
using lumora_test::WindowText;

using lumora_test::Control;
using lumora_test::ReferenceService;
using lumora_test::Scheme;

constexpr char kRegisterId[] = "{3E4DC866-051C-4989-820E-DADC1E6264B9}";
constexpr char kTranslateId[] = "{64B5DAFA-F5E2-4035-9ACF-522946227C80}";
constexpr char kFontSizeUpId[] = "{49F68A3A-95B5-4F88-B30B-6D3E8CE04A4A}";
constexpr char kFontSizeDownId[] = "{2C37E401-4B1D-4E12-8A45-6AE1C1A99CA1}";
constexpr wchar_t kMidRunMarker[] = L"Processing batches";
constexpr wchar_t kNothingDoneYet[] = L"(done 0/";
constexpr int kWatchIntervalMs = 20;
// After the first translation request, the service holds the others here until the
// watcher has taken its screenshot of the dialog mid-run.
constexpr char16_t kMidRunGate[] = u"mid-run";

// Watches this process's top-level windows from a second thread while an action
// runs on the test's thread: takes one screenshot of the progress dialog once it
// shows the batch stage with a batch done, then lets the held requests go; records
// and dismisses any message box, so a failure shows up as a test failure instead
// of a window nobody clicks.
class WindowWatcher {
 public:
  explicit WindowWatcher(std::wstring screenshotPath) : screenshotPath_(std::move(screenshotPath)) {
    thread_ = std::thread([this] {
      while (!done_) {
        EnumWindows(&WindowWatcher::Visit, reinterpret_cast<LPARAM>(this));
        Sleep(kWatchIntervalMs);
      }
    });
  }
  ~WindowWatcher() { Stop(); }
  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::vector<std::wstring> MessageBoxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }
  bool ScreenshotSaved() const { return screenshotSaved_; }
  bool ProgressSeen() const { return progressSeen_; }

 private:
  static BOOL CALLBACK Visit(HWND hwnd, LPARAM self) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd))
      reinterpret_cast<WindowWatcher*>(self)->Inspect(hwnd);
    return TRUE;
  }

  static BOOL CALLBACK CollectText(HWND child, LPARAM out) {
    auto* text = reinterpret_cast<std::wstring*>(out);
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    if (lstrcmpiW(cls, L"Static") == 0) *text += WindowText(child) + L"\n";
    return TRUE;
  }

  void Inspect(HWND hwnd) {
    const std::wstring caption = WindowText(hwnd);
    std::wstring body;
    EnumChildWindows(hwnd, &WindowWatcher::CollectText, reinterpret_cast<LPARAM>(&body));
    if (caption == reinterpret_cast<const wchar_t*>(kProgressCaption)) {
      progressSeen_ = true;
      // Mid-run: batches are going and the first ones are back, so the bar shows progress.
      if (!screenshotSaved_ && body.find(kMidRunMarker) != std::wstring::npos &&
          body.find(kNothingDoneYet) == std::wstring::npos) {
        Sleep(150);  // let the sheen and the bar repaint once more (only the picture depends on it)
        screenshotSaved_ = SaveWindowPng(hwnd, screenshotPath_);
        lumora_test::ReleaseGate(kMidRunGate);
      }
      return;
    }
    wchar_t cls[32] = {};
    GetClassNameW(hwnd, cls, 32);
    if (lstrcmpW(cls, L"#32770") != 0) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      boxes_.push_back(caption + L": " + body);
    }
    PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
    PostMessageW(hwnd, WM_COMMAND, IDNO, 0);
    lumora_test::ReleaseGate(kMidRunGate);  // a failed run must not wait for the screenshot
  }

  std::wstring screenshotPath_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::atomic<bool> screenshotSaved_{false};
  std::atomic<bool> progressSeen_{false};
  std::mutex mutex_;
  std::vector<std::wstring> boxes_;
};

std::vector<std::string> Heights(const std::string& document) {
  static const std::regex kHeight("<CHARSHAPE[^>]*Height=\"([0-9]+)\"");
  std::vector<std::string> heights;
  for (auto it = std::sregex_iterator(document.begin(), document.end(), kHeight); it != std::sregex_iterator(); ++it)
    heights.push_back((*it)[1]);
  return heights;
}

std::string NumberedLines(dochost::DocumentHost& host) {
  DispatchPtr dispatch = host.HwpObject();
  CHwpObject hwp(dispatch.get());
  std::string text = Utf16ToUtf8(BuildLineMap(hwp).text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

std::string Narrow(const std::wstring& text) { return Utf16ToUtf8(std::u16string(text.begin(), text.end())); }

class TranslateEndToEnd : public lumora_test::ReferenceServiceTest, public testing::WithParamInterface<Scheme> {
 protected:
  static void SetUpTestSuite() {
    dll_ = lumora_test::LoadAddinDllBesideTestProgram();
  }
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
    ASSERT_TRUE(host_.LoadFile(lumora_test::DemoDocumentPath(), &error)) << error;
    hwp_ = dochost::ExportAsComDispatch(host_.HwpObject().get());
    ASSERT_NE(hwp_, nullptr);

    // The DLL reads the same user registry: a signed-out account it can sign in with.
    savedSettings_ = LoadSettings();
    OpenAISettings settings = savedSettings_;
    settings.accessToken.clear();
    settings.refreshToken.clear();
    settings.accountEmail = Utf8ToUtf16(lumora_test::kDemoAccountEmail);
    settings.accountPassword = Utf8ToUtf16(lumora_test::kDemoAccountPassword);
    settings.apiBaseUrl = lumora_test::ServiceBaseUrl(GetParam());
    settings.batchSize = 2;
    SaveSettings(settings);
  }
  void TearDown() override {
    if (hwp_) hwp_->Release();
    SaveSettings(savedSettings_);
    lumora_test::ReferenceServiceTest::TearDown();
  }

  static HMODULE dll_;
  ILumoraHWPModule* module_ = nullptr;
  dochost::DocumentHost host_;
  IDispatch* hwp_ = nullptr;
  OpenAISettings savedSettings_;
};

HMODULE TranslateEndToEnd::dll_ = nullptr;

TEST_P(TranslateEndToEnd, RegisterTranslateAndScaleThroughPerformAction) {
  ASSERT_EQ(module_->PerformAction(kRegisterId, hwp_), 1);
  const auto& ui = host_.UiCalls();
  EXPECT_NE(std::find(ui.begin(), ui.end(), u"root/2/9.15000(\"Lumora\",0)"), ui.end());
  EXPECT_EQ(std::count_if(ui.begin(), ui.end(), [](const std::u16string& c) { return c.find(u".10041(") != c.npos; }), 5);

  // Batches of two lines make seven requests, five at a time; all but the first wait
  // at the service until the watcher has seen the dialog mid-run, however long that takes.
  lumora_test::HoldRequests(u"/v1/translate/raw", kMidRunGate, 1);
  const std::wstring shot = ArtifactPath(GetParam() == Scheme::Http ? L"translate_progress_http.png"
                                                                      : L"translate_progress_https.png");
  WindowWatcher watcher(shot);
  EXPECT_EQ(module_->PerformAction(kTranslateId, hwp_), 1);
  watcher.Stop();
  for (const std::wstring& box : watcher.MessageBoxes()) ADD_FAILURE() << "message box: " << Narrow(box);
  EXPECT_TRUE(watcher.ProgressSeen());
  EXPECT_TRUE(watcher.ScreenshotSaved());
  EXPECT_EQ(NumberedLines(host_), lumora_test::kDemoLinesTranslated);
  EXPECT_GE(lumora_test::RequestCount(u"/v1/translate/raw"), 6);
  EXPECT_EQ(lumora_test::RequestCount(u"/v1/auth/login"), 1);

  ASSERT_EQ(Heights(host_.SaveXml()), (std::vector<std::string>{"1000", "1800", "1300", "1000", "900"}));
  EXPECT_EQ(module_->PerformAction(kFontSizeUpId, hwp_), 1);
  EXPECT_EQ(Heights(host_.SaveXml()), (std::vector<std::string>{"1050", "2000", "1400", "1050", "1000"}));
  EXPECT_EQ(module_->PerformAction(kFontSizeDownId, hwp_), 1);
  // 13 pt counts as 12 on the way back, so it ends one step lower.
  EXPECT_EQ(Heights(host_.SaveXml()), (std::vector<std::string>{"1000", "1800", "1200", "1000", "900"}));
  EXPECT_EQ(NumberedLines(host_), lumora_test::kDemoLinesTranslated);
}

// The paragraph-edge table through PerformAction and COM, in fake mode: the DLL's
// selection scan and find fallback see the ends as the host reports them, reversed
// for a selection made right to left.
class ParagraphEdgesThroughCom : public testing::TestWithParam<lumora_test::EdgeCase> {
 protected:
  void SetUp() override {
    dll_ = lumora_test::LoadAddinDllBesideTestProgram();
    ASSERT_NE(dll_, nullptr) << "LumoraHWP.dll did not load";
    auto query = reinterpret_cast<QueryUserActionInterfaceFn>(
        reinterpret_cast<void*>(GetProcAddress(dll_, "QueryUserActionInterface")));
    ASSERT_NE(query, nullptr);
    module_ = query();
    ASSERT_NE(module_, nullptr);
    savedSettings_ = LoadSettings();
    OpenAISettings settings = savedSettings_;
    settings.model = u"__fake__";
    SaveSettings(settings);
  }
  void TearDown() override {
    SaveSettings(savedSettings_);
    if (dll_) FreeLibrary(dll_);
  }

  HMODULE dll_ = nullptr;
  ILumoraHWPModule* module_ = nullptr;
  OpenAISettings savedSettings_;
};

TEST_P(ParagraphEdgesThroughCom, KeepParagraphsAndUnselectedLines) {
  const lumora_test::EdgeCase& c = GetParam();
  dochost::DocumentHost host;
  host.SetDocument(dochost::MakeDocument(lumora_test::kEdgeDocument));
  const size_t paragraphs = host.Doc().lists[0].paras.size();
  ASSERT_TRUE(host.Core().Select({0, c.anchorPara, c.anchorPos}, {0, c.caretPara, c.caretPos}));
  IDispatch* hwp = dochost::ExportAsComDispatch(host.HwpObject().get());
  ASSERT_NE(hwp, nullptr);
  WindowWatcher watcher(ArtifactPath(L"paragraph_edges_progress.png"));
  EXPECT_EQ(module_->PerformAction(kTranslateId, hwp), 1);
  watcher.Stop();
  hwp->Release();
  for (const std::wstring& box : watcher.MessageBoxes()) ADD_FAILURE() << "message box: " << Narrow(box);
  EXPECT_EQ(host.Doc().lists[0].paras.size(), paragraphs);
  DispatchPtr dispatch = host.HwpObject();
  CHwpObject object(dispatch.get());
  std::vector<std::u16string> lines;
  for (const LineUnit& u : BuildLineMap(object).units) lines.push_back(u.text);
  ASSERT_EQ(lines.size(), c.expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Utf16ToUtf8(lines[i]), Utf16ToUtf8(c.expected[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParagraphEdgesThroughCom, testing::ValuesIn(lumora_test::ParagraphEdgeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Schemes, TranslateEndToEnd, testing::Values(Scheme::Http, Scheme::Https),
                         [](const testing::TestParamInfo<Scheme>& info) { return lumora_test::SchemeName(info.param); });

}  // namespace
