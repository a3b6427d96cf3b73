// The translate action's less common paths: Stop and fallback of the exact
// selection, and unreadable redaction rules.
#include <gtest/gtest.h>

#include "settings/redaction_rules.h"
#include "translate_fixture.h"

using namespace lumora_test;
using dochost::MakeDocument;

namespace {

// The selection is the same kind of short selection whose prompt the flow tests check for
// SELECTED_TEXT, so the Stop lands during that single request. Passing the acknowledgement keeps
// the request held until the run has shown that status. Without it, the reply could arrive before
// the status check below has anything to find.
TEST_F(TranslateFlowTest, StopWhileTheSnippetRequestRunsWritesNothing) {
  host_.SetDocument(MakeDocument({u"Hello big world"}));
  // In list 0, paragraph 0, positions 6..9 of "Hello big world" cover exactly "big".
  Select(0, 0, 6, 0, 9);
  const std::string before = host_.SaveXml();
  StopWhileARequestIsHeld(u"Stopping after current translation request");
  Translate();
  EXPECT_EQ(host_.SaveXml(), before);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(RequestCount(kRawPath), 1);
  bool stopping = false;
  // Each progress event is scanned because later events, such as the closing one, follow the
  // acknowledgement; find(...) == 0 is a prefix test.
  for (const ProgressEvent& e : ui_.progress) stopping |= e.status.find(u"Stopping after current translation request") == 0;
  EXPECT_TRUE(stopping);
  EXPECT_EQ(ui_.progress.back().kind, ProgressEventKind::Close);
}

TEST_F(TranslateFlowTest, LostSelectionFallsBackToTheMappedLine) {
  host_.SetDocument(MakeDocument({u"first line", u"Hello big world"}));
  Select(0, 1, 6, 1, 9);
  // The request waits at the service until the user has clicked into the document.
  ArmFault(u"{\"path\":\"/v1/translate/raw\",\"kind\":\"override\",\"set\":{\"output_text\":\"grande\"},"
           u"\"gate\":\"click\"}");
  // `clicked` is a mutable capture, so Cancel and the gate release happen once. Pumps before the
  // request reaches the gate (HeldAt == 0) do nothing.
  ui_.onPump = [this, clicked = false]() mutable {
    if (clicked || HeldAt(u"click") == 0) return;
    DispatchPtr object = host_.HwpObject();
    CHwpObject(object.get()).Run(u"Cancel");
    ReleaseGate(u"click");
    clicked = true;
  };
  Translate();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"first line", u"Hello grande world"}));
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(Logged(u"[OpenAI] Exact selection replace failed; fallback line replace succeeded."));
}

// A 500 reply with an UPSTREAM error body for the one snippet request. The document stays
// byte-identical and one error box is shown. A count of exactly one request shows this error is
// not retried.
TEST_F(TranslateFlowTest, SnippetErrorIsShownAndNothingWritten) {
  host_.SetDocument(MakeDocument({u"Hello big world"}));
  Select(0, 0, 6, 0, 9);
  const std::string before = host_.SaveXml();
  ArmFault(u"{\"path\":\"/v1/translate/raw\",\"kind\":\"status\",\"status\":500,"
           u"\"body\":{\"error\":{\"code\":\"UPSTREAM\",\"message\":\"upstream broke\"}}}");
  Translate();
  EXPECT_EQ(host_.SaveXml(), before);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, u"Translate (Lumora) error");
  EXPECT_EQ(RequestCount(kRawPath), 1);
}

// One row of the table: the Yes/No answer given to the reset prompt, and whether "Hello world"
// should come out rotated.
struct RulesCase {
  const char* name;
  MessageAnswer answer;
  bool translated;
};

class UnreadableRulesTable : public TranslateFlowTest, public testing::WithParamInterface<RulesCase> {};

TEST_P(UnreadableRulesTable, AskToResetThenGoOnOrCancel) {
  const RulesCase& c = GetParam();
  // Four raw bytes stored as the rules value, which the rules load cannot read, so the run must
  // ask before doing anything else.
  Registry().SetValue(kRedactKey, kRulesValueName, RegBinary({1, 2, 3, 4}));
  host_.SetDocument(MakeDocument({u"Hello world"}));
  // The answer is queued before the run so the prompt consumes it instead of blocking.
  ui_.answers.push_back(c.answer);
  Translate();
  ASSERT_FALSE(ui_.messages.empty());
  EXPECT_EQ(ui_.messages[0].title, u"Redaction Rules");
  EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Warning);
  EXPECT_EQ(ui_.messages[0].buttons, MessageButtons::YesNo);
  EXPECT_NE(ui_.messages[0].text.find(u"\r\n\r\nChoose YES to reset redaction rules and continue.\r\nChoose NO to "
                                      u"cancel translation."),
            std::u16string::npos);
  // Only the prompt itself: neither answer may be followed by another message box.
  EXPECT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(Lines(), std::vector<std::u16string>{c.translated ? Rot13(u"Hello world") : u"Hello world"});
  // Yes resets the rules and removes the stored value; No leaves the unreadable value in place.
  EXPECT_EQ(Registry().GetValue(kRedactKey, kRulesValueName).has_value(), !c.translated);
  EXPECT_EQ(Logged(u"[OpenAI] Redaction settings load canceled translation."), !c.translated);
}

// The lambda turns each case's name into the gtest parameter name, giving
// Cases/UnreadableRulesTable.AskToResetThenGoOnOrCancel/ResetAndContinue and .../Cancel.
INSTANTIATE_TEST_SUITE_P(Cases, UnreadableRulesTable,
                         testing::Values(RulesCase{"ResetAndContinue", MessageAnswer::Yes, true},
                                         RulesCase{"Cancel", MessageAnswer::No, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
