// The opening steps of a formatted run: its identity in the trace, the sign-in
// check, the LM3 switches that change nothing, and the document cache build.
#include <gtest/gtest.h>

#include <set>

#include "addin/runtime_stamp.h"
#include "common/text.h"
#include "diag/debuglog.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "pipeline/rich/rich_run_start.h"
#include "pipeline/rich/rich_run_state.h"
#include "settings/redaction_rules.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"

namespace lumora_test {
namespace {

// The host's object with GetTextFile refused, as a host that cannot export.
class NoExportDispatch : public RefCountedDispatch {
 public:
  // Forwards everything except an Invoke of GetTextFile, which fails with kEFail.
  explicit NoExportDispatch(DispatchPtr inner) : inner_(std::move(inner)) {}
  HResult GetIdOfName(std::u16string_view name, DispId* id) override { return inner_->GetIdOfName(name, id); }
  HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override {
    if (id == hwp_dispid::kGetTextFile) return kEFail;
    return inner_->Invoke(id, kind, args, result);
  }

 private:
  DispatchPtr inner_;
};

class RichRunStartTest : public testing::TestWithParam<int> {
 protected:
  // Turns on the debug switch and the registry trace under this mode's root, and resets the cached
  // switch so the new value is read.
  void SetUp() override {
    Registry().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    Registry().SetValue(Root(), u"EnableRegistryDebug", RegDword(1));
    ResetDebugLogSwitchForTesting();
    host_.SetDocument(dochost::MakeDocument({u"One line", u"Two lines"}));
    object_ = host_.HwpObject();
  }
  // Resetting again keeps the switch from carrying into the next test.
  void TearDown() override { ResetDebugLogSwitchForTesting(); }

  int Mode() const { return GetParam(); }
  // Parameter 1 is LM3; any other value uses the LM2 key.
  std::u16string Root() const { return GetParam() == 1 ? kLm3DebugKey : kLm2DebugKey; }

  // Text values come back as they are and DWORDs as decimal text; a failed read gives "(absent)"
  // and any other type "(other)".
  std::u16string Trace(std::u16string_view name) {
    const RegRead read = Registry().ReadValue(Root() + u"\\LastRun", name);
    if (read.code != kRegOk) return u"(absent)";
    if (auto text = RegValueText(read.value)) return *text;
    if (auto number = RegValueDword(read.value)) return Format16(u"%u", *number);
    return u"(other)";
  }

  // The scoped registry, environment, UI and run state are declared before the host, so they are
  // built first and destroyed last.
  ScopedRegistry registry_;
  ScopedEnvironment env_;
  ScopedUi ui_;
  ScopedRichRun state_;
  dochost::DocumentHost host_;
  DispatchPtr object_;
};

TEST_P(RichRunStartTest, TheTraceBeginsWithTheRunsIdentity) {
  // One saved rule is enough for RedactionConfigured to read 1.
  RedactionRules rules;
  rules.rules.push_back({u"Acme", u""});
  std::u16string error;
  ASSERT_TRUE(SaveRedactionRules(rules, error)) << Utf16ToUtf8(error);
  CHwpObject hwp(object_.get());
  RichRun run(hwp, Mode());
  // LoadRunInputs writes the run's identity values that the checks below read.
  ASSERT_TRUE(LoadRunInputs(run));
  EXPECT_EQ(Trace(u"Status"), u"Started");
  EXPECT_EQ(Trace(u"RedactionConfigured"), u"1");
  EXPECT_EQ(Trace(u"RuntimeVersion"), kRuntimeVersion);
  EXPECT_EQ(Trace(u"RuntimeBuildStamp"), BuildStamp());
  EXPECT_EQ(Trace(u"LoadedModulePath"), GetModulePathForLog());
  EXPECT_EQ(Trace(u"LM2Mode"), Mode() == 1 ? u"LM3-HWPML2X-DOM" : u"HWPML2XPass1Pass2Pass3");
  EXPECT_EQ(Trace(u"LMAction"), Mode() == 1 ? u"Vela Translate" : u"Translate2 (Lumora)");
  EXPECT_EQ(Trace(u"HwpmlParserEngine"), Mode() == 1 ? u"pugixml_dom_in_memory" : u"legacy_stream_scanner");
}

// In this fixture's environment sign-in is refused with AuthFailed and an AuthError trace;
// fakeMode makes the same check pass.
TEST_P(RichRunStartTest, SignInIsCheckedUnlessFakeMode) {
  CHwpObject hwp(object_.get());
  RichRun run(hwp, Mode());
  ASSERT_TRUE(LoadRunInputs(run));
  const RichStageResult refused = CheckRunSignIn(run);
  EXPECT_EQ(refused.status, u"AuthFailed");
  EXPECT_TRUE(refused.message.starts_with(
      u"Lumora account authentication is not ready.\r\nOpen 'Lumora Settings' and sign in.\r\n\r\n"));
  EXPECT_NE(Trace(u"AuthError"), u"(absent)");
  run.fakeMode = true;
  EXPECT_TRUE(CheckRunSignIn(run).Ok());
}

class RichRunStartLm3Test : public RichRunStartTest {};

TEST_P(RichRunStartLm3Test, SwitchesAreRecordedButTheCacheAndStrictModeAreAlwaysOn) {
  // The cache override is a DWORD 0; the strict override is written as a string, which is not read
  // as a DWORD and is recorded as absent.
  Registry().SetValue(Root(), u"EnableDomDocCache", RegDword(0));
  Registry().SetValue(Root(), u"Lm3StrictOnePass", RegSz(u"0"));  // not a DWORD: absent
  CHwpObject hwp(object_.get());
  RichRun run(hwp, Mode());
  ASSERT_TRUE(LoadRunInputs(run));
  RecordLm3Switches(run);
  EXPECT_EQ(Trace(u"Lm3DocCacheOverridePresent"), u"1");
  EXPECT_EQ(Trace(u"Lm3DocCacheOverrideValue"), u"0");
  EXPECT_EQ(Trace(u"Lm3DocCacheRequested"), u"0");
  EXPECT_EQ(Trace(u"Lm3StrictOverridePresent"), u"0");
  // The override is recorded, yet the cache stays enabled with the forced decision, and strict
  // one-pass stays 1.
  EXPECT_EQ(Trace(u"Lm3DocCacheEnabled"), u"1");
  EXPECT_EQ(Trace(u"Lm3DocCacheUnitLimit"), u"0");
  EXPECT_EQ(Trace(u"Lm3DocCacheDecision"), u"forced_on_lm3_persistent_dom");
  EXPECT_EQ(Trace(u"Lm3StrictOnePass"), u"1");
  EXPECT_TRUE(CurrentRichRunState().docCacheEnabled);
  EXPECT_TRUE(CurrentRichRunState().strictOnePass);

  // Building the cache costs one document export and one DOM parse.
  ASSERT_TRUE(BuildDocumentCache(run).Ok());
  EXPECT_EQ(Trace(u"Lm3DomInitOk"), u"1");
  EXPECT_TRUE(run.docCache.Ready());
  EXPECT_EQ(CurrentRichRunState().HwpmlDocExportCallCount, 1);
  EXPECT_EQ(CurrentRichRunState().HwpmlDomDocParseCount, 1);
}

// In LM2 the cache step succeeds without any export, even on a host that refuses one; in LM3 the
// refused export ends the run with the warning appended to the message.
TEST_P(RichRunStartTest, TheDocumentCacheIsBuiltOnlyInLm3AndItsFailureEndsTheRun) {
  DispatchPtr refusing(MakeRef<NoExportDispatch>(object_).get());
  CHwpObject hwp(refusing.get());
  RichRun run(hwp, Mode());
  ASSERT_TRUE(LoadRunInputs(run));
  if (Mode() == 1) RecordLm3Switches(run);
  const RichStageResult result = BuildDocumentCache(run);
  if (Mode() != 1) {
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(Trace(u"Lm3DomInitOk"), u"(absent)");
    EXPECT_EQ(CurrentRichRunState().HwpmlDocExportCallCount, 0);
    return;
  }
  EXPECT_EQ(result.status, u"Lm3DomInitFailed");
  EXPECT_EQ(result.message, u"LM3 failed to initialize one-pass HWPML2X DOM parsing.\r\n\r\nhwpml_doc_export_failed");
  EXPECT_EQ(Trace(u"Lm3DomInitOk"), u"0");
  EXPECT_EQ(Trace(u"Lm3DomInitWarn"), u"hwpml_doc_export_failed");
}

// The LM3-only suite runs with parameter 1 alone.
INSTANTIATE_TEST_SUITE_P(Lm3, RichRunStartLm3Test, testing::Values(1));
INSTANTIATE_TEST_SUITE_P(Modes, RichRunStartTest, testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 1 ? "Lm3" : "Lm2"); });

}  // namespace
}  // namespace lumora_test
