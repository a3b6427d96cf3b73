// The translate action end to end: document host, reference service, registry.
#include <gtest/gtest.h>

#include "settings/redaction_rules.h"
#include "translate_fixture.h"

using namespace lumora_test;
using dochost::MakeDocument;

namespace {

// Four non-empty lines. With batchSize 2 they form two batches, Line-1..2 and Line-3..4, which the
// time-out and error tests rely on.
const std::vector<std::u16string> kFourLines{u"Hello world", u"Second line", u"Third one", u"Last words"};

std::vector<std::u16string> Rot13All(const std::vector<std::u16string>& lines) {
  std::vector<std::u16string> out;
  for (const auto& l : lines) out.push_back(Rot13(l));
  return out;
}

// The empty and all-space paragraphs are not sent or numbered: the three remaining lines become
// Line-1..3 of one request, because SetUp's batchSize is 25. Translate returns 1, and the log
// counts 3 lines, 3 updates, 3 applied.
TEST_F(TranslateFlowTest, WholeDocumentIsTranslatedLineByLine) {
  host_.SetDocument(MakeDocument({u"Hello world", u"", u"Second line", u"   ", u"Third one"}));
  EXPECT_EQ(Translate(), 1);
  EXPECT_EQ(Lines(), Rot13All({u"Hello world", u"Second line", u"Third one"}));
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(RequestCount(kRawPath), 1);
  EXPECT_NE(Prompt().find(u"Translate the provided Line-N entries into English.\r\n"), std::u16string::npos);
  EXPECT_NE(Prompt().find(u"[Page 1]\r\nLine-1: Hello world\r\nLine-2: Second line\r\nLine-3: Third one\r\n"),
            std::u16string::npos);
  EXPECT_TRUE(Logged(u"[OpenAI] Completed whole-document translation lines=3 updates=3 applied=3 bestEffort=0 skipped=0"));
  ASSERT_FALSE(ui_.progress.empty());
  EXPECT_EQ(ui_.progress.back().kind, ProgressEventKind::Close);
}

TEST_F(TranslateFlowTest, SelectionAcrossParagraphBreakKeepsTheUnselectedEnds) {
  host_.SetDocument(MakeDocument({u"Alpha beta gamma", u"delta epsilon zeta", u"untouched line"}));
  // From paragraph 0, position 6 to paragraph 1, position 13. "Alpha " stays before the selection
  // and " zeta" after it, so both boundary flags are expected in the log.
  Select(0, 0, 6, 1, 13);  // "beta gamma" .. "delta epsilon"
  Translate();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"Alpha " + Rot13(u"beta gamma"), Rot13(u"delta epsilon") + u" zeta",
                                                  u"untouched line"}));
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_NE(Prompt().find(u"Line-1: beta gamma\r\nLine-2: delta epsilon\r\n"), std::u16string::npos);
  EXPECT_TRUE(Logged(u"[OpenAI] Boundary trim enabled firstLine=1 hasPrefix=1 lastLine=2 hasSuffix=1"));
  EXPECT_TRUE(Logged(u"[OpenAI] Completed selection translation lines=1..2 count=2 updates=2 applied=2"));
}

// A selection inside one paragraph goes out as SELECTED_TEXT rather than Line-N records.
TEST_F(TranslateFlowTest, ExactShortSelectionReplacesOnlyTheSelection) {
  host_.SetDocument(MakeDocument({u"Hello big world", u"other"}));
  Select(0, 0, 6, 0, 9);
  // A snippet reply that still carries a Line-N record: the record's text is used.
  ArmFault(u"{\"path\":\"/v1/translate/raw\",\"kind\":\"override\",\"set\":{\"output_text\":\"Line-1: grande\"}}");
  Translate();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"Hello grande world", u"other"}));
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_NE(Prompt().find(u"Translate the following selected text into English.\r\n"), std::u16string::npos);
  EXPECT_NE(Prompt().find(u"\r\nSELECTED_TEXT:\r\nbig\r\n"), std::u16string::npos);
}

// A one-row, two-cell table is inserted after paragraph 1. Each cell gains a second paragraph, and
// only cell 0's two paragraphs are selected. The expected document clears cell 0 and refills it
// with the rotated text, so the whole-XML comparison proves that cell 1 and the text outside the
// table are untouched. It also proves that the table-to-string probe logged above leaves no trace.
TEST_F(TranslateFlowTest, TableCellSelectionUndoesTheProbeConversion) {
  dochost::Document doc = MakeDocument({u"Intro text", u"", u"Outro text"});
  const std::vector<int32_t> cells = dochost::AppendTable(doc, 0, 1, {{u"Alpha one", u"Beta one"}});
  dochost::AddParagraph(doc, cells[0], u"Alpha two");
  dochost::AddParagraph(doc, cells[1], u"Beta two");
  dochost::Document expected = doc;
  expected.lists[cells[0]].paras.clear();
  dochost::AddParagraph(expected, cells[0], Rot13(u"Alpha one"));
  dochost::AddParagraph(expected, cells[0], Rot13(u"Alpha two"));
  dochost::DocumentHost expectedHost;
  expectedHost.SetDocument(expected);
  host_.SetDocument(doc);
  // Position 9 is the length of "Alpha two", so the selection ends at the end of the cell's second
  // paragraph.
  Select(cells[0], 0, 0, 1, 9);
  Translate();
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(Logged(u"[OpenAI] TableTableToString probe: delimiterCount=1 estimatedCells=2 extractedFragments=2"));
  EXPECT_TRUE(Logged(u"reason=mapped from selection scan"));
  EXPECT_EQ(host_.SaveXml(), expectedHost.SaveXml());
}

// batchSize 1 turns the twelve lines into twelve separate requests. The test stops while one is
// held and then expects no write and no "Applying queued updates..." log.
TEST_F(TranslateFlowTest, StopDuringRequestsWritesNothing) {
  std::vector<std::u16string> twelve;
  for (int i = 1; i <= 12; ++i) twelve.push_back(Format16(u"Line number %d", i));
  host_.SetDocument(MakeDocument(twelve));
  const std::string before = host_.SaveXml();
  ChangeSettings([](OpenAISettings& s) { s.batchSize = 1; });
  StopWhileARequestIsHeld();
  Translate();
  EXPECT_EQ(host_.SaveXml(), before);
  EXPECT_TRUE(ui_.messages.empty());
  // Stop is only pressed once a request is held, so at least one request was made.
  EXPECT_GE(RequestCount(kRawPath), 1);
  EXPECT_LE(RequestCount(kRawPath), 5);  // the five launched before Stop; none after
  EXPECT_FALSE(Logged(u"[OpenAI] Applying queued updates..."));
}

TEST_F(TranslateFlowTest, MissingLinesOnEveryAttemptApplyTheBestPartialResult) {
  host_.SetDocument(MakeDocument(kFourLines));
  ArmFault(u"{\"path\":\"/v1/translate/raw\",\"drop_lines\":[2],\"times\":3}");
  Translate();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{Rot13(kFourLines[0]), kFourLines[1], Rot13(kFourLines[2]),
                                                  Rot13(kFourLines[3])}));
  EXPECT_EQ(RequestCount(kRawPath), 3);
  EXPECT_EQ(Prompt(0).find(u"RETRY GUIDANCE"), std::u16string::npos);
  EXPECT_NE(Prompt(1).find(u"RETRY GUIDANCE FROM PRIOR ATTEMPT FAILURE:\r\nMissing Line-N updates; retrying "
                           u"translation.\r\nRe-translate the same Line-N entries now.\r\n"),
            std::u16string::npos);
  EXPECT_TRUE(Logged(u"lines=4 updates=3 applied=3 bestEffort=1 skipped=0"));
  ExpectUntranslatedNotice({2}, 4);
}

TEST_F(TranslateFlowTest, TimeOutOnEveryAttemptSkipsTheBatch) {
  host_.SetDocument(MakeDocument(kFourLines));
  ChangeSettings([](OpenAISettings& s) { s.batchSize = 2; });
  // The first batch is held until the client gives up, on every attempt; the healthy
  // batch has the same time-out as every request of the suite.
  ArmFault(u"{\"path\":\"/v1/translate/raw\",\"kind\":\"hold\",\"gate\":\"never\",\"match\":\"Line-1:\",\"times\":3}");
  Translate();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{kFourLines[0], kFourLines[1], Rot13(kFourLines[2]),
                                                  Rot13(kFourLines[3])}));
  EXPECT_EQ(RequestCount(kRawPath), 4);
  EXPECT_TRUE(Logged(u"lines=4 updates=2 applied=2 bestEffort=0 skipped=1"));
  ExpectUntranslatedNotice({1, 2}, 4);
}

// The 500 matches only the Line-3 batch, yet nothing is written even though batch one succeeded.
// Two requests, one per batch, show that the failing batch is not retried.
TEST_F(TranslateFlowTest, NonTimeOutErrorInOneBatchAppliesNothing) {
  host_.SetDocument(MakeDocument(kFourLines));
  const std::string before = host_.SaveXml();
  ChangeSettings([](OpenAISettings& s) { s.batchSize = 2; });
  ArmFault(u"{\"path\":\"/v1/translate/raw\",\"kind\":\"status\",\"status\":500,\"match\":\"Line-3:\","
           u"\"body\":{\"error\":{\"code\":\"UPSTREAM\",\"message\":\"upstream broke\"}}}");
  Translate();
  EXPECT_EQ(host_.SaveXml(), before);
  EXPECT_EQ(RequestCount(kRawPath), 2);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, u"Translate (Lumora) error");
  EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Error);
  EXPECT_FALSE(ui_.messages[0].text.empty());
}

// A literal rule for "Acme Corp" plus automatic e-mail redaction. Neither value may appear in the
// prompt, which carries placeholders and the instruction to keep them. Both values come back
// verbatim between rotated words.
TEST_F(TranslateFlowTest, RedactedTextNeverReachesTheServiceAndIsRestored) {
  RedactionRules rules;
  rules.rules.push_back({u"Acme Corp", u""});
  rules.autoRedactEmail = true;
  std::u16string error;
  ASSERT_TRUE(SaveRedactionRules(rules, error)) << Utf16ToUtf8(error);
  host_.SetDocument(MakeDocument({u"Call Acme Corp today", u"Mail bob@example.com now"}));
  Translate();
  const std::u16string prompt = Prompt();
  EXPECT_EQ(prompt.find(u"Acme Corp"), std::u16string::npos);
  EXPECT_EQ(prompt.find(u"bob@example.com"), std::u16string::npos);
  EXPECT_NE(prompt.find(u"Do not translate, reformat, split, or alter placeholders"), std::u16string::npos);
  EXPECT_NE(prompt.find(u"{{REDACTED_1}}"), std::u16string::npos);
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{Rot13(u"Call ") + u"Acme Corp " + Rot13(u"today"),
                                                  Rot13(u"Mail ") + u"bob@example.com " + Rot13(u"now")}));
}

// The variable's value " Yes " has surrounding spaces and there is no access token. Fake mode
// still applies, prefixes each line with "[FAKE] ", and no request is counted.
TEST_F(TranslateFlowTest, FakeModeSendsNothing) {
  env_.env().variables[u"LUMORA_FAKE_TRANSLATION"] = u" Yes ";
  ChangeSettings([](OpenAISettings& s) { s.accessToken.clear(); });
  host_.SetDocument(MakeDocument({u"one", u"two"}));
  Translate();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"[FAKE] one", u"[FAKE] two"}));
  EXPECT_EQ(RequestCount(u""), 0);
  EXPECT_TRUE(Logged(u"[OpenAI] Fake translation mode enabled."));
}

// Without a token or account e-mail, the run ends after one message and before any progress event.
// rfind(..., 0) == 0 is a prefix test on the message text.
TEST_F(TranslateFlowTest, MissingSessionStopsBeforeAnyDialog) {
  ChangeSettings([](OpenAISettings& s) {
    s.accessToken.clear();
    s.accountEmail.clear();
  });
  host_.SetDocument(MakeDocument({u"one"}));
  Translate();
  EXPECT_EQ(Lines(), std::vector<std::u16string>{u"one"});
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, u"Lumora");
  EXPECT_EQ(ui_.messages[0].text.rfind(u"Lumora account authentication is not ready.\r\nOpen 'Lumora Settings' and "
                                       u"sign in.\r\n\r\n", 0),
            0u);
  EXPECT_TRUE(ui_.progress.empty());
}

// One run that ends with a single information message and no document change. `requests` is the
// expected number of raw requests.
struct EmptyRunCase {
  const char* name;
  std::vector<std::u16string> paragraphs;
  const char16_t* fault;  // armed before the run, or null
  int requests;
  const char16_t* message;
};

class EmptyRunTable : public TranslateFlowTest, public testing::WithParamInterface<EmptyRunCase> {};

TEST_P(EmptyRunTable, EndsWithOneMessageAndNoChange) {
  const EmptyRunCase& c = GetParam();
  host_.SetDocument(MakeDocument(c.paragraphs));
  const std::string before = host_.SaveXml();
  // A null fault means the run must end before reaching the service.
  if (c.fault) ArmFault(c.fault);
  Translate();
  EXPECT_EQ(host_.SaveXml(), before);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, u"Translate (Lumora)");
  EXPECT_EQ(ui_.messages[0].text, c.message);
  EXPECT_EQ(RequestCount(kRawPath), c.requests);
  ASSERT_FALSE(ui_.progress.empty());
  EXPECT_EQ(ui_.progress.back().kind, ProgressEventKind::Close);
}

// "NoParagraphs" has only blank paragraphs, so no request is made. "NothingParsed" drops the only
// line on each of three attempts, so there are 3 requests and no updates.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyRunTable,
    testing::Values(EmptyRunCase{"NoParagraphs", {u"", u"  "}, nullptr, 0, u"No non-empty paragraphs found."},
                    EmptyRunCase{"NothingParsed", {u"only line"},
                                 u"{\"path\":\"/v1/translate/raw\",\"drop_lines\":[1],\"times\":3}", 3,
                                 u"No updates were parsed from the translation output. Nothing will be applied."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
