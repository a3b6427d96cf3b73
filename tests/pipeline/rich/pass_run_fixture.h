// A run of the two passes against the reference service: hand-built units (pass-1
// input, source spans and reference HTML, eligibility as preparation sets it), an
// in-memory registry with the run trace on, a fixed environment that captures the
// log, and a scripted front end whose pumps a test can act in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/run_trace.h"
#include "dochost/document_host.h"
#include "markup/line_html.h"
#include "pipeline/rich/pass2_format.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/rich_stages.h"
#include "service/json.h"
#include "service/reference_service.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"

namespace pass_run_test {

inline constexpr char16_t kPass1Path[] = u"/v2/translate/pass1";
inline constexpr char16_t kPass2Path[] = u"/v2/format/pass2";
inline constexpr int kLm2 = 0;
inline constexpr int kLm3 = 1;

// The service's pseudo-translation: ASCII letters rotated by 13 outside [[tokens]]
// and {{placeholders}}.
inline std::u16string Translated(std::u16string_view text) {
  std::u16string out(text);
  bool inside = false;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 2, u"[[") == 0 || out.compare(i, 2, u"{{") == 0) inside = true;
    if (out.compare(i, 2, u"]]") == 0 || out.compare(i, 2, u"}}") == 0) inside = false;
    char16_t& c = out[i];
    if (inside) continue;
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(u'a' + (c - u'a' + 13) % 26);
    else if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(u'A' + (c - u'A' + 13) % 26);
  }
  return out;
}

// A pump that lets a test act while the loop runs (`onPump`, after a scripted Stop).
class ActingUi : public lumora_test::ScriptedUi {
 public:
  bool PumpMessages() override {
    const bool quit = ScriptedUi::PumpMessages();
    if (onPump) onPump();
    return quit;
  }
  std::function<void()> onPump;
};

// A unit whose source has plain text only.
inline RichUnit PlainUnit(int32_t line, std::u16string text) {
  RichUnit u;
  u.unit.line = line;
  u.unit.text = text;
  u.pass1InputText = std::move(text);
  return u;
}

// A unit whose first word is bold in its source: eligible for pass 2.
inline RichUnit BoldFirstWordUnit(int32_t line, std::u16string text) {
  RichUnit u = PlainUnit(line, text);
  const int32_t firstWord = static_cast<int32_t>(std::min(text.find(u' '), text.size()));
  HtmlSpanStyle plain, bold;
  bold.bold = 1;
  AppendSpan(u.sourceStyleSpans, 0, firstWord, bold);
  AppendSpan(u.sourceStyleSpans, firstWord, static_cast<int32_t>(text.size()), plain);
  u.hasSourceBaseStyle = true;
  u.sourceReferenceHtml = BuildLineHtml(text, u.sourceStyleSpans, u.sourceBaseStyle);
  u.pass2Eligible = IsPass2Eligible(u.sourceStyleSpans, u.sourceBaseStyle, u.sourceReferenceHtml);
  return u;
}

class PassRunTest : public lumora_test::ReferenceServiceTest {
 protected:
  void SetUp() override {
    ReferenceServiceTest::SetUp();
    if (HasFatalFailure()) return;
    previousUi_ = SetUiOverride(&ui_);
    Registry().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    ResetDebugLogSwitchForTesting();
    for (const char16_t* root : {kLm2DebugKey, kLm3DebugKey})
      Registry().SetValue(root, u"EnableRegistryDebug", RegDword(1));
    object_ = host_.HwpObject();
    hwp_ = std::make_unique<CHwpObject>(object_.get());
  }
  void TearDown() override {
    ui_.onPump = nullptr;
    run_.reset();
    SetUiOverride(previousUi_);
    ResetDebugLogSwitchForTesting();
    ReferenceServiceTest::TearDown();
  }

  // A fresh run of `mode` over `units`, its progress dialog open; the third action
  // runs with strict one-pass parsing, as the driver always sets it.
  RichRun& NewRun(int mode, std::vector<RichUnit> units) {
    ui_.onPump = nullptr;
    run_.reset();
    ResetRichRunState();
    CurrentRichRunState().strictOnePass = mode == kLm3;
    run_ = std::make_unique<RichRun>(*hwp_, mode);
    run_->settings.apiBaseUrl = lumora_test::ServiceBaseUrl(lumora_test::Scheme::Http);
    // A token the service knows now, even after a test reset it.
    run_->settings.accessToken =
        JsonGetString(lumora_test::Control(u"issue", u"{\"email\":\"user@example.com\"}"), u"access_token");
    run_->targetLanguage = u"Korean";
    run_->units = std::move(units);
    run_->trace.BeginRun(false);
    EXPECT_TRUE(run_->progress.Open());
    return *run_;
  }

  static std::vector<RichUnit> PlainUnits(int count, int firstLine = 1) {
    std::vector<RichUnit> units;
    for (int i = 0; i < count; ++i)
      units.push_back(PlainUnit(firstLine + i, Format16(u"Unit %d says hello [[LINK:https://x.test/%d]]there[[/LINK]]",
                                                        firstLine + i, i)));
    return units;
  }

  std::optional<std::u16string> UnitText(int line, std::u16string_view name) const {
    const auto v = Registry().GetValue(run_->trace.Root() + u"\\" + RunTrace::UnitKey(line), name);
    return v ? RegValueText(*v) : std::nullopt;
  }
  std::optional<uint32_t> UnitNumber(int line, std::u16string_view name) const {
    const auto v = Registry().GetValue(run_->trace.Root() + u"\\" + RunTrace::UnitKey(line), name);
    return v ? RegValueDword(*v) : std::nullopt;
  }
  std::optional<std::u16string> RunText(std::u16string_view name) const {
    const auto v = Registry().GetValue(run_->trace.Root() + u"\\LastRun", name);
    return v ? RegValueText(*v) : std::nullopt;
  }
  std::optional<uint32_t> RunNumber(std::u16string_view name) const {
    const auto v = Registry().GetValue(run_->trace.Root() + u"\\LastRun", name);
    return v ? RegValueDword(*v) : std::nullopt;
  }

  // Every logged request body for `path`, decoded field `field`.
  static std::vector<std::u16string> RequestFields(std::u16string_view path, std::u16string_view field) {
    std::vector<std::u16string> values;
    const int count = lumora_test::RequestCount(path);
    for (int i = 0; i < count; ++i)
      values.push_back(JsonGetString(JsonGetString(lumora_test::LoggedRequest(path, i), u"body"), field));
    return values;
  }

  std::string LogText() {
    std::string all;
    for (const auto& [path, bytes] : env_.env().files) all += bytes;
    return all;
  }

  // The progress statuses shown, in order.
  std::vector<std::u16string> Statuses() const {
    std::vector<std::u16string> out;
    for (const lumora_test::ProgressEvent& e : ui_.progress)
      if (e.kind == lumora_test::ProgressEventKind::Progress) out.push_back(e.status);
    return out;
  }

  lumora_test::ScopedRegistry registry_;
  lumora_test::ScopedEnvironment env_;
  ActingUi ui_;
  dochost::DocumentHost host_;
  std::unique_ptr<RichRun> run_;

 private:
  DispatchPtr object_;
  std::unique_ptr<CHwpObject> hwp_;
  UserInterface* previousUi_ = nullptr;
};

}  // namespace pass_run_test
