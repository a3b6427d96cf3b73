// End-to-end set-up for the translate action: a document host, the reference
// service on loopback, an in-memory registry with a signed-in settings record, a
// fixed environment that captures the log, and a scripted front end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "diag/debuglog.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "hwp/doc_scan.h"
#include "pipeline/line/translate_action.h"
#include "pipeline/line/untranslated_notice.h"
#include "service/json.h"
#include "settings/settings.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"
#include "service/reference_service.h"

namespace lumora_test {

// The scripted front end, but a timed pump really waits, so polling loops do not spin.
// `onPump`, when set, runs at every pump, after a scripted Stop (what a user might do
// meanwhile); `onTimedPump` only at the timed ones.
class WaitingUi : public ScriptedUi {
 public:
  bool PumpMessages() override {
    const bool quit = ScriptedUi::PumpMessages();
    if (onPump) onPump();
    return quit;
  }
  void PumpMessagesFor(uint32_t ms) override {
    ScriptedUi::PumpMessagesFor(ms);
    if (onTimedPump) onTimedPump();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  std::function<void()> onPump;
  std::function<void()> onTimedPump;
};

// The reference service's pseudo-translation of ASCII text (letters rotated by 13).
inline std::u16string Rot13(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(u'a' + (c - u'a' + 13) % 26);
    else if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(u'A' + (c - u'A' + 13) % 26);
  }
  return out;
}

inline constexpr char16_t kRawPath[] = u"/v1/translate/raw";
inline constexpr char16_t kStopGate[] = u"stop";

class TranslateFlowTest : public ReferenceServiceTest {
 protected:
  void SetUp() override {
    ReferenceServiceTest::SetUp();
    if (HasFatalFailure()) return;
    previousUi_ = SetUiOverride(&ui_);
    Registry().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    ResetDebugLogSwitchForTesting();
    OpenAISettings settings;
    settings.apiBaseUrl = ServiceBaseUrl(Scheme::Http);
    settings.accessToken = JsonGetString(Control(u"issue", u"{\"email\":\"user@example.com\"}"), u"access_token");
    settings.batchSize = 25;
    SaveSettings(settings);
  }
  void TearDown() override {
    SetUiOverride(previousUi_);
    ResetDebugLogSwitchForTesting();
    ReferenceServiceTest::TearDown();
  }

  void ChangeSettings(void (*change)(OpenAISettings&)) {
    OpenAISettings settings = LoadSettings();
    change(settings);
    SaveSettings(settings);
  }

  int Translate() {
    DispatchPtr object = host_.HwpObject();
    CHwpObject hwp(object.get());
    return OnUserActionTranslate(hwp);
  }

  std::vector<std::u16string> Lines() {
    DispatchPtr object = host_.HwpObject();
    CHwpObject hwp(object.get());
    std::vector<std::u16string> lines;
    for (const LineUnit& u : BuildLineMap(hwp).units) lines.push_back(u.text);
    return lines;
  }

  // Selects (para, pos)..(para, pos) inside `list`.
  void Select(int32_t list, int32_t spara, int32_t spos, int32_t epara, int32_t epos) {
    DispatchPtr object = host_.HwpObject();
    CHwpObject hwp(object.get());
    ASSERT_TRUE(hwp.SetPos(list, spara, spos));
    ASSERT_TRUE(hwp.SelectText(spara, spos, epara, epos));
  }

  std::string LogText() {
    std::string all;
    for (const auto& [path, bytes] : env_.env().files) all += bytes;
    return all;
  }
  bool Logged(std::u16string_view line) { return LogText().find(Utf16ToUtf8(line)) != std::string::npos; }

  // Holds the run's translation requests at the service, presses Stop at the first
  // pump that finds one held and lets them go once the Stop has landed (and, when
  // given, the run has shown `acknowledgement` as its status): the Stop certainly
  // arrives while a request is in flight, however slow the machine is.
  void StopWhileARequestIsHeld(std::u16string_view acknowledgement = {}) {
    HoldRequests(kRawPath, kStopGate);
    ui_.onPump = [this, acknowledgement, stopAt = 0, released = false]() mutable {
      if (released) return;
      if (stopAt == 0 && HeldAt(kStopGate) > 0) ui_.stopAtPump = stopAt = ui_.pumpCount + 1;
      if (stopAt > 0 && ui_.pumpCount >= stopAt && Shown(acknowledgement)) {
        ReleaseGate(kStopGate);
        released = true;
      }
    };
  }

  // True when some progress status so far began with `status` (always for an empty one).
  bool Shown(std::u16string_view status) const {
    for (const ProgressEvent& e : ui_.progress)
      if (e.status.starts_with(status)) return true;
    return false;
  }

  // The run ended with exactly one message: the notice of these untranslated lines,
  // shown after the progress dialog closed.
  void ExpectUntranslatedNotice(const std::vector<int32_t>& lines, int total) {
    ASSERT_EQ(ui_.messages.size(), 1u);
    const RecordedMessage& m = ui_.messages[0];
    EXPECT_EQ(m.title, u"Translate (Lumora)");
    EXPECT_EQ(m.icon, MessageIcon::Information);
    EXPECT_EQ(m.text, UntranslatedNoticeText(lines, total));
    EXPECT_FALSE(m.progressOpen);
  }

  // The prompt of the index-th raw request (-1: the last).
  std::u16string Prompt(int index = -1) {
    return JsonGetString(JsonGetString(LoggedRequest(kRawPath, index), u"body"), u"prompt");
  }

  ScopedRegistry registry_;
  ScopedEnvironment env_;
  WaitingUi ui_;
  dochost::DocumentHost host_;

 private:
  UserInterface* previousUi_ = nullptr;
};

}  // namespace lumora_test
