// The pass-1 and pass-2 stages over hand-built units against the reference
// service: batching, the retry and fallback policy of each action, the failure
// statuses and messages, fake mode and the debug override, Stop, pass-2
// eligibility and acceptance, and what each records in the run trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_run_fixture.h"
#include "pipeline/rich/line_block.h"

namespace pass_run_test {
namespace {

using lumora_test::ArmFault;
using lumora_test::RequestCount;

// Fault fields that make the service hold back the reply body without sending a byte, so the
// request runs past the transport's time-out; each test splices them into a JSON fault object
// after its path.
constexpr char16_t kStall[] = u"\"kind\":\"stall_body\",\"partial_bytes\":0";

// Builds a progress status line as the run reports it: the stage text, two spaces, then the
// position out of 100, e.g. Status(u"Pass 1 translating", 30) gives "Pass 1 translating
// (30/100)".
std::u16string Status(std::u16string_view stage, int position) {
  return Format16(u"%s  (%d/100)", std::u16string(stage).c_str(), position);
}

// --- pass 1 --------------------------------------------------------------------

TEST_F(PassRunTest, TwentySixUnitsGoAsTwentyFivePlusOneUnderOneJobId) {
  // Twenty-six units against a batch size of 25 must split into one full batch and one batch of a
  // single line.
  RichRun& run = NewRun(kLm2, PlainUnits(26, 3));
  // Copied before the run because RunPass1 writes into run.units, and the expected translations
  // must come from the untouched inputs.
  const std::vector<RichUnit> before = run.units;
  ASSERT_TRUE(RunPass1(run).Ok());

  // One entry per pass-1 request the service logged, so two batches give two line blocks and two
  // job ids.
  const std::vector<std::u16string> blocks = RequestFields(kPass1Path, u"lineBlock");
  const std::vector<std::u16string> jobIds = RequestFields(kPass1Path, u"jobId");
  ASSERT_EQ(blocks.size(), 2u);
  LineBlockMap first, second;
  ASSERT_TRUE(ParseLineBlock(blocks[0], first));
  ASSERT_TRUE(ParseLineBlock(blocks[1], second));
  EXPECT_EQ(first.size() + second.size(), 26u);
  // Checking the smaller batch rather than blocks[1] proves the 25 + 1 split whichever batch the
  // service logged first.
  EXPECT_EQ(std::min(first.size(), second.size()), 1u);
  EXPECT_EQ(jobIds[0], jobIds[1]);
  EXPECT_EQ(RunText(u"Pass1SharedJobId"), jobIds[0]);
  EXPECT_TRUE(jobIds[0].starts_with(u"hwp-"));
  EXPECT_EQ(RunNumber(u"Pass1BatchCount"), 2u);
  EXPECT_EQ(run.pass1BatchCount, 2u);
  EXPECT_EQ(RunNumber(u"Pass1BatchSize"), 25u);
  EXPECT_EQ(RunNumber(u"Pass1BatchMaxConcurrent"), 5u);
  // Under kLm2 the trace records a single allowed attempt per request.
  EXPECT_EQ(RunNumber(u"Lm3ApiRequestMaxAttempts"), 1u);
  EXPECT_EQ(RunNumber(u"Pass1Simulated"), 0u);

  // Every unit, in either batch, must carry the service's translation of its own input, a matching
  // preview in the trace, exactly one attempt and no source fallback.
  for (size_t i = 0; i < run.units.size(); ++i) {
    EXPECT_EQ(run.units[i].lockedTranslation, Translated(before[i].pass1InputText)) << i;
    EXPECT_EQ(UnitText(run.units[i].unit.line, u"Pass1LockedTranslatedText.Preview"), run.units[i].lockedTranslation);
    EXPECT_EQ(UnitNumber(run.units[i].unit.line, u"Pass1RequestAttempts"), 1u);
    EXPECT_EQ(UnitNumber(run.units[i].unit.line, u"Pass1SourceFallbackUsed"), 0u);
    EXPECT_EQ(UnitNumber(run.units[i].unit.line, u"Pass1LockedLinkTokenOpenCount"), 1u);
  }
  EXPECT_TRUE(run.untranslatedLines.empty());
  EXPECT_EQ(RunText(u"Stage"), u"Pass1");

  // Step 13's progress: 30, then min(44, 30 + done*15/2) per polling pass.
  const std::vector<std::u16string> statuses = Statuses();
  // Progress starts at 30 and is capped at 44, so pass 1 never reaches the range pass 2 starts
  // from.
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), Status(u"Pass 1 translating", 30));
  // With both batches done, 30 + 2*15/2 = 45, which the cap brings down to 44.
  EXPECT_EQ(statuses.back(), Status(u"Pass 1 translating (batches 2/2, in-flight 0, pending 0)", 44));
  for (const std::u16string& s : statuses) {
    int done = -1, total = -1, inFlight = -1, pending = -1, position = -1;
    // Statuses without the batch counters (such as the first one) give sscanf fewer than five
    // fields and are skipped.
    if (std::sscanf(Utf16ToUtf8(s).c_str(), "Pass 1 translating (batches %d/%d, in-flight %d, pending %d)  (%d/100)",
                    &done, &total, &inFlight, &pending, &position) != 5)
      continue;
    // Integer division: one batch done gives 30 + 15/2 = 37, two give 45 and so 44.
    EXPECT_EQ(position, std::min(44, 30 + done * 15 / 2)) << Utf16ToUtf8(s);
    // Pending counts the batches neither done nor in flight, e.g. done 0 and in-flight 1 leaves 1
    // of 2 pending; it never goes below zero.
    EXPECT_EQ(pending, std::max(0, 2 - done - inFlight)) << Utf16ToUtf8(s);
  }
  // Matched as a prefix, since the latency after it varies from run to run.
  EXPECT_NE(LogText().find("[Lumora2] Baseline Pass1 done units=26 latencyMs="), std::string::npos);
}

// A batch whose reply lacks a line: the second action stops the run with the
// batch's error; the third lets the whole batch keep its source text.
TEST_F(PassRunTest, AMissingLineFailsTheBatch) {
  // The service is reset for each mode because the armed fault and the request log would otherwise
  // carry over into the next iteration.
  for (const int mode : {kLm2, kLm3}) {
    SCOPED_TRACE(mode);
    lumora_test::ResetService();
    ArmFault(uR"({"path":"/v2/translate/pass1","kind":"drop_lines","drop_lines":[27],"match":"[Line-27]:"})");
    RichRun& run = NewRun(mode, PlainUnits(28, 1));
    const std::vector<RichUnit> before = run.units;
    const RichStageResult result = RunPass1(run);
    if (mode == kLm2) {
      ASSERT_FALSE(result.Ok());
      EXPECT_EQ(result.status, u"Pass1Failed");
      EXPECT_EQ(result.title, u"Translate2 (Lumora) Pass1 Error");
      // The batch is named by its 1-based position out of the batch count, followed by how many
      // lines it held and the code of its first missing line.
      EXPECT_EQ(result.message, u"Pass1 batch 2/2 failed (3 lines): pass1_batch_missing_line_27");
      EXPECT_EQ(RunText(u"Pass1Error"), result.message);
      continue;
    }
    ASSERT_TRUE(result.Ok()) << Utf16ToUtf8(result.message);
    for (size_t i = 0; i < run.units.size(); ++i) {
      const bool fellBack = i >= 25;
      EXPECT_EQ(run.units[i].lockedTranslation,
                fellBack ? before[i].pass1InputText : Translated(before[i].pass1InputText)) << i;
      EXPECT_EQ(UnitNumber(run.units[i].unit.line, u"Pass1SourceFallbackUsed"), fellBack ? 1u : 0u) << i;
    }
    EXPECT_EQ(UnitText(26, u"Pass1SourceFallbackReason"), u"pass1_batch_missing_line_27");
    EXPECT_EQ(run.untranslatedLines, (std::vector<int32_t>{26, 27, 28}));
    EXPECT_EQ(run.pass1SourceFallbackLines, 3u);
    EXPECT_EQ(RunNumber(u"Pass1BatchSourceFallbackCount"), 1u);
    EXPECT_EQ(RunNumber(u"Pass1LineSourceFallbackCount"), 3u);
    EXPECT_EQ(RunNumber(u"Lm3ApiNoHardStop"), 1u);
    // One request per batch: a reply that lacks a line is treated as final, never as a time-out to
    // retry.
    EXPECT_EQ(RequestCount(kPass1Path), 2) << "an incomplete reply is not retried";
  }
}

// The third action tries a batch again only when its request timed out.
TEST_F(PassRunTest, TheThirdActionRetriesOnlyAfterATimeOut) {
  // Each case gives a fault, the pass-1 request count it should cause, whether unit 2 ends up
  // translated, and the source-fallback reason recorded, if any.
  struct Case {
    std::u16string fault;
    int requests;
    bool translated;
    const char16_t* fallbackReason;  // nullptr: none
  } cases[] = {
      {u"{\"path\":\"/v2/translate/pass1\"," + std::u16string(kStall) + u"}", 2, true, nullptr},
      {uR"({"path":"/v2/translate/pass1","kind":"status","status":500,"body":{"code":"E","message":"boom"}})", 1,
       false, u"HTTP 500: E: boom"},
  };
  // The stall fault with no times field holds only the first request, so the retry succeeds (2
  // requests, translated); the 500 is not retried and the unit keeps its source with the reason
  // built from status, code and message.
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.fault));
    lumora_test::ResetService();
    ArmFault(c.fault);
    RichRun& run = NewRun(kLm3, PlainUnits(2));
    const std::vector<RichUnit> before = run.units;
    ASSERT_TRUE(RunPass1(run).Ok());
    EXPECT_EQ(RequestCount(kPass1Path), c.requests);
    // Two units fit one batch, so a unit's attempt count equals the number of requests sent.
    EXPECT_EQ(UnitNumber(1, u"Pass1RequestAttempts"), static_cast<uint32_t>(c.requests));
    EXPECT_EQ(RunNumber(u"Pass1BatchRetryCount"), c.requests > 1 ? 1u : 0u);
    EXPECT_EQ(run.units[1].lockedTranslation,
              c.translated ? Translated(before[1].pass1InputText) : before[1].pass1InputText);
    // UnitText gives std::nullopt when nothing was recorded for the unit, which is how a case
    // without a fallback is checked.
    EXPECT_EQ(UnitText(1, u"Pass1SourceFallbackReason"),
              c.fallbackReason ? std::optional<std::u16string>(c.fallbackReason) : std::nullopt);
  }
}

// Replies that never reach the batches: offline mode and the debug override, and
// what the checks after them make of a bad combined reply.
TEST_F(PassRunTest, FakeModeAndTheDebugOverrideSendNothing) {
  // An empty unit list ends the stage successfully without any request.
  EXPECT_TRUE(RunPass1(NewRun(kLm2, {})).Ok()) << "no units: nothing to send";
  RichRun& fake = NewRun(kLm2, PlainUnits(3));
  // Fake mode fills each locked translation with "[FAKE] " plus the input and sends nothing;
  // Pass1Simulated stays 0 because it marks only the debug override below.
  fake.fakeMode = true;
  ASSERT_TRUE(RunPass1(fake).Ok());
  EXPECT_EQ(fake.units[2].lockedTranslation, u"[FAKE] " + PlainUnits(3)[2].pass1InputText);
  EXPECT_EQ(RunNumber(u"Pass1Simulated"), 0u);

  struct Case {
    const char16_t* reply;
    const char16_t* status;   // empty: the run goes on
    const char16_t* message;
  } cases[] = {
      {u"[line-01]: one\r\n[LINE-2]:two\r\ncontinued\r\n[Line-3]: three", u"", u""},
      {u"Sorry, no headers here.", u"Pass1ParseFailed", u"Pass 1 response lineBlock could not be parsed."},
      {u"[Line-1]: one\r\n[Line-3]: three", u"Pass1MissingLine", u"Pass 1 response is missing [Line-2]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.reply));
    RichRun& run = NewRun(kLm3, PlainUnits(3));
    // The override is read from the run's trace root under the Sim subkey: a DWORD switch and the
    // reply text to use in place of any request.
    Registry().SetValue(run.trace.Root() + u"\\Sim", u"EnablePass1ResponseOverride", RegDword(1));
    Registry().SetValue(run.trace.Root() + u"\\Sim", u"Pass1ResponseLineBlock", RegSz(c.reply));
    const RichStageResult result = RunPass1(run);
    // Every case counts as simulated, whether its reply is then accepted or rejected.
    EXPECT_EQ(RunNumber(u"Pass1Simulated"), 1u);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.message, c.message);
    if (result.Ok()) {
      EXPECT_EQ(run.units[0].lockedTranslation, u"one");
      EXPECT_EQ(run.units[1].lockedTranslation, u"two continued");
    } else {
      EXPECT_EQ(result.title, u"Vela Translate Pass1 Error");
    }
  }
  // Checked after all cases: neither fake mode nor the override sent anything to the service.
  EXPECT_EQ(RequestCount(kPass1Path), 0);
}

// Stop while a batch is in flight: nothing more is launched, the running batches
// finish, and the stage ends as canceled without a locked translation.
TEST_F(PassRunTest, StopDuringPass1Cancels) {
  // Every pass-1 request waits at the gate named "stop" until ReleaseGate opens it, so the test
  // controls when batches finish.
  lumora_test::HoldRequests(kPass1Path, u"stop");
  RichRun& run = NewRun(kLm2, PlainUnits(200));
  bool released = false;
  // On each UI pump: once a request is held, ask for Stop at the next pump; once the stop is seen
  // as requested, open the gate so the batches already in flight can finish. The released flag
  // keeps this from running again.
  ui_.onPump = [&] {
    if (released) return;
    if (ui_.stopAtPump == 0 && lumora_test::HeldAt(u"stop") > 0) ui_.stopAtPump = ui_.pumpCount + 1;
    if (ui_.stopAtPump > 0 && run.progress.StopRequested()) {
      lumora_test::ReleaseGate(u"stop");
      released = true;
    }
  };
  const RichStageResult result = RunPass1(run);
  EXPECT_EQ(result.outcome, RichStageResult::Outcome::Canceled);
  EXPECT_EQ(result.status, u"Canceled");
  // 200 units make eight batches of 25, but at most the five allowed at once were launched before
  // Stop, and no more after it.
  EXPECT_LE(RequestCount(kPass1Path), 5);
  // Even batches that finished leave no locked translation, since a canceled stage writes none
  // back.
  for (const RichUnit& u : run.units) EXPECT_EQ(u.lockedTranslation, u"");
}

// --- pass 2 --------------------------------------------------------------------

// Bold first words (sent), a link-only unit and a plain one (not sent), and one
// reply that changes a single character (rejected).
std::vector<RichUnit> Pass2Units() {
  std::vector<RichUnit> units;
  units.push_back(BoldFirstWordUnit(1, u"Alpha first line"));
  units.push_back(BoldFirstWordUnit(2, u"Bravo second line changed"));
  // The link token's URL is not part of the reference HTML, which is plain text, so the unit has
  // no style variation.
  RichUnit link = PlainUnit(3, u"Charlie [[LINK:https://x.test]]site[[/LINK]] only");
  AppendSemanticSpan(link.sourceSemanticSpans, kSemanticLink, 8, 12, u"https://x.test");
  link.sourceReferenceHtml = u"Charlie site only";
  // Eligibility is computed the same way the pipeline does it, from the style spans, base style
  // and reference HTML; here it comes out false.
  link.pass2Eligible = IsPass2Eligible(link.sourceStyleSpans, link.sourceBaseStyle, link.sourceReferenceHtml);
  units.push_back(link);
  units.push_back(PlainUnit(4, u"Delta plain"));
  units.push_back(BoldFirstWordUnit(5, u"Echo fifth line"));
  // Pass 2 starts from pass 1's result, so each unit gets the service's translation of its input
  // as its locked text.
  for (RichUnit& u : units) u.lockedTranslation = Translated(u.pass1InputText);
  return units;
}

TEST_F(PassRunTest, Pass2SendsStyledUnitsAndRejectsAChangedCharacter) {
  // The match is the rotated form of "Bravo", so only the request for unit 2 gets a changed
  // character and only that reply fails the local check.
  ArmFault(uR"({"path":"/v2/format/pass2","kind":"change_char","match":"Oenib"})");
  RichRun& run = NewRun(kLm2, Pass2Units());
  ASSERT_FALSE(run.units[2].pass2Eligible) << "links alone make no unit eligible";
  ASSERT_TRUE(RunPass2(run).Ok());

  // Three requests: units 1, 2 and 5, the bold-first-word units.
  EXPECT_EQ(RequestCount(kPass2Path), 3);
  for (const std::u16string& locked : RequestFields(kPass2Path, u"lockedTranslatedText"))
    EXPECT_EQ(locked.find(u"Puneyvr"), std::u16string::npos) << "the link-only unit was sent";
  EXPECT_EQ(run.pass2EligibleCount, 3u);
  EXPECT_EQ(run.pass2ExecutedCount, 3u);
  EXPECT_EQ(run.pass2RejectCount, 1u);

  const RichUnit& accepted = run.units[0];
  EXPECT_TRUE(accepted.pass2Requested && accepted.pass2Accepted);
  // The accepted reply keeps the source's bold on the first word, now over the rotated text of
  // "Alpha first line".
  EXPECT_EQ(accepted.pass3SourceText, u"<b>Nycun</b> svefg yvar");
  EXPECT_EQ(UnitNumber(1, u"Pass2Accepted"), 1u);
  EXPECT_EQ(UnitNumber(1, u"Pass2Executed"), 1u);
  EXPECT_EQ(UnitText(1, u"Pass2FormattedHtml.Preview"), accepted.pass3SourceText);

  const RichUnit& rejected = run.units[1];
  EXPECT_TRUE(rejected.pass2Rejected);
  EXPECT_EQ(rejected.pass2RejectReason, u"strip_html_decode_mismatch");
  // A rejected unit goes on to pass 3 with its plain locked translation.
  EXPECT_EQ(rejected.pass3SourceText, rejected.lockedTranslation);
  EXPECT_EQ(UnitText(2, u"Pass2RejectReason"), u"strip_html_decode_mismatch");

  // Units 3 (link only) and 4 (plain) are never requested and pass their locked text through
  // unchanged.
  for (int line : {3, 4}) {
    EXPECT_FALSE(run.units[line - 1].pass2Requested);
    EXPECT_EQ(run.units[line - 1].pass3SourceText, run.units[line - 1].lockedTranslation);
    EXPECT_EQ(UnitNumber(line, u"Pass2Executed"), 0u);
  }
  EXPECT_EQ(RunNumber(u"Pass2QueuedCount"), 3u);
  // Two units were not eligible and are counted as uniform skips; three were queued.
  EXPECT_EQ(RunNumber(u"Pass2SkippedUniformCount"), 2u);
  EXPECT_EQ(RunNumber(u"Pass2MaxConcurrent"), 5u);
  EXPECT_EQ(RunText(u"Stage"), u"Pass2");
  // Pass-2 progress runs from 45 to 59, after pass 1's cap of 44.
  EXPECT_EQ(Statuses().front(), Status(u"Pass 2 formatting (per unit)", 45));
  EXPECT_EQ(Statuses().back(), Status(u"Pass 2 formatting (done 3/3, in-flight 0, pending 0)", 59));
}

// Failed requests: the second action rejects the unit with the error; the third
// retries a time-out once and then keeps the plain locked text as accepted.
TEST_F(PassRunTest, Pass2FailuresByMode) {
  for (const int mode : {kLm2, kLm3}) {
    SCOPED_TRACE(mode);
    lumora_test::ResetService();
    // A times of -1 keeps the fault for every request, so the kLm3 retry also times out.
    ArmFault(u"{\"path\":\"/v2/format/pass2\",\"times\":-1," + std::u16string(kStall) + u"}");
    std::vector<RichUnit> units{BoldFirstWordUnit(7, u"Foxtrot seven")};
    units[0].lockedTranslation = Translated(units[0].pass1InputText);
    RichRun& run = NewRun(mode, units);
    ASSERT_TRUE(RunPass2(run).Ok());
    const RichUnit& u = run.units[0];
    EXPECT_EQ(u.pass3SourceText, u.lockedTranslation);
    // kLm3 retries once after a time-out; kLm2 makes a single attempt.
    EXPECT_EQ(RequestCount(kPass2Path), mode == kLm3 ? 2 : 1);
    EXPECT_EQ(UnitNumber(7, u"Pass2RequestAttempts"), mode == kLm3 ? 2u : 1u);
    // kLm2 rejects the unit with a non-empty reason and counts the rejection.
    if (mode == kLm2) {
      EXPECT_TRUE(u.pass2Rejected);
      EXPECT_NE(u.pass2RejectReason, u"");
      EXPECT_EQ(run.pass2RejectCount, 1u);
      continue;
    }
    // kLm3 accepts the unit with its plain locked text and records the fallback and the single
    // retry.
    EXPECT_TRUE(u.pass2Accepted);
    EXPECT_EQ(UnitNumber(7, u"Pass2SourceFallbackUsed"), 1u);
    EXPECT_NE(UnitText(7, u"Pass2SourceFallbackReason").value_or(u""), u"");
    EXPECT_EQ(RunNumber(u"Pass2SourceFallbackCount"), 1u);
    EXPECT_EQ(RunNumber(u"Pass2RequestRetryCount"), 1u);
  }
}

// Nothing is sent offline or for a multi-cell selection; the skip is recorded.
TEST_F(PassRunTest, Pass2SendsNothingOfflineOrForAMultiCellSelection) {
  // For each case, the skip reason expected on the eligible units.
  struct Case {
    bool fake;
    bool multiCell;
    const char16_t* reason;
  } cases[] = {{true, false, u"fake_translation_mode"}, {false, true, u"selection_multi_cell"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.reason));
    RichRun& run = NewRun(kLm2, Pass2Units());
    run.fakeMode = c.fake;
    // Both flags are set for the multi-cell case; the skip is recorded on each eligible unit
    // instead of sending it.
    run.selectionMode = c.multiCell;
    run.multiCellSelection = c.multiCell;
    ASSERT_TRUE(RunPass2(run).Ok());
    EXPECT_EQ(UnitText(1, u"Pass2SkipReason"), c.reason);
    EXPECT_EQ(UnitNumber(1, u"Pass2Executed"), 0u);
    // Unit 4 is plain, so it is counted as uniform and gets no skip reason.
    EXPECT_EQ(UnitText(4, u"Pass2SkipReason"), std::nullopt) << "a uniform unit is not skipped for a reason";
    // Whatever the skip, every unit reaches pass 3 with its locked translation.
    for (const RichUnit& u : run.units) EXPECT_EQ(u.pass3SourceText, u.lockedTranslation);
  }
  EXPECT_EQ(RequestCount(kPass2Path), 0);
}

TEST_F(PassRunTest, StopDuringPass2LetsTheRunningRequestsFinish) {
  // Every pass-2 request waits at the gate "stop2" until the test opens it.
  lumora_test::HoldRequests(kPass2Path, u"stop2");
  std::vector<RichUnit> units;
  // Nine eligible units, more than the five requests allowed at once.
  for (int i = 1; i <= 9; ++i) units.push_back(BoldFirstWordUnit(i, Format16(u"Golf%d line", i)));
  for (RichUnit& u : units) u.lockedTranslation = Translated(u.pass1InputText);
  RichRun& run = NewRun(kLm2, units);
  bool released = false;
  ui_.onPump = [&] {
    if (released) return;
    // Stop is asked for only once five requests are held, i.e. the concurrency limit is full.
    if (ui_.stopAtPump == 0 && lumora_test::HeldAt(u"stop2") >= 5) ui_.stopAtPump = ui_.pumpCount + 1;
    if (ui_.stopAtPump > 0 && run.progress.StopRequested()) {
      lumora_test::ReleaseGate(u"stop2");
      released = true;
    }
  };
  const RichStageResult result = RunPass2(run);
  EXPECT_EQ(result.outcome, RichStageResult::Outcome::Canceled);
  // The five running requests are the only ones ever sent; the other four units were never
  // launched after Stop.
  EXPECT_EQ(RequestCount(kPass2Path), 5);
  // RunPass2 returned only after every held request had ended.
  EXPECT_EQ(lumora_test::HeldAt(u"stop2"), 0) << "every launched request had ended";
  // The five launched requests count as executed although the stage was canceled.
  EXPECT_EQ(run.pass2ExecutedCount, 5u);
}

}  // namespace
}  // namespace pass_run_test
