// The formatted translation driver end to end on the document host against the
// reference service: the failure paths as a table (status, message, document),
// Stop in every stage, and whole runs of both actions whose every line, style,
// link and script lands on the corresponding translated characters.
#include <gtest/gtest.h>

#include <set>

#include "addin/action_handlers.h"
#include "addin/translate_mode.h"
#include "diag/run_trace.h"
#include "pipeline/line/translate_fixture.h"
#include "pipeline/line/untranslated_notice.h"
#include "pipeline/rich/rich_driver.h"
#include "pipeline/rich/vela_prestep.h"
#include "support/char_formats.h"
#include "support/formatted_document.h"

namespace lumora_test {
namespace {

// Request paths counted by RequestCount and targeted by ArmFault's "path".
constexpr char16_t kPass1Path[] = u"/v2/translate/pass1";
constexpr char16_t kPass2Path[] = u"/v2/format/pass2";
// Short names for the two modes the parameterised tests and Run take.
constexpr int kLm2 = kTranslateModeTranslate2;
constexpr int kLm3 = kTranslateModeVela;

// Forwards to the host's object but refuses the listed members, as a host that
// cannot do them would.
class RefusingDispatch : public RefCountedDispatch {
 public:
  // Name lookup is always forwarded so the caller still gets real IDs; only Invoke on a listed ID
  // fails, with kEFail.
  RefusingDispatch(DispatchPtr inner, std::set<DispId> refused) : inner_(std::move(inner)), refused_(std::move(refused)) {}
  HResult GetIdOfName(std::u16string_view name, DispId* id) override { return inner_->GetIdOfName(name, id); }
  HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override {
    if (refused_.count(id)) return kEFail;
    return inner_->Invoke(id, kind, args, result);
  }

 private:
  DispatchPtr inner_;
  std::set<DispId> refused_;
};

class RichDriverTest : public TranslateFlowTest {
 protected:
  // Turns on the registry trace for both modes so Trace can read LastRun, and clears the
  // confirmed-documents list so no test starts with one confirmed.
  void SetUp() override {
    TranslateFlowTest::SetUp();
    // A fatal failure in the base SetUp leaves no environment to configure.
    if (HasFatalFailure()) return;
    Registry().SetValue(kLm2DebugKey, u"EnableRegistryDebug", RegDword(1));
    Registry().SetValue(kLm3DebugKey, u"EnableRegistryDebug", RegDword(1));
    ResetConfirmedDocumentsForTesting();
  }

  // The document's content and its id both depend on seed, e.g. seed 7 gives the id DOC-7.
  void LoadFormatted(int lines, uint32_t seed = 1) {
    std::string error;
    ASSERT_TRUE(host_.LoadXml(FormattedDocument({lines, seed}), &error)) << error;
    host_.SetIdentity(u"/docs/formatted.hwp", u"formatted.hwp", Format16(u"DOC-%u", seed));
  }

  // Wraps the host object only when members are refused; the core action is expected to return 1
  // on every path, failures included.
  void Run(int mode, const std::set<DispId>& refused = {}) {
    ScopedTranslateMode scoped(mode);
    DispatchPtr object = host_.HwpObject();
    DispatchPtr wrapped = refused.empty() ? object : DispatchPtr(MakeRef<RefusingDispatch>(object, refused).get());
    CHwpObject hwp(wrapped.get());
    EXPECT_EQ(OnUserActionTranslate23Core(hwp), 1);
  }

  // Text values come back as they are and DWORDs as decimal text; a failed read gives "(absent)"
  // and any other type gives "(other)".
  std::u16string Trace(int mode, std::u16string_view name) {
    const std::u16string key = std::u16string(mode == kLm3 ? kLm3DebugKey : kLm2DebugKey) + u"\\LastRun";
    const RegRead read = Registry().ReadValue(key, name);
    if (read.code != kRegOk) return u"(absent)";
    if (auto text = RegValueText(read.value)) return *text;
    if (auto number = RegValueDword(read.value)) return Format16(u"%u", *number);
    return u"(other)";
  }

  // The action's name plus an optional suffix such as " Pass1 Error", as the message titles carry
  // it.
  std::u16string Title(int mode, std::u16string_view suffix = {}) {
    return std::u16string(TranslateActionName(mode)) + std::u16string(suffix);
  }

  // The reference service translates by Rot13, so this is the expected translation of any source
  // text.
  static std::u16string Translated(std::u16string_view text) { return Rot13(text); }
  std::vector<FormattedParagraph> Formats() { return FormattedParagraphs(host_.Doc()); }

  void ExpectNoMessages() {
    for (const RecordedMessage& m : ui_.messages) ADD_FAILURE() << Utf16ToUtf8(m.title) << ": " << Utf16ToUtf8(m.text);
  }
  // Exactly one message, with the error icon, starting with textStart, and shown after the
  // progress window was closed.
  void ExpectOneError(std::u16string_view title, std::u16string_view textStart) {
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].title, title);
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(ui_.messages[0].text.starts_with(textStart)) << Utf16ToUtf8(ui_.messages[0].text);
    EXPECT_FALSE(ui_.messages[0].progressOpen);
  }
  void ExpectProgressClosed() {
    ASSERT_FALSE(ui_.progress.empty());
    EXPECT_EQ(ui_.progress.back().kind, ProgressEventKind::Close);
  }
};

class RichDriverModes : public RichDriverTest, public testing::WithParamInterface<int> {};

// Sign-in is checked before any progress is shown, so the progress log stays empty and the
// document is untouched.
TEST_P(RichDriverModes, NotSignedInFinishesAuthFailedBeforeAnyProgress) {
  const int mode = GetParam();
  LoadFormatted(6);
  const std::string before = host_.SaveXml();
  ChangeSettings([](OpenAISettings& s) { s.accessToken.clear(); s.refreshToken.clear(); });
  Run(mode);
  EXPECT_EQ(Trace(mode, u"Status"), u"AuthFailed");
  EXPECT_NE(Trace(mode, u"AuthError"), u"(absent)");
  ExpectOneError(Title(mode), u"Lumora account authentication is not ready.\r\nOpen 'Lumora Settings' and sign in.\r\n\r\n");
  EXPECT_TRUE(ui_.progress.empty());
  EXPECT_EQ(host_.SaveXml(), before);
}

TEST_P(RichDriverModes, NoUnitsFinishesNoUnits) {
  const int mode = GetParam();
  // Paragraphs that are empty or only spaces give no units.
  host_.SetDocument(dochost::MakeDocument({u"", u"   ", u""}));
  Run(mode);
  EXPECT_EQ(Trace(mode, u"Status"), u"NoUnits");
  EXPECT_EQ(Trace(mode, u"CollectedUnitCount"), u"0");
  ExpectOneError(Title(mode), u"No non-empty paragraphs found.");
  ExpectProgressClosed();
  EXPECT_EQ(RequestCount(kPass1Path), 0);
}

TEST_P(RichDriverModes, RefusedExportEndsBeforeAnyRequest) {
  const int mode = GetParam();
  LoadFormatted(6);
  const std::string before = host_.SaveXml();
  Run(mode, {hwp_dispid::kGetTextFile});
  if (mode == kLm2) {
    EXPECT_EQ(Trace(mode, u"Status"), u"HwpmlExtractionFailed");
    ExpectOneError(Title(mode, u" HWPML2X Error"), u"HWPML2X extraction failed for [Line-1].");
  } else {
    EXPECT_EQ(Trace(mode, u"Status"), u"Lm3DomInitFailed");
    EXPECT_EQ(Trace(mode, u"Lm3DomInitOk"), u"0");
    ExpectOneError(Title(mode), u"LM3 failed to initialize one-pass HWPML2X DOM parsing.\r\n\r\n");
  }
  ExpectProgressClosed();
  EXPECT_EQ(RequestCount(kPass1Path), 0);
  EXPECT_EQ(host_.SaveXml(), before);
}

TEST_P(RichDriverModes, Pass1FailureStopsLm2AndFallsBackToTheSourceInLm3) {
  const int mode = GetParam();
  LoadFormatted(8);
  const std::string before = host_.SaveXml();
  const auto beforeFormats = Formats();
  // "times":-1 makes every pass 1 request fail with status 500.
  ArmFault(u"{\"path\":\"/v2/translate/pass1\",\"kind\":\"status\",\"status\":500,\"times\":-1}");
  Run(mode);
  if (mode == kLm2) {
    EXPECT_EQ(Trace(mode, u"Status"), u"Pass1Failed");
    ExpectOneError(Title(mode, u" Pass1 Error"), u"");
    ExpectProgressClosed();
    EXPECT_EQ(host_.SaveXml(), before);
    return;
  }
  // Every line kept its source text; the run completes and says so once.
  EXPECT_EQ(Trace(mode, u"Status"), u"Completed");
  // The identity transform is the expectation because no line got a translation.
  EXPECT_EQ(FormattingDifferences(beforeFormats, Formats(),
                                  [](std::u16string_view t) { return std::u16string(t); }),
            "");
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, Title(mode));
  EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Information);
  EXPECT_TRUE(IsUntranslatedNotice(ui_.messages[0].text));
  // 8 is the line count given to LoadFormatted.
  EXPECT_NE(ui_.messages[0].text.find(u"8 of 8 lines"), std::u16string::npos) << Utf16ToUtf8(ui_.messages[0].text);
  EXPECT_FALSE(ui_.messages[0].progressOpen);
}

TEST_P(RichDriverModes, RejectedPass2KeepsThePlainTranslation) {
  const int mode = GetParam();
  LoadFormatted(8);
  const auto before = Formats();
  // Every pass 2 answer is bad HTML; the run still completes silently and each non-empty paragraph
  // holds its Rot13 text.
  ArmFault(u"{\"path\":\"/v2/format/pass2\",\"kind\":\"bad_html\",\"times\":-1}");
  Run(mode);
  EXPECT_EQ(Trace(mode, u"Status"), u"Completed");
  EXPECT_NE(Trace(mode, u"Pass2RejectCount"), u"0");
  ExpectNoMessages();
  const auto after = Formats();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    if (!before[i].text.empty()) {
      EXPECT_EQ(after[i].text, Rot13(before[i].text)) << i;
    }
  }
}

TEST_P(RichDriverModes, BulkApplyWritingNothingGoesOnToRepair) {
  const int mode = GetParam();
  LoadFormatted(4);
  const std::string before = host_.SaveXml();
  // The run writes nothing in bulk, sends every one of the 4 units to per-line repair, and still
  // leaves the document as it was.
  Run(mode, {hwp_dispid::kHAction, hwp_dispid::kCreateAction});  // a host that cannot insert
  EXPECT_EQ(Trace(mode, u"ApplyZeroContinue"), u"1");
  EXPECT_EQ(Trace(mode, u"ApplyWarning"),
            u"Could not apply translated text in bulk (0 lines applied); continuing with per-line repair.");
  EXPECT_EQ(Trace(mode, u"PlainApplyRepairMismatchCount"), u"4");  // every unit went to the repair
  EXPECT_EQ(Trace(mode, u"Status"), u"Completed");
  EXPECT_EQ(host_.SaveXml(), before);
}

// Stop pressed at the first pump after the run showed `stage` (the status line
// shown when the Stop arrives).
struct StopCase {
  const char* name;
  const char16_t* stage;   // the status begins with this
  const char16_t* detail;  // and holds this (may be empty)
  bool documentChanged;
};

class RichDriverStop : public RichDriverTest, public testing::WithParamInterface<std::tuple<int, StopCase>> {};

TEST_P(RichDriverStop, StopEndsTheRunCanceledWithoutAMessage) {
  const auto& [mode, c] = GetParam();
  LoadFormatted(12);
  const std::string before = host_.SaveXml();
  // Arms the stop once, guarded by stopAtPump, for the pump after the first status that starts
  // with stage and contains detail; an empty detail is always found at position 0.
  ui_.onPump = [this, stage = std::u16string(c.stage), detail = std::u16string(c.detail)] {
    if (ui_.stopAtPump != 0 || ui_.progress.empty()) return;
    const std::u16string& status = ui_.progress.back().status;
    if (status.starts_with(stage) && status.find(detail) != std::u16string::npos) ui_.stopAtPump = ui_.pumpCount + 1;
  };
  Run(mode);
  EXPECT_EQ(Trace(mode, u"Status"), u"Canceled");
  ExpectNoMessages();
  ExpectProgressClosed();
  // Only a stop during "Applying formatting" leaves written changes in the document.
  if (c.documentChanged) {
    EXPECT_NE(host_.SaveXml(), before);
  } else {
    EXPECT_EQ(host_.SaveXml(), before);
  }
}

// Two modes times five stages gives ten tests, named e.g. "Lm3Pass1".
INSTANTIATE_TEST_SUITE_P(
    Stages, RichDriverStop,
    testing::Combine(testing::Values(kLm2, kLm3),
                     testing::Values(StopCase{"Snapshots", u"Building HWPML2X unit snapshots", u"", false},
                                     StopCase{"Pass1", u"Pass 1 translating", u"", false},
                                     StopCase{"Pass2", u"Pass 2 formatting", u"", false},
                                     // pressed as pass 2 ends: the apply stage sees it first
                                     StopCase{"Apply", u"Pass 2 formatting (done", u"in-flight 0, pending 0", false},
                                     StopCase{"Formatting", u"Applying formatting", u"", true})),
    [](const auto& info) {
      // The test name is the mode prefix joined to the stage name.
      return std::string(std::get<0>(info.param) == kLm3 ? "Lm3" : "Lm2") + std::get<1>(info.param).name;
    });

// Whole runs through the handlers, as the host calls them.
TEST_P(RichDriverModes, TranslatesEveryLineKeepingItsFormattingAndASecondRunDoublesNoLink) {
  const int mode = GetParam();
  // Sets the account fields in the settings that the handler run reads.
  ChangeSettings([](OpenAISettings& s) {
    s.accountEmail = u"user@example.com";
    s.accountPassword = u"correct-horse-battery";
  });
  // Answers the target language dialog with French and confirms it.
  ui_.targetLanguageDialog = [](std::u16string& language) {
    language = u"French";
    return true;
  };
  // A larger document, from seed 7, than the failure tests use.
  LoadFormatted(60, 7);
  const auto before = Formats();
  DispatchPtr object = host_.HwpObject();
  CHwpObject hwp(object.get());
  // The handler the host calls for each action, not the core entry Run uses.
  const auto handler = mode == kLm3 ? OnUserActionVelaTranslate : OnUserActionTranslate2;
  EXPECT_EQ(handler(hwp), 1);
  ExpectNoMessages();
  EXPECT_EQ(Trace(mode, u"Status"), u"Completed");
  EXPECT_EQ(Trace(mode, u"Pass3FailedCount"), u"0");
  // A marker pen may come back with the same colour as shade as well; the link's own
  // colour and underline are carried only by Vela Translate's strict mode.
  const FormatTolerance tolerance{true, mode == kLm2};
  EXPECT_EQ(FormattingDifferences(before, Formats(), Translated, tolerance), "");

  // Rot13 applied to Rot13 text gives the source, so the second run is compared with the identity
  // transform, and a link doubled by it would show as a difference.
  EXPECT_EQ(handler(hwp), 1);  // rot13 twice: the source text again, every link once
  ExpectNoMessages();
  EXPECT_EQ(FormattingDifferences(before, Formats(), [](std::u16string_view t) { return std::u16string(t); }, tolerance),
            "");
  // After both handler runs the mode is kLm2 whichever handler ran.
  EXPECT_EQ(TranslateMode, kLm2);
}

INSTANTIATE_TEST_SUITE_P(Modes, RichDriverModes, testing::Values(kLm2, kLm3),
                         [](const auto& info) { return std::string(info.param == kLm3 ? "Lm3" : "Lm2"); });

}  // namespace
}  // namespace lumora_test
