// The pass-3 plan: placeholders restored, the source chosen, tokens resolved into
// link and script spans, style spans clipped at links, and what the trace shows.
#include <gtest/gtest.h>

#include "common/text.h"
#include "diag/debuglog.h"
#include "markup/link_trace.h"
#include "pipeline/rich/pass3_plan.h"
#include "pipeline/rich/rich_stages.h"
#include "platform/registry.h"
#include "support/test_environment.h"

namespace {

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// One case: the unit's inputs, then the plan that PlanUnits is expected to produce for it.
struct PlanCase {
  const char* name;
  const char16_t* locked;
  const char16_t* pass2Html;  // empty: no reply
  bool accepted;
  // A non-empty list turns redaction on for the run, which is what makes PlanUnits restore
  // placeholders.
  RedactionPlaceholders placeholders;
  // Expected plan.
  const char16_t* finalText;
  bool usedHtml;
  const char16_t* styleSpans;     // SpanListSummary
  const char16_t* semanticSpans;  // SemanticSpanSummary
  // These are the link characters a style span covered before clipping. In the bold-into-link
  // case, bold first spans [5,15) "the manual" and the link takes [9,15), so 6 characters are
  // dropped.
  int32_t droppedChars;
};

// The reply counts as rejected only when one exists and was not accepted. The plan's source is the
// reply when it was accepted and the locked text otherwise.
RichUnit MakeUnit(const PlanCase& c, int32_t line) {
  RichUnit unit;
  unit.unit.line = line;
  unit.lockedTranslation = c.locked;
  unit.pass2Html = c.pass2Html;
  unit.pass2Accepted = c.accepted;
  unit.pass2Rejected = !c.accepted && !unit.pass2Html.empty();
  unit.pass3SourceText = c.accepted ? unit.pass2Html : unit.lockedTranslation;
  return unit;
}

// In the token case "See " is 4 characters, so the link text "docs" lands at [4,8). The default
// span is split around it into [0,4) and [8,15), and the SUP token leaves its "2" at [14,15).
const PlanCase kPlanCases[] = {
    {"plain locked text", u"Hello world", u"", false, {}, u"Hello world", false, u"[0,11):{(none)}", u"", 0},
    {"placeholder restored plain; a literal tag in it stays text", u"Mail {{REDACTED_1}} now", u"", false,
     {{u"{{REDACTED_1}}", u"a<b>c@x.example"}}, u"Mail a<b>c@x.example now", false, u"[0,24):{(none)}", u"", 0},
    {"placeholder holding < restored escaped inside the accepted HTML", u"Hi x<y", u"<b>Hi</b> {{REDACTED_1}}", true,
     {{u"{{REDACTED_1}}", u"x<y"}}, u"Hi x<y", true, u"[0,2):{b} [2,6):{(none)}", u"", 0},
    {"accepted pass-2 HTML is chosen over the locked text", u"big red",
     u"<span style=\"font-size:14pt;\">big</span> <span style=\"color:#FF0000;\">red</span>", true, {}, u"big red",
     true, u"[0,3):{sz=14pt} [3,4):{(none)} [4,7):{fg=#FF0000}", u"", 0},
    {"a rejected reply leaves the locked text with one default span", u"big red", u"<b>big</b> rod", false, {},
     u"big red", false, u"[0,7):{(none)}", u"", 0},
    {"a locked text is never read as HTML", u"use <b>x</b> &amp; more", u"", false, {},
     u"use <b>x</b> &amp; more", false, u"[0,23):{(none)}", u"", 0},
    {"an accepted reply without tags has its entities decoded", u"R&D team", u"R&amp;D team", true, {}, u"R&D team",
     false, u"[0,8):{(none)}", u"", 0},
    {"tokens become link and script spans", u"See [[LINK:https://a.example/x]]docs[[/LINK]] and x[[SUP:2]]", u"",
     false, {}, u"See docs and x2", false, u"[0,4):{(none)} [8,15):{(none)}",
     u"LINK[4,8):https://a.example/x SUP[14,15)", 4},
    {"a bold span running into a link keeps only its part outside", u"Read the manual now",
     u"Read <b>the [[LINK:https://m.example]]manual[[/LINK]]</b> now", true, {}, u"Read the manual now", true,
     u"[0,5):{(none)} [5,9):{b} [15,19):{(none)}", u"LINK[9,15):https://m.example", 6},
    {"a unit made of a link only has no style span left", u"[[LINK:https://x.example]]Example[[/LINK]]", u"",
     false, {}, u"Example", false, u"", u"LINK[0,7):https://x.example", 7},
    {"an unclosed link covers the rest of the text", u"Go [[LINK:https://u.example]]here now", u"", false, {},
     u"Go here now", false, u"[0,3):{(none)}", u"LINK[3,11):https://u.example", 8},
    {"subscript inside bold HTML maps onto the visible text", u"H2O is water",
     u"<b>H[[SUB:2]]O</b> is water", true, {}, u"H2O is water", true, u"[0,3):{b} [3,12):{(none)}",
     u"SUB[1,2)", 0},
};

class Pass3Plan : public testing::TestWithParam<PlanCase> {};

TEST_P(Pass3Plan, PlansTheFinalTextAndSpans) {
  const PlanCase& c = GetParam();
  CHwpObject hwp;
  RichRun run(hwp, 0);
  // Placeholders are restored only when redactionActive is set; the last trace test shows them
  // left in place otherwise.
  run.redactionActive = !c.placeholders.empty();
  run.placeholders = c.placeholders;
  run.units.push_back(MakeUnit(c, 1));
  PlanUnits(run);
  const UnitPlan& plan = run.units[0].plan;
  EXPECT_EQ(U8(plan.finalVisibleText), U8(c.finalText));
  EXPECT_EQ(plan.usedHtml, c.usedHtml);
  EXPECT_EQ(U8(SpanListSummary(plan.styleSpans)), U8(c.styleSpans));
  EXPECT_EQ(U8(SemanticSpanSummary(plan.semanticSpans)), U8(c.semanticSpans));
  // The dropped count is not kept in the stored plan, so the unit is planned again through
  // PlanUnitText to read it.
  EXPECT_EQ(PlanUnitText(run.units[0]).linkStyleDroppedChars, c.droppedChars);
  // No style span ever covers a link character.
  for (const SemanticSpan& link : plan.semanticSpans) {
    if (link.kind != kSemanticLink) continue;
    for (const StyledSpan& s : plan.styleSpans) EXPECT_TRUE(s.end <= link.start || s.start >= link.end);
  }
}

// Case names contain spaces, which gtest test names do not allow, so cases are named by index.
INSTANTIATE_TEST_SUITE_P(Cases, Pass3Plan, testing::ValuesIn(kPlanCases),
                         [](const testing::TestParamInfo<PlanCase>& info) { return "Case" + std::to_string(info.index); });

// Inside HTML a restored value is entity-encoded so its & and <C> stay text. A placeholder with no
// entry, {{REDACTED_9}}, is left as written.
TEST(Pass3PlanRestore, HtmlRestoreEscapesAndLeavesUnknownPlaceholders) {
  const RedactionPlaceholders ph = {{u"{{REDACTED_1}}", u"A&B <C>"}, {u"{{REDACTED_2}}", u"plain"}, {u"", u"x"}};
  EXPECT_EQ(RestorePlaceholdersInHtml(u"<i>{{REDACTED_1}}</i> {{REDACTED_2}} {{REDACTED_9}}", ph),
            u"<i>A&amp;B &lt;C&gt;</i> plain {{REDACTED_9}}");
  RichUnit unit;
  unit.lockedTranslation = u"{{REDACTED_1}}";
  unit.pass2Html = u"<b>{{REDACTED_1}}</b>";
  unit.pass3SourceText = u"{{REDACTED_1}}";  // rejected reply: the locked text, restored plain
  // The reply is not accepted, so the source is the locked text and is restored plain, while
  // pass2Html is restored encoded. All three fields report a change.
  UnitRestore changed = RestoreUnitPlaceholders(unit, ph);
  EXPECT_TRUE(changed.locked && changed.pass2Html && changed.finalText);
  EXPECT_EQ(unit.lockedTranslation, u"A&B <C>");
  EXPECT_EQ(unit.pass2Html, u"<b>A&amp;B &lt;C&gt;</b>");
  EXPECT_EQ(unit.pass3SourceText, u"A&B <C>");
  // Once the reply is accepted the source is HTML and is restored encoded. The locked text and
  // pass2Html no longer hold placeholders, so neither reports a change.
  unit.pass2Accepted = true;
  unit.pass3SourceText = u"<b>{{REDACTED_2}} {{REDACTED_1}}</b>";
  changed = RestoreUnitPlaceholders(unit, ph);
  EXPECT_FALSE(changed.locked || changed.pass2Html);
  EXPECT_EQ(unit.pass3SourceText, u"<b>plain A&amp;B &lt;C&gt;</b>");
  // Planning decodes the entities and drops the tags, which gives back the plain value.
  EXPECT_EQ(PlanUnitText(unit).plan.finalVisibleText, u"plain A&B <C>");
}

// The trace of a plan, read back from the registry.
class Pass3PlanTrace : public testing::Test {
 protected:
  // Turns on the debug log and registry tracing under kLm3DebugKey. Runs made with mode 1 write
  // their trace there, as the tests below read it back.
  void SetUp() override {
    registry_.store().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    ResetDebugLogSwitchForTesting();
    registry_.store().SetValue(kLm3DebugKey, u"EnableRegistryDebug", RegDword(1));
  }
  void TearDown() override { ResetDebugLogSwitchForTesting(); }
  // Reads a DWORD from a unit or run key under the trace root; returns nullopt when the value is
  // absent.
  std::optional<uint32_t> Number(std::u16string_view key, std::u16string_view name) {
    const auto v = registry_.store().GetValue(std::u16string(kLm3DebugKey) + u"\\" + std::u16string(key), name);
    return v ? RegValueDword(*v) : std::nullopt;
  }
  // Returns "(absent)" for a missing value so expectations can compare plain strings.
  std::u16string Text(std::u16string_view key, std::u16string_view name) {
    const auto v = registry_.store().GetValue(std::u16string(kLm3DebugKey) + u"\\" + std::u16string(key), name);
    const auto text = v ? RegValueText(*v) : std::nullopt;
    return text ? *text : u"(absent)";
  }
  lumora_test::ScopedRegistry registry_;
};

TEST_F(Pass3PlanTrace, RecordsRestoreCountsAndPlanValuesWithDetailFromLineNine) {
  CHwpObject hwp;
  RichRun run(hwp, 1);
  run.trace.BeginRun(false);
  run.redactionActive = true;
  run.placeholders = {{u"{{REDACTED_1}}", u"Kim"}};
  RichUnit first;
  first.unit.line = 3;
  first.lockedTranslation = u"Ask {{REDACTED_1}} about [[LINK:https://k.example]]this[[/LINK]]";
  first.pass3SourceText = first.lockedTranslation;
  RichUnit ninth;
  // These anchor fields are echoed in the Pass3PlanUnitAnchor value checked last.
  ninth.unit = LineUnit{9, u"source", 0, 8, 0, 6, 0, {}};
  ninth.lockedTranslation = u"bold [[LINK:https://b.example]]link[[/LINK]] {{REDACTED_1}}";
  ninth.pass2Html = u"<b>bold [[LINK:https://b.example]]link[[/LINK]]</b> {{REDACTED_1}}";
  ninth.pass2Accepted = true;
  ninth.pass3SourceText = ninth.pass2Html;
  run.units = {first, ninth};
  PlanUnits(run);

  EXPECT_EQ(Text(u"LastRun", u"Stage"), u"Pass3Plan");
  EXPECT_EQ(Number(u"LastRun", u"Pass3RedactionRestoreActive"), 1u);
  EXPECT_EQ(Number(u"LastRun", u"Pass3RedactionRestoreLockedCount"), 2u);
  EXPECT_EQ(Number(u"LastRun", u"Pass3RedactionRestorePass2HtmlCount"), 1u);
  EXPECT_EQ(Number(u"LastRun", u"Pass3RedactionRestoreFinalTextCount"), 2u);
  const std::u16string l3 = RunTrace::UnitKey(3), l9 = RunTrace::UnitKey(9);
  EXPECT_EQ(Number(l3, u"Pass3RedactionRestoreLocked"), 1u);
  EXPECT_EQ(Number(l3, u"Pass3RedactionRestorePass2Html"), std::nullopt);
  EXPECT_EQ(Number(l3, u"Pass3UsedHtml"), 0u);
  EXPECT_EQ(Text(l3, u"FinalVisibleText.Preview"), u"Ask Kim about this");
  // "Ask Kim about " is 14 characters, so the link "this" spans [14,18) and its 4 characters are
  // cut from the default span.
  EXPECT_EQ(Number(l3, u"Pass3PlanLinkStyleDroppedCharCount"), 4u);
  EXPECT_EQ(Text(l3, u"Pass3PlanFinalSemanticSpansPreview"), u"LINK[14,18):https://k.example");
  EXPECT_EQ(Text(l3, u"Pass3PlanUnitAnchor"), u"(absent)") << "detail only from line 9";
  EXPECT_EQ(Text(l3, u"Pass3PlanStyleSpansBeforeLinkClip"), u"(absent)");

  EXPECT_EQ(Number(l9, u"Pass3UsedHtml"), 1u);
  EXPECT_EQ(Number(l9, u"Pass3RedactionRestorePass2Html"), 1u);
  EXPECT_EQ(Text(l9, u"FinalVisibleText.Preview"), u"bold link Kim");
  EXPECT_EQ(Number(l9, u"Pass3PlanLinkStyleDroppedCharCount"), 4u);
  // Bold first covers "bold link" at [0,9). Clipping at the link [5,9) leaves "bold " at [0,5),
  // which drops 4 characters.
  EXPECT_EQ(Text(l9, u"Pass3PlanStyleSpansBeforeLinkClip"), u"[0,9):{b} [9,13):{(none)}");
  EXPECT_EQ(Text(l9, u"Pass3PlanStyleSpansAfterLinkClip"), u"[0,5):{b} [9,13):{(none)}");
  EXPECT_EQ(Text(l9, u"Pass3PlanFinalStyleSpans"), u"[0,5):{b} [9,13):{(none)}");
  EXPECT_EQ(Text(l9, u"Pass3PlanFinalSemanticSpans"), u"LINK[5,9):https://b.example");
  EXPECT_EQ(Text(l9, u"Pass3PlanUnitAnchor"), u"line=9 list=0 para=8 pos=0 end=6 len=6 hasPosSet=0");
}

// Placeholders are present but redactionActive stays false. Only the flag is traced, as 0, and no
// text is restored.
TEST_F(Pass3PlanTrace, WithoutActiveRedactionOnlyTheFlagIsRecordedAndTextsStay) {
  CHwpObject hwp;
  RichRun run(hwp, 1);
  run.trace.BeginRun(false);
  run.placeholders = {{u"{{REDACTED_1}}", u"Kim"}};  // redaction was off in pass 1
  RichUnit unit;
  unit.unit.line = 1;
  unit.lockedTranslation = u"keep {{REDACTED_1}}";
  run.units = {unit};
  PlanUnits(run);
  EXPECT_EQ(Number(u"LastRun", u"Pass3RedactionRestoreActive"), 0u);
  EXPECT_EQ(Number(u"LastRun", u"Pass3RedactionRestoreLockedCount"), std::nullopt);
  EXPECT_EQ(run.units[0].plan.finalVisibleText, u"keep {{REDACTED_1}}");
  EXPECT_EQ(run.units[0].pass3SourceText, u"keep {{REDACTED_1}}") << "an empty source starts from the locked text";
}

}  // namespace
