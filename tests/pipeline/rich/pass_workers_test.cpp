// The pass-1 batch worker and the pass-2 worker against the reference service,
// whose pseudo-translation is predictable (ASCII letters rotated by 13, tokens
// kept), with its faults: lost, doubled, reordered and upper-case lines, time-outs,
// failures, a changed character and unparsable HTML.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "markup/line_html.h"
#include "pipeline/rich/pass1_batch.h"
#include "pipeline/rich/pass2_format.h"
#include "service/json.h"
#include "service/reference_service.h"
#include "support/test_environment.h"

namespace {

using lumora_test::ArmFault;
using lumora_test::Control;
using lumora_test::LoggedRequest;
using lumora_test::RequestCount;

// Service paths of the two passes, used to arm faults and read the request log.
constexpr char16_t kPass1Path[] = u"/v2/translate/pass1";
constexpr char16_t kPass2Path[] = u"/v2/format/pass2";
// Longer than the test transport's time-out: the request times out unanswered.
constexpr char16_t kStall[] = u"\"kind\":\"stall_body\",\"partial_bytes\":0";

// The service's translation: letters rotated by 13 outside [[tokens]] and {{placeholders}}.
std::u16string Translated(std::u16string_view text) {
  // Mirrors the service: the flag turns on when "[[" or "{{" starts at i and off when "]]" or "}}"
  // does, so token text is kept while other ASCII letters rotate by 13, e.g. "Hi [[LINK_1]] yo"
  // becomes "Uv [[LINK_1]] lb". Other characters are unchanged and the length never changes.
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

std::vector<RichUnit> MakeUnits(int count, int firstLine = 1) {
  std::vector<RichUnit> units(count);
  for (int i = 0; i < count; ++i) {
    units[i].unit.line = firstLine + i;
    units[i].pass1InputText = Format16(u"Unit %d says hello [[LINK_%d]] to {{REDACTED_%d}}", i + 1, i + 1, i + 1);
  }
  return units;
}

// The modes' retry policies: the second action tries once and stops the run; the
// third retries after a time-out and falls back to the source.
struct Policy {
  // Whether a failed batch or request may fall back to its source instead of failing.
  bool fallback;
  // Attempts allowed per request; a retry happens only after a time-out.
  int attempts;
};
// kLm2 makes one attempt with no fallback; kLm3 allows a second attempt and a source fallback.
constexpr Policy kLm2{false, 1};
constexpr Policy kLm3{true, 2};

class PassWorkersTest : public lumora_test::ReferenceServiceTest {
 protected:
  void SetUp() override {
    ReferenceServiceTest::SetUp();
    // Stops when the base setup already failed, so the rest never runs against a missing service.
    if (HasFatalFailure()) return;
    settings_.apiBaseUrl = lumora_test::ServiceBaseUrl(lumora_test::Scheme::Http);
    settings_.deviceId = u"device-passes";
    SignIn();
    params_.targetLanguage = u"Korean";
    params_.sharedJobId = u"hwp-42-7";
  }

  // Asks the service's control endpoint to issue a token for the same device id the settings
  // carry.
  void SignIn() {
    settings_.accessToken =
        JsonGetString(Control(u"issue", u"{\"email\":\"user@example.com\",\"device_id\":\"device-passes\"}"),
                      u"access_token");
  }
  // A fresh service (no faults, empty log) and a token it knows.
  void Restart() {
    lumora_test::ResetService();
    SignIn();
  }

  // Splits the units into batches and builds one job per batch with the shared request params, a
  // translator over the current settings, and the policy's fallback and attempt limit.
  std::vector<Lm2Pass1BatchJob> Jobs(const std::vector<RichUnit>& units, Policy policy) {
    return MakePass1BatchJobs(BuildPass1Batches(units), params_, MakePass1Translator(settings_), policy.fallback,
                              policy.attempts);
  }

  Lm2Pass2Job Pass2Job(std::u16string locked, std::u16string sourceHtml, Policy policy) {
    Lm2Pass2Job job;
    // An arbitrary index, checked later to come back unchanged in the outcome.
    job.unitIndex = 3;
    job.lockedTranslatedText = std::move(locked);
    job.sourceReferenceHtml = std::move(sourceHtml);
    job.format = MakePass2Formatter(settings_);
    job.allowSourceFallback = policy.fallback;
    job.maxAttempts = policy.attempts;
    return job;
  }

  // The lines a complete, successful batch should yield: each unit's line number mapped to the
  // service's translation.
  LineBlockMap Expected(const std::vector<RichUnit>& units) {
    LineBlockMap lines;
    for (const RichUnit& u : units) lines[u.unit.line] = Translated(u.pass1InputText);
    return lines;
  }

  // The lines a source fallback should yield: each unit's untranslated input.
  LineBlockMap Source(const std::vector<RichUnit>& units) {
    LineBlockMap lines;
    for (const RichUnit& u : units) lines[u.unit.line] = u.pass1InputText;
    return lines;
  }

  lumora_test::ScopedRegistry registry_;
  lumora_test::ScopedEnvironment env_;
  OpenAISettings settings_;
  Pass1RequestParams params_;
};

// --- pass 1 -------------------------------------------------------------------

TEST_F(PassWorkersTest, Pass1BatchTranslatesEveryLineWithTheSharedJobId) {
  const std::vector<RichUnit> units = MakeUnits(3, 7);
  const std::vector<Lm2Pass1BatchJob> jobs = Jobs(units, kLm2);
  ASSERT_EQ(jobs.size(), 1u);
  const Lm2Pass1BatchOutcome outcome = RunPass1Batch(jobs[0]);
  EXPECT_TRUE(outcome.ok) << Utf16ToUtf8(outcome.errorCode);
  EXPECT_EQ(outcome.lines, Expected(units));
  EXPECT_EQ(outcome.attempts, 1);
  EXPECT_FALSE(outcome.timedOutSeen);
  EXPECT_FALSE(outcome.sourceFallbackUsed);
  EXPECT_EQ(outcome.errorCode, u"");
  // The response block is rebuilt from the parsed lines, not kept verbatim from the reply.
  EXPECT_EQ(outcome.responseLineBlock, BuildLineBlock(Expected(units)));

  const std::u16string body = JsonGetString(LoggedRequest(kPass1Path), u"body");
  EXPECT_EQ(JsonGetString(body, u"lineBlock"), BuildPass1RequestBlock(units));
  // The job id is sent under both key spellings.
  EXPECT_EQ(JsonGetString(body, u"job_id"), u"hwp-42-7");
  EXPECT_EQ(JsonGetString(body, u"jobId"), u"hwp-42-7");
  EXPECT_EQ(JsonGetString(body, u"targetLang"), u"Korean");
  EXPECT_EQ(JsonGetString(body, u"sourceLang"), u"auto");
}

TEST_F(PassWorkersTest, Pass1ReadsUpperCaseReorderedAndDoubledLines) {
  const std::vector<RichUnit> units = MakeUnits(4);
  ArmFault(uR"({"path":"/v2/translate/pass1","kind":"upper_headers","upper_headers":true,)"
           uR"("duplicate_lines":[2],"reorder_lines":[1]})");
  const Lm2Pass1BatchOutcome outcome = RunPass1Batch(Jobs(units, kLm2)[0]);
  EXPECT_TRUE(outcome.ok) << Utf16ToUtf8(outcome.errorCode);
  // Of two entries for the same line, the later one wins; the earlier, stale copy is still
  // untranslated.
  EXPECT_EQ(outcome.lines, Expected(units)) << "the later of two line-2 entries is the translation";
  EXPECT_EQ(outcome.responseLineBlock.rfind(u"[LINE-1]: ", 0), std::u16string::npos) << "line 1 was moved";
  EXPECT_NE(outcome.responseLineBlock.find(u"[LINE-2]: Unit 2"), std::u16string::npos) << "the stale copy was sent";
}

TEST_F(PassWorkersTest, Pass1MissingLineFailsTheBatchOrFallsBackToItsSource) {
  const std::vector<RichUnit> units = MakeUnits(3);
  for (const Policy policy : {kLm2, kLm3}) {
    SCOPED_TRACE(policy.fallback ? "third action" : "second action");
    Restart();
    // A times of -1 keeps the fault for every request, so a retry would also miss the line.
    ArmFault(uR"({"path":"/v2/translate/pass1","kind":"drop_lines","drop_lines":[2],"times":-1})");
    const Lm2Pass1BatchOutcome outcome = RunPass1Batch(Jobs(units, policy)[0]);
    // Even kLm3's two attempts are not used: only a time-out leads to a retry.
    EXPECT_EQ(outcome.attempts, 1) << "an incomplete reply is not retried";
    EXPECT_EQ(RequestCount(kPass1Path), 1);
    EXPECT_FALSE(outcome.timedOutSeen);
    if (!policy.fallback) {
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.errorCode, u"pass1_batch_missing_line_2");
      // On failure the raw reply is kept in the outcome for the error report.
      EXPECT_NE(outcome.responseLineBlock.find(u"[Line-3]: "), std::u16string::npos) << "the reply is kept";
      continue;
    }
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(outcome.sourceFallbackUsed);
    EXPECT_EQ(outcome.fallbackReason, u"pass1_batch_missing_line_2");
    EXPECT_EQ(outcome.errorCode, u"pass1_api_failed_fallback_source");
    EXPECT_EQ(outcome.lines, Source(units)) << "the whole batch falls back, not only the missing line";
    // After a fallback the response block equals the request block, i.e. the source text.
    EXPECT_EQ(outcome.responseLineBlock, BuildPass1RequestBlock(units));
  }
}

TEST_F(PassWorkersTest, Pass1RetriesOnlyAfterATimeOutAndOnlyWhenAllowed) {
  const std::vector<RichUnit> units = MakeUnits(2);
  // The stall applies once, so the second attempt gets a full reply.
  ArmFault(u"{\"path\":\"/v2/translate/pass1\"," + std::u16string(kStall) + u"}");
  const Lm2Pass1BatchOutcome lm3 = RunPass1Batch(Jobs(units, kLm3)[0]);
  EXPECT_TRUE(lm3.ok) << Utf16ToUtf8(lm3.errorCode);
  EXPECT_EQ(lm3.attempts, 2);
  EXPECT_TRUE(lm3.timedOutSeen);
  EXPECT_FALSE(lm3.sourceFallbackUsed);
  EXPECT_EQ(lm3.lines, Expected(units));
  EXPECT_EQ(RequestCount(kPass1Path), 2);

  Restart();
  ArmFault(u"{\"path\":\"/v2/translate/pass1\"," + std::u16string(kStall) + u"}");
  const Lm2Pass1BatchOutcome lm2 = RunPass1Batch(Jobs(units, kLm2)[0]);
  EXPECT_FALSE(lm2.ok);
  EXPECT_EQ(lm2.attempts, 1);
  EXPECT_TRUE(lm2.timedOutSeen);
  EXPECT_NE(lm2.errorCode, u"");
  // kLm2 passes on the transport's own error text instead of a pass-1 code.
  EXPECT_EQ(lm2.errorCode.find(u"pass1_"), std::u16string::npos) << "the transport's own text: "
                                                                   << Utf16ToUtf8(lm2.errorCode);
  EXPECT_EQ(RequestCount(kPass1Path), 1);
}

TEST_F(PassWorkersTest, Pass1FallbackNamesWhyTheSourceWasUsed) {
  const std::vector<RichUnit> units = MakeUnits(2);
  // times 2 stalls both attempts, so kLm3 falls back with the time-out code.
  ArmFault(u"{\"path\":\"/v2/translate/pass1\",\"times\":2," + std::u16string(kStall) + u"}");
  const Lm2Pass1BatchOutcome timedOut = RunPass1Batch(Jobs(units, kLm3)[0]);
  EXPECT_TRUE(timedOut.ok);
  EXPECT_EQ(timedOut.attempts, 2);
  EXPECT_TRUE(timedOut.sourceFallbackUsed);
  EXPECT_EQ(timedOut.errorCode, u"pass1_timeout_retry_failed_fallback_source");
  EXPECT_NE(timedOut.fallbackReason, u"");
  EXPECT_EQ(timedOut.lines, Source(units));

  Restart();
  // The 500 is not a time-out, so kLm3 falls back at once, with the reason built as "HTTP status:
  // code: message".
  ArmFault(uR"({"path":"/v2/translate/pass1","kind":"status","status":500,"body":{"code":"E","message":"boom"}})");
  const Lm2Pass1BatchOutcome failed = RunPass1Batch(Jobs(units, kLm3)[0]);
  EXPECT_TRUE(failed.ok);
  EXPECT_EQ(failed.attempts, 1) << "a failure that did not time out is not retried";
  EXPECT_EQ(failed.errorCode, u"pass1_api_failed_fallback_source");
  EXPECT_EQ(failed.fallbackReason, u"HTTP 500: E: boom");
  EXPECT_EQ(RequestCount(kPass1Path), 1);
}

TEST_F(PassWorkersTest, Pass1ReplyWithoutHeadersIsAParseFailure) {
  // The reply's lineBlock is replaced with text that has no line headers at all.
  ArmFault(uR"({"path":"/v2/translate/pass1","kind":"override","set":{"lineBlock":"Sorry, I cannot."}})");
  const Lm2Pass1BatchOutcome outcome = RunPass1Batch(Jobs(MakeUnits(2), kLm2)[0]);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.errorCode, u"pass1_batch_parse_failed");
  EXPECT_EQ(outcome.responseLineBlock, u"Sorry, I cannot.");
}

TEST_F(PassWorkersTest, TwentySixUnitsMakeTwoBatchesCombinedInOrder) {
  const std::vector<RichUnit> units = MakeUnits(26, 3);
  const std::vector<Lm2Pass1BatchJob> jobs = Jobs(units, kLm2);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].lineNumbers.size(), 25u);
  ASSERT_EQ(jobs[1].lineNumbers, std::vector<int32_t>{28});
  // Batch indexes count from zero.
  EXPECT_EQ(jobs[1].batchIndex, 1u);
  EXPECT_EQ(jobs[1].lineBlock, FormatLineBlockEntry(28, units[25].pass1InputText));
  // Joining the batch blocks with CRLF gives the block for all units, so splitting loses and
  // reorders nothing.
  EXPECT_EQ(jobs[0].lineBlock + u"\r\n" + jobs[1].lineBlock, BuildPass1RequestBlock(units));

  // Completed out of order, stored by batch index.
  std::vector<Lm2Pass1BatchOutcome> outcomes(2);
  outcomes[1] = RunPass1Batch(jobs[1]);
  outcomes[0] = RunPass1Batch(jobs[0]);
  // Outcomes are matched to jobs by position, so the run order above does not matter.
  const Pass1Combination combined = CombinePass1Outcomes(jobs, outcomes);
  ASSERT_TRUE(combined.ok) << Utf16ToUtf8(combined.error);
  EXPECT_EQ(combined.lines, Expected(units));
  // One line record per line across both batches.
  EXPECT_EQ(combined.lineRecords.size(), 26u);
  // The final block is written in unit order from the combined lines.
  const Pass1ResponseBlock response = BuildPass1ResponseBlock(combined.lines, units);
  ASSERT_TRUE(response.ok);
  EXPECT_EQ(response.block, BuildLineBlock(Expected(units)));
  EXPECT_EQ(RequestCount(kPass1Path), 2);
}

TEST_F(PassWorkersTest, FailedSecondBatchNamesItselfInTheRunError) {
  const std::vector<RichUnit> units = MakeUnits(27);
  ArmFault(uR"({"path":"/v2/translate/pass1","kind":"drop_lines","drop_lines":[26],"match":"[Line-26]:"})");
  const std::vector<Lm2Pass1BatchJob> jobs = Jobs(units, kLm2);
  const std::vector<Lm2Pass1BatchOutcome> outcomes{RunPass1Batch(jobs[0]), RunPass1Batch(jobs[1])};
  EXPECT_TRUE(outcomes[0].ok);
  const Pass1Combination combined = CombinePass1Outcomes(jobs, outcomes);
  EXPECT_FALSE(combined.ok);
  EXPECT_EQ(combined.error, u"Pass1 batch 2/2 failed (2 lines): pass1_batch_missing_line_26");
}

TEST(Pass1Combine, CountsRetriesAndFallbacksAndStopsAtTheFirstFailure) {
  std::vector<Lm2Pass1BatchJob> jobs(4);
  jobs[0].lineNumbers = {1, 2};
  jobs[1].lineNumbers = {3};
  jobs[2].lineNumbers = {4, 5, 6};
  jobs[3].lineNumbers = {7};
  std::vector<Lm2Pass1BatchOutcome> outcomes(4);
  // Fields go by declaration order; the expectations below show the fifth is latency and the
  // seventh the attempt count.
  outcomes[0] = {0, true, u"", u"", 10, {{1, u"a"}, {2, u"b"}}, 2, true, false, u""};
  outcomes[1] = {1, true, u"pass1_api_failed_fallback_source", u"", 5, {{3, u"c"}}, 0, false, true, u"HTTP 502: x"};
  outcomes[2] = {2, false, u"", u"", 7, {}, 1, false, false, u""};
  outcomes[3] = {3, true, u"", u"", 1, {{7, u"g"}}, 1, false, false, u""};
  const Pass1Combination c = CombinePass1Outcomes(jobs, outcomes);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, u"Pass1 batch 3/4 failed (3 lines): pass1_batch_failed") << "an empty code becomes the generic one";
  EXPECT_EQ(c.lines, (LineBlockMap{{1, u"a"}, {2, u"b"}, {3, u"c"}}));
  // 10 + 5 + 7 = 22: batch 4's latency after the failure is not added.
  EXPECT_EQ(c.latencyTotalMs, 22u);
  // Only batch 1's second attempt counts as a retry.
  EXPECT_EQ(c.retryCount, 1u);
  EXPECT_EQ(c.sourceFallbackBatchCount, 1u);
  EXPECT_EQ(c.sourceFallbackLineCount, 1u);
  ASSERT_EQ(c.lineRecords.size(), 6u);
  EXPECT_EQ(c.lineRecords[0].attempts, 2);
  EXPECT_EQ(c.lineRecords[2].attempts, 1) << "zero attempts are recorded as one";
  EXPECT_TRUE(c.lineRecords[2].sourceFallbackUsed);
  EXPECT_EQ(c.lineRecords[2].sourceFallbackReason, u"HTTP 502: x");

  // With only the first outcome given, batch 2 has none and fails with the generic code and its
  // one line.
  const Pass1Combination short1 = CombinePass1Outcomes(jobs, std::span(outcomes).first(1));
  EXPECT_EQ(short1.error, u"Pass1 batch 2/4 failed (1 lines): pass1_batch_failed") << "a batch without an outcome";
}

TEST(Pass1Combine, ResponseBlockFollowsUnitOrderAndNamesAMissingLine) {
  std::vector<RichUnit> units = MakeUnits(3, 4);
  const Pass1ResponseBlock ok = BuildPass1ResponseBlock({{6, u"f"}, {4, u"d"}, {5, u"e"}, {9, u"x"}}, units);
  ASSERT_TRUE(ok.ok);
  EXPECT_EQ(ok.block, u"[Line-4]: d\r\n[Line-5]: e\r\n[Line-6]: f");
  // A unit line with no entry fails the block and is named in the error.
  const Pass1ResponseBlock missing = BuildPass1ResponseBlock({{4, u"d"}, {6, u"f"}}, units);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, u"Pass 1 batched response is missing [Line-5].");
  EXPECT_EQ(BuildFakePass1ResponseBlock(std::span(units).first(1)), u"[Line-4]: [FAKE] " + units[0].pass1InputText);
}

// --- pass 2 -------------------------------------------------------------------

const std::u16string kSourceHtml =
    u"Plain <b>bold words</b> and <span style=\"color:#FF0000;\">red &amp; hot</span> end";
// The plain text of kSourceHtml after tags are removed and &amp; is decoded, then translated.
const std::u16string kLocked = Translated(u"Plain bold words and red & hot end");

TEST_F(PassWorkersTest, Pass2CarriesTheSourceMarkupAndIsAccepted) {
  const Lm2Pass2Outcome outcome = RunPass2Request(Pass2Job(kLocked, kSourceHtml, kLm2));
  ASSERT_TRUE(outcome.ok) << Utf16ToUtf8(outcome.error);
  EXPECT_EQ(outcome.unitIndex, 3u);
  EXPECT_EQ(outcome.attempts, 1);
  // Tags, attributes and the entity stay as in the source; only the letters between them are
  // rotated.
  EXPECT_EQ(outcome.formattedHtml,
            u"Cynva <b>obyq jbeqf</b> naq <span style=\"color:#FF0000;\">erq &amp; ubg</span> raq");
  EXPECT_TRUE(outcome.appliedAnyFormatting);
  EXPECT_EQ(outcome.httpStatus, 200u);
  const std::u16string body = JsonGetString(LoggedRequest(kPass2Path), u"body");
  EXPECT_EQ(JsonGetString(body, u"lockedTranslatedText"), kLocked);
  EXPECT_EQ(JsonGetString(body, u"sourceReferenceHtml"), kSourceHtml);
  // The request names "word" as its host app.
  EXPECT_EQ(JsonGetString(body, u"hostApp"), u"word");

  RichUnit unit;
  unit.lockedTranslation = kLocked;
  unit.pass3SourceText = kLocked;
  // Returns true on acceptance and makes the formatted HTML the unit's pass-3 source.
  EXPECT_TRUE(ApplyPass2Outcome(unit, outcome));
  EXPECT_TRUE(unit.pass2Accepted);
  EXPECT_FALSE(unit.pass2Rejected);
  EXPECT_EQ(unit.pass3SourceText, outcome.formattedHtml);
  EXPECT_EQ(unit.pass2RejectReason, u"");
}

// Every character of the translation carries its source twin's style: flags, size
// and colours written absolutely, spaces inside a run, part of a word, nesting.
TEST_F(PassWorkersTest, Pass2CarriesEveryStyleOntoItsTwinCharacters) {
  HtmlSpanStyle plain, bold, boldRed, italicUnder, strikeBig, shaded, partial;
  bold.bold = 1;
  boldRed = bold;
  boldRed.hasTextColor = true;
  boldRed.textColor = 0x0000FF;
  italicUnder.italic = 1;
  italicUnder.underline = 1;
  strikeBig.strike = 1;
  strikeBig.hasFontSize = true;
  strikeBig.fontSizePt = 14;
  shaded.hasBackColor = true;
  shaded.backColor = 0x00FFFF;
  partial.italic = 1;
  const std::u16string text = u"Mixed very important words, then shaded text & more.";
  //                            0     6                   26     33     40  44
  const std::vector<StyledSpan> spans{{0, 6, plain},       {6, 10, bold},    {10, 11, boldRed},
                                      {11, 20, boldRed},   {20, 27, italicUnder}, {27, 33, strikeBig},
                                      {33, 40, shaded},    {40, 42, partial}, {42, 52, plain}};
  // The source HTML is built from these spans, so each style appears as markup.
  const std::u16string sourceHtml = BuildLineHtml(text, spans, HtmlSpanStyle{});
  const std::u16string locked = Translated(text);
  const Lm2Pass2Outcome outcome = RunPass2Request(Pass2Job(locked, sourceHtml, kLm2));
  ASSERT_TRUE(outcome.ok) << Utf16ToUtf8(outcome.error);
  // The reply must first pass the local check against the locked text.
  ASSERT_TRUE(CheckPass2Html(outcome.formattedHtml, locked).accepted) << Utf16ToUtf8(outcome.formattedHtml);
  const ParsedHtml source = ParseFormattedHtml(sourceHtml);
  const ParsedHtml carried = ParseFormattedHtml(outcome.formattedHtml);
  // The rotation keeps every character at its offset, so each carried span must start, end and be
  // styled exactly as its source twin.
  ASSERT_EQ(source.spans.size(), carried.spans.size()) << Utf16ToUtf8(outcome.formattedHtml);
  for (size_t i = 0; i < source.spans.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(carried.spans[i].start, source.spans[i].start);
    EXPECT_EQ(carried.spans[i].end, source.spans[i].end);
    EXPECT_TRUE(StyleEquals(carried.spans[i].style, source.spans[i].style))
        << Utf16ToUtf8(StyleSummary(carried.spans[i].style)) << " vs "
        << Utf16ToUtf8(StyleSummary(source.spans[i].style));
  }
}

TEST_F(PassWorkersTest, Pass2RepliesThatChangeTheTextAreRejected) {
  struct Case {
    const char16_t* fault;
    const char16_t* reason;
  } cases[] = {{u"change_char", u"strip_html_decode_mismatch"}, {u"bad_html", u"html_unclosed_tag"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.fault));
    Restart();
    ArmFault(Format16(u"{\"path\":\"/v2/format/pass2\",\"kind\":\"%s\"}", c.fault));
    const Lm2Pass2Outcome outcome = RunPass2Request(Pass2Job(kLocked, kSourceHtml, kLm3));
    ASSERT_TRUE(outcome.ok) << "the reply itself arrived";
    // The service still reports the text as equal; only ApplyPass2Outcome's own check decides.
    EXPECT_TRUE(outcome.stripHtmlEqualsLocked) << "the service claims success; only the local check counts";
    RichUnit unit;
    unit.lockedTranslation = kLocked;
    unit.pass3SourceText = kLocked;
    EXPECT_FALSE(ApplyPass2Outcome(unit, outcome));
    EXPECT_TRUE(unit.pass2Rejected);
    EXPECT_FALSE(unit.pass2Accepted);
    EXPECT_EQ(unit.pass2RejectReason, c.reason);
    EXPECT_EQ(unit.pass3SourceText, kLocked) << "the unit keeps its locked translation";
    // The rejected reply is kept on the unit as pass2Html, while the pass-3 source stays the
    // locked text.
    EXPECT_EQ(unit.pass2Html, outcome.formattedHtml);
  }
}

TEST_F(PassWorkersTest, Pass2RetriesAfterATimeOutInTheThirdActionOnly) {
  // The stall applies once, so kLm3's second attempt brings formatted HTML.
  ArmFault(u"{\"path\":\"/v2/format/pass2\"," + std::u16string(kStall) + u"}");
  const Lm2Pass2Outcome retried = RunPass2Request(Pass2Job(kLocked, kSourceHtml, kLm3));
  EXPECT_TRUE(retried.ok) << Utf16ToUtf8(retried.error);
  EXPECT_EQ(retried.attempts, 2);
  EXPECT_FALSE(retried.sourceFallbackUsed);
  EXPECT_TRUE(HasFormattingMarkup(retried.formattedHtml));

  Restart();
  ArmFault(u"{\"path\":\"/v2/format/pass2\"," + std::u16string(kStall) + u"}");
  const Lm2Pass2Outcome once = RunPass2Request(Pass2Job(kLocked, kSourceHtml, kLm2));
  EXPECT_FALSE(once.ok);
  EXPECT_TRUE(once.timedOut);
  EXPECT_EQ(once.attempts, 1);
  EXPECT_NE(once.error, u"");
  RichUnit unit;
  unit.lockedTranslation = kLocked;
  unit.pass3SourceText = kLocked;
  EXPECT_FALSE(ApplyPass2Outcome(unit, once));
  // With no fallback, the transport's error becomes the reject reason.
  EXPECT_EQ(unit.pass2RejectReason, once.error);
  EXPECT_EQ(unit.pass3SourceText, kLocked);
}

TEST_F(PassWorkersTest, Pass2FallsBackToThePlainLockedText) {
  // Both attempts stall, so kLm3 falls back to the plain locked text.
  ArmFault(u"{\"path\":\"/v2/format/pass2\",\"times\":2," + std::u16string(kStall) + u"}");
  const Lm2Pass2Outcome timedOut = RunPass2Request(Pass2Job(kLocked, kSourceHtml, kLm3));
  ASSERT_TRUE(timedOut.ok);
  EXPECT_EQ(timedOut.attempts, 2);
  EXPECT_TRUE(timedOut.sourceFallbackUsed);
  EXPECT_EQ(timedOut.error, u"pass2_timeout_retry_failed_fallback_source");
  EXPECT_EQ(timedOut.reasonIfFalse, u"pass2_source_fallback");
  EXPECT_NE(timedOut.fallbackReason, u"");
  EXPECT_EQ(timedOut.formattedHtml, kLocked);
  EXPECT_FALSE(timedOut.appliedAnyFormatting);
  EXPECT_TRUE(timedOut.stripHtmlEqualsLocked);
  // The fallback outcome is built without a reply: no HTTP status and no request JSON are kept.
  EXPECT_EQ(timedOut.httpStatus, 0u);
  EXPECT_EQ(timedOut.requestJson, u"");
  RichUnit unit;
  unit.lockedTranslation = kLocked;
  // The pass-3 source is not preset here; ApplyPass2Outcome sets it from the accepted plain text.
  EXPECT_TRUE(ApplyPass2Outcome(unit, timedOut)) << "the plain text passes the local check";
  EXPECT_EQ(unit.pass3SourceText, kLocked);

  Restart();
  ArmFault(uR"({"path":"/v2/format/pass2","kind":"status","status":503,"body":{"code":"BUSY","message":"later"}})");
  const Lm2Pass2Outcome failed = RunPass2Request(Pass2Job(kLocked, kSourceHtml, kLm3));
  EXPECT_TRUE(failed.ok);
  EXPECT_EQ(failed.attempts, 1);
  EXPECT_EQ(failed.error, u"pass2_api_failed_fallback_source");
  // The 503 is not a time-out, so there is one attempt and the reason follows "HTTP status: code:
  // message".
  EXPECT_EQ(failed.fallbackReason, u"HTTP 503: BUSY: later");
  EXPECT_EQ(RequestCount(kPass2Path), 1);

  Restart();
  ArmFault(uR"({"path":"/v2/format/pass2","kind":"status","status":503,"body":{"code":"BUSY","message":"later"}})");
  const Lm2Pass2Outcome lm2 = RunPass2Request(Pass2Job(kLocked, kSourceHtml, kLm2));
  EXPECT_FALSE(lm2.ok);
  EXPECT_FALSE(lm2.sourceFallbackUsed);
  // kLm2 reports the HTTP text itself as the error, with the status kept.
  EXPECT_EQ(lm2.error, u"HTTP 503: BUSY: later");
  EXPECT_EQ(lm2.httpStatus, 503u);
}

TEST(Pass2Check, OnlyTheExactLockedTextPasses) {
  struct Case {
    const char16_t* html;
    const char16_t* locked;
    const char16_t* reason;  // empty: accepted
  } cases[] = {
      {u"<b>Uryyb</b> jbeyq", u"Uryyb jbeyq", u""},
      {u"a &lt;b&gt; &amp; c", u"a <b> & c", u""},
      {u"Uryyb\u00a0jbeyq", u"Uryyb jbeyq", u"strip_html_decode_mismatch"},
      {u"<i>Uryyb</i> jbeyq ", u"Uryyb jbeyq", u"strip_html_decode_mismatch"},
      {u"say &quot;hi&quot;", u"say \"hi\"", u"strip_html_decode_mismatch"},
      {u"<b>Uryyb jbeyq", u"Uryyb jbeyq", u""},
      {u"Uryyb jbeyq <span", u"Uryyb jbeyq ", u"html_unclosed_tag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.html));
    const Pass2Acceptance check = CheckPass2Html(c.html, c.locked);
    // An empty reason string (first character zero) marks an accepted case.
    EXPECT_EQ(check.accepted, *c.reason == 0);
    EXPECT_EQ(check.rejectReason, c.reason);
  }
}

TEST(Pass2Eligibility, InlineStyleVariationWithReferenceHtml) {
  HtmlSpanStyle plain;
  HtmlSpanStyle bold = plain;
  bold.bold = 1;
  HtmlSpanStyle red = plain;
  red.hasTextColor = true;
  red.textColor = 0x0000FF;
  HtmlSpanStyle big = plain;
  big.hasFontSize = true;
  big.fontSizePt = 14;
  struct Case {
    const char* name;
    std::vector<StyledSpan> spans;
    HtmlSpanStyle base;
    std::u16string html;
    bool eligible;
  } cases[] = {
      {"Uniform", {{0, 5, plain}}, plain, u"Hello", false},
      {"BoldWord", {{0, 5, plain}, {5, 9, bold}}, plain, u"Hello<b>big</b>", true},
      {"PlainWordInBoldLine", {{0, 5, bold}, {5, 9, plain}}, bold, u"<b>Hello</b>big", true},
      {"ColourTheBaseLacks", {{0, 5, plain}, {5, 9, red}}, plain, u"x", true},
      {"SizeOfTheBase", {{0, 5, big}, {5, 9, big}}, big, u"x", false},
      {"BaseColourTheSpanLacks", {{0, 5, plain}, {5, 9, red}}, red, u"x", false},
      {"LinkOnlyLineHasNoStyleVariation", {{0, 12, plain}}, plain, u"[[LINK_1]]", false},
      {"NoReferenceHtml", {{0, 5, plain}, {5, 9, bold}}, plain, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsPass2Eligible(c.spans, c.base, c.html), c.eligible);
  }
}

TEST(Pass2Queue, QueuesEligibleUnitsAndStartsFromTheLockedText) {
  std::vector<RichUnit> units(4);
  for (size_t i = 0; i < units.size(); ++i) {
    units[i].lockedTranslation = Format16(u"locked %d", static_cast<int>(i));
    units[i].sourceReferenceHtml = u"<b>x</b> y";
  }
  // Units 1 to 3 are marked eligible, but unit 2 loses its reference HTML and so is not queued.
  units[1].pass2Eligible = true;
  units[2].pass2Eligible = true;
  units[2].sourceReferenceHtml.clear();
  units[3].pass2Eligible = true;

  const Pass2Selection whole = SelectPass2Units(units, false);
  // Only units 1 and 3 are queued; units 0 and 2 count as uniform skips.
  EXPECT_EQ(whole.queue, (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(whole.eligibleCount, 2u);
  EXPECT_EQ(whole.skippedUniformCount, 2u);
  EXPECT_TRUE(whole.multiCellSkips.empty());
  // Selection starts every unit's pass-3 source from its locked translation, queued or not.
  for (const RichUnit& u : units) EXPECT_EQ(u.pass3SourceText, u.lockedTranslation);

  // For a multi-cell selection nothing is queued: the eligible units go to the skip list and all
  // four count as uniform.
  const Pass2Selection cells = SelectPass2Units(units, true);
  EXPECT_TRUE(cells.queue.empty());
  EXPECT_EQ(cells.multiCellSkips, (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(cells.skippedUniformCount, 4u);

  // No formatter is given, with fallback allowed and two attempts; jobs follow the queue order.
  const std::vector<Lm2Pass2Job> jobs = MakePass2Jobs(units, whole.queue, {}, true, 2);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1].unitIndex, 3u);
  EXPECT_EQ(jobs[1].lockedTranslatedText, u"locked 3");
  EXPECT_EQ(jobs[1].sourceReferenceHtml, u"<b>x</b> y");
  EXPECT_EQ(jobs[1].maxAttempts, 2);
  // A job with no formatter falls back like a failed request, with "pass2_api_failed" as its
  // reason.
  const Lm2Pass2Outcome noCall = RunPass2Request(jobs[0]);
  EXPECT_TRUE(noCall.ok) << "a job without a call falls back like a failed request";
  EXPECT_EQ(noCall.fallbackReason, u"pass2_api_failed");
}

}  // namespace
