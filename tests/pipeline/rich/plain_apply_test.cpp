// The rich pipeline's plain-text apply, verification, repair and rebind against
// the document host: generated documents (tables, links, duplicates) end with
// every unit holding its plan's text and bound to its own paragraph, nothing else
// changed; the failure and edge cases of the stage; and each host quirk.
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/run_trace.h"
#include "dochost/doc_builder.h"
#include "dochost/doc_generator.h"
#include "dochost/document_host.h"
#include "hwp/hwp_object.h"
#include "markup/semantic_spans.h"
#include "pipeline/rich/live_units.h"
#include "pipeline/rich/rich_stages.h"
#include "support/plain_apply_check.h"
#include "support/scripted_ui.h"
#include "support/test_environment.h"

namespace {

using lumora_test::CheckAppliedDocument;
using lumora_test::ExportParagraphs;
using lumora_test::PlainApplyOutcome;
using lumora_test::RunPlainApply;

// The same link command the linked paragraphs are built with, so a plan's link span carries the
// command the document already holds.
constexpr char16_t kLinkCommand[] = u"https\\://example.com/docs;1;0;0;";

// A host on one document, driven through CHwpObject, with the run trace on.
class PlainApplyTest : public testing::Test {
 protected:
  // Turns on both debug switches in the scoped registry so the run trace writes the run and unit
  // values the tests read back; the reset comes after the writes, so the log switch is taken from
  // these values.
  void SetUp() override {
    registry_.store().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    registry_.store().SetValue(kLm2DebugKey, u"EnableRegistryDebug", RegDword(1));
    ResetDebugLogSwitchForTesting();
  }
  // Resets the switch again so no debug state carries into the next test.
  void TearDown() override { ResetDebugLogSwitchForTesting(); }

  // Swaps the document and quirks on the one host; object_ and hwp_ keep working after a reload,
  // so each test loads before it plans. Default quirks mean a host without any quirk.
  void Load(dochost::Document doc, const dochost::Quirks& quirks = {}) {
    host_.SetDocument(std::move(doc));
    host_.SetQuirks(quirks);
  }
  // Reads one value from a unit's trace key. Units are numbered from 1, so unit 9 is run.units[8].
  std::optional<RegValue> UnitValue(int line, std::u16string_view name) {
    return registry_.store().GetValue(std::u16string(kLm2DebugKey) + u"\\" + RunTrace::UnitKey(line), name);
  }
  // Reads one value recorded for the whole run under LastRun.
  std::optional<RegValue> RunValue(std::u16string_view name) {
    return registry_.store().GetValue(std::u16string(kLm2DebugKey) + u"\\LastRun", name);
  }
  // Gives an empty string both when the value is missing and when it is not text.
  std::u16string UnitText(int line, std::u16string_view name) {
    const std::optional<RegValue> v = UnitValue(line, name);
    return v ? RegValueText(*v).value_or(u"") : std::u16string();
  }
  // Renders the paragraph as the host holds it, with a default layout, so host-made characters
  // such as no-break spaces show up here.
  std::u16string Para(int32_t list, int32_t para) {
    return dochost::MakeParaText(host_.Doc().lists[list].paras[para], dochost::Layout{}).text;
  }

  // Members initialise in declaration order: host_ must exist before object_ takes its object, and
  // object_ before hwp_ wraps the raw pointer.
  lumora_test::ScopedRegistry registry_;
  lumora_test::ScopedEnvironment environment_;
  dochost::DocumentHost host_;
  DispatchPtr object_ = host_.HwpObject();
  CHwpObject hwp_{object_.get()};
};

// A document with every kind of place a unit can be: plain, duplicate, linked,
// bulleted paragraphs and a table.
dochost::Document MixedDocument() {
  // "twin words twin" appears three times at the top level and once in a table cell, so binding by
  // text alone cannot tell those units apart.
  dochost::Document doc = dochost::MakeDocument({u"First plain paragraph", u"twin words twin"});
  dochost::AppendLink(doc.lists[0].paras[dochost::AddParagraph(doc, 0, u"See ")], u"the docs", "https\\://a.b;1;0;0;");
  dochost::AddParagraph(doc, 0, u"twin words twin");
  dochost::AddParagraph(doc, 0, u"\u2022 a bullet point");
  // The table is anchored in this paragraph; its second row has an empty first cell.
  const int32_t host = dochost::AddParagraph(doc, 0, u"Table follows");
  dochost::AppendTable(doc, 0, host, {{u"cell one", u"twin words twin"}, {u"", u"cell four"}});
  dochost::AddParagraph(doc, 0, u"twin words twin");
  dochost::AddParagraph(doc, 0, u"Last words");
  return doc;
}

// Runs the stage on the mixed document plus four generated ones, with no quirks and no faults, so
// the bulk apply alone should write every unit.
TEST_F(PlainApplyTest, GeneratedDocumentsEndWithEveryPlanInItsOwnParagraph) {
  std::vector<dochost::Document> docs;
  docs.push_back(MixedDocument());
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    dochost::GeneratorOptions o;
    o.seed = seed;
    o.paragraphs = 12;
    docs.push_back(dochost::GenerateDocument(o));
    // Each generated document gets two identical paragraphs at its end, to make it hold
    // duplicates.
    dochost::AddParagraph(docs.back(), 0, u"twin words twin");
    dochost::AddParagraph(docs.back(), 0, u"twin words twin");
  }
  for (size_t d = 0; d < docs.size(); ++d) {
    Load(docs[d]);
    const lumora_test::ParagraphExport before = ExportParagraphs(host_);
    RichRun run(hwp_, 0);
    run.units = lumora_test::PlanDocument(hwp_);
    ASSERT_FALSE(run.units.empty());
    const PlainApplyOutcome out = RunPlainApply(run);
    ASSERT_TRUE(out.applyResult.Ok()) << d;
    ASSERT_TRUE(out.collected) << d;
    EXPECT_EQ(CheckAppliedDocument(host_, before, run, out.rebound, false), "") << "document " << d;
    // Every planned unit counts as written by the bulk apply.
    EXPECT_EQ(run.appliedLineCount, static_cast<int32_t>(run.units.size())) << d;
    // Nothing needed repair, so nothing was re-scanned.
    EXPECT_EQ(RunValue(u"PlainApplyRepairMismatchCount"), RegDword(0)) << d;
    // The post-repair collection count is not recorded at all when nothing was repaired.
    EXPECT_FALSE(RunValue(u"Pass3AfterRepairCollectedUnitCount")) << d;
    EXPECT_EQ(RunValue(u"ApplyTraceRegistryPath"), RegSz(u"HKCU\\Software\\Lumora\\ApplyDebug\\LastRun"));
    for (const RichUnit& u : run.units) {
      // With no repair needed, every unit binds to its paragraph's text from its start.
      EXPECT_EQ(u.binding.strategy, u"line_text") << d << " line " << u.unit.line;
      EXPECT_EQ(u.binding.offset, 0);
    }
  }
}

// The document host's object with two faults a test can switch on: EditMode
// throws (the applier cannot start), or the host hands out no action objects
// (nothing can be written any more).
class FaultyHost : public RefCountedDispatch {
 public:
  // Wraps the host's real object and forwards every call it does not intercept.
  explicit FaultyHost(DispatchPtr inner) : inner_(std::move(inner)) {}
  bool throwOnEditMode = false;
  bool refuseEdits = false;
  // Root paragraph whose selections may not reach its end, nor be found (-1: none);
  // `paragraphEnd` is where it ends.
  int32_t shortSelectionsIn = -1;
  int32_t paragraphEnd = 0;

  HResult GetIdOfName(std::u16string_view name, DispId* id) override { return inner_->GetIdOfName(name, id); }
  // Checks run in this order: the EditMode throw comes first, then refused action objects, then
  // refused selections. Refusals still return success, so callers see an empty or false result
  // rather than an error.
  HResult Invoke(DispId id, InvokeKind kind, std::span<Variant> args, Variant* result) override {
    if (throwOnEditMode && id == hwp_dispid::kEditMode) throw std::runtime_error("host went away");
    if (refuseEdits && (id == hwp_dispid::kHAction || id == hwp_dispid::kCreateAction)) {
      if (result) *result = Variant{};
      return kSOk;
    }
    if (shortSelectionsIn >= 0 && RefusedSelection(id, args)) {
      if (result) *result = id == hwp_dispid::kSelectText ? Variant::Bool(false) : Variant{};
      return kSOk;
    }
    return inner_->Invoke(id, kind, args, result);
  }

 private:
  // A four-argument SelectText is refused only when it starts and ends in the watched paragraph
  // and reaches paragraphEnd. For example, with 8 and 19, (8,0,8,19) is refused but (8,0,8,10)
  // goes through. Once watching is on, any action whose name contains "Find" is refused in every
  // paragraph.
  bool RefusedSelection(DispId id, std::span<Variant> args) const {
    if (id == hwp_dispid::kSelectText && args.size() == 4)
      return args[0].number == shortSelectionsIn && args[2].number == shortSelectionsIn &&
             args[3].number >= paragraphEnd;
    return id == hwp_dispid::kCreateAction && !args.empty() && args[0].text.find(u"Find") != std::u16string::npos;
  }

  DispatchPtr inner_;
};

// The error is raised on EditMode, so the applier stops before writing anything; SaveXml compares
// the whole document byte for byte.
TEST_F(PlainApplyTest, AnApplierErrorEndsTheRunWithApplyFailedAndItsText) {
  Load(dochost::MakeDocument({u"One line", u"Two line"}));
  const std::string before = host_.SaveXml();
  // Modes 0 and 1 differ only in the product title that heads the error.
  for (int mode : {0, 1}) {
    RefPtr<FaultyHost> faulty = MakeRef<FaultyHost>(object_);
    faulty->throwOnEditMode = true;
    CHwpObject hwp(faulty.get());
    RichRun run(hwp, mode);
    // Planning goes through the unfaulted hwp_; only the apply goes through the faulty object.
    run.units = lumora_test::PlanDocument(hwp_);
    const RichStageResult r = ApplyPlainText(run);
    EXPECT_EQ(r.outcome, RichStageResult::Outcome::Failed);
    EXPECT_EQ(r.status, u"ApplyFailed");
    EXPECT_EQ(r.title, mode == 0 ? u"Translate2 (Lumora) Apply Error" : u"Vela Translate Apply Error");
    // The message prefixes the exception's own text.
    EXPECT_EQ(r.message, u"CException while applying updates: host went away");
    EXPECT_EQ(host_.SaveXml(), before);
  }
  // The same error text is kept in the run's trace.
  EXPECT_EQ(RunValue(u"ApplyError"), RegSz(u"CException while applying updates: host went away"));
}

// The scripted UI asks to stop while the apply pumps messages, so the stage ends as canceled
// before it changes anything.
TEST_F(PlainApplyTest, StopBeforeTheApplyCancelsWithTheDocumentUnchanged) {
  Load(MixedDocument());
  const std::string before = host_.SaveXml();
  lumora_test::ScopedUi ui;
  ui.ui().stopAtPump = 1;
  RichRun run(hwp_, 0);
  // The progress window must be open for the stop request to be seen.
  ASSERT_TRUE(run.progress.Open());
  run.units = lumora_test::PlanDocument(hwp_);
  const RichStageResult r = ApplyPlainText(run);
  EXPECT_EQ(r.outcome, RichStageResult::Outcome::Canceled);
  EXPECT_EQ(r.status, u"Canceled");
  EXPECT_EQ(host_.SaveXml(), before);
  // No trace path is recorded for a canceled apply, unlike a completed one.
  EXPECT_FALSE(RunValue(u"ApplyTraceRegistryPath"));
  ASSERT_FALSE(ui.ui().progress.empty());
  EXPECT_EQ(ui.ui().progress.back().kind, lumora_test::ProgressEventKind::Stop);
}

// A bulk apply that writes no lines is a warning, not a failure; every unit then goes through
// repair and the whole run still passes the check.
TEST_F(PlainApplyTest, ABulkApplyThatWritesNothingIsRepairedUnitByUnit) {
  Load(MixedDocument());
  const lumora_test::ParagraphExport before = ExportParagraphs(host_);
  RichRun run(hwp_, 0);
  run.units = lumora_test::PlanDocument(hwp_);
  // The units' texts as the snapshots saw them no longer match the document, so
  // the applier refuses every line; the repair writes them from the live units.
  for (RichUnit& u : run.units) u.unit.text += u" (edited)";
  // The outcome is still Ok even though the bulk apply wrote nothing.
  const PlainApplyOutcome out = RunPlainApply(run);
  ASSERT_TRUE(out.applyResult.Ok());
  EXPECT_EQ(run.appliedLineCount, 0);
  EXPECT_EQ(RunValue(u"ApplyWarning"),
            RegSz(u"Could not apply translated text in bulk (0 lines applied); continuing with per-line repair."));
  EXPECT_EQ(RunValue(u"ApplyZeroContinue"), RegDword(1));
  // Removes the 9 characters of " (edited)" (a space plus 8) so the check compares against the
  // texts the document really held.
  for (RichUnit& u : run.units) u.unit.text.resize(u.unit.text.size() - 9);
  EXPECT_EQ(CheckAppliedDocument(host_, before, run, out.rebound, false), "");
  const auto count = static_cast<uint32_t>(run.units.size());
  // Every unit mismatched, was tried once and was repaired, and the document was collected again
  // after the repair.
  EXPECT_EQ(RunValue(u"PlainApplyRepairMismatchCount"), RegDword(count));
  EXPECT_EQ(RunValue(u"PlainApplyRepairAttemptCount"), RegDword(count));
  EXPECT_EQ(RunValue(u"PlainApplyRepairSuccessCount"), RegDword(count));
  EXPECT_EQ(RunValue(u"Pass3AfterRepairCollectedUnitCount"), RegDword(count));
  EXPECT_EQ(UnitText(1, u"PlainApplyRepairStrategyUsed"), u"after_apply_live_line");
  EXPECT_EQ(UnitValue(1, u"PlainApplyRepairTryCount"), RegDword(1));
  // Line 9 and later record the repair trace, whose try replaced against the
  // original text (the live unit held other text than the snapshot).
  const std::u16string preview = UnitText(9, u"PlainApplyRepairTracePreview");
  // The preview must open with the strategy header, followed by the override line naming the
  // original plan text as the source.
  EXPECT_EQ(preview.rfind(u"=== after_apply_live_line ===\r\nRepairSelectTextOverride: strategy=after_apply_live_line "
                          u"source=original_plan_text\r\n", 0), 0u) << Utf16ToUtf8(preview);
  EXPECT_EQ(UnitText(9, u"PlainApplyRepairSource"), u"after_apply_live_line");
}

// The mixed document with a paragraph that opens with a link, planned with the
// link over the translation of its text.
dochost::Document LinkedDocument() {
  // Adds "Click here for more", a paragraph whose first ten characters are a link.
  dochost::Document doc = MixedDocument();
  const int32_t p = dochost::AddParagraph(doc, 0);
  dochost::AppendLink(doc.lists[0].paras[p], u"Click here", "https\\://example.com/docs;1;0;0;");
  dochost::AppendText(doc.lists[0].paras[p], u" for more", 0);
  return doc;
}

UnitPlan LinkedPlan(const LineUnit& unit) {
  UnitPlan plan;
  plan.finalVisibleText = lumora_test::PseudoTranslate(unit.text);
  // Words keep their length: "Click here" becomes the first ten characters.
  if (unit.text.rfind(u"Click here", 0) == 0) plan.semanticSpans = {SemanticSpan{0, 10, kSemanticLink, kLinkCommand}};
  return plan;
}

// Returns 0 when no unit starts with the prefix; callers assert a positive line.
int32_t LineOf(const RichRun& run, std::u16string_view prefix) {
  for (const RichUnit& u : run.units)
    if (u.unit.text.rfind(prefix, 0) == 0) return u.unit.line;
  return 0;
}

struct QuirkCase {
  const char* name;
  dochost::Quirks quirks;
  // An empty linkRepair means the linked unit must not be repaired at all.
  std::u16string linkRepair;  // the strategy that repairs the linked paragraph, when it needs one
};

// A fixed seed of 7 makes the percentage quirks repeat from run to run. The setter is a plain
// function pointer, which the captureless lambdas below convert to.
dochost::Quirks MakeQuirks(void (*set)(dochost::Quirks&)) {
  dochost::Quirks q;
  q.seed = 7;
  set(q);
  return q;
}

// Each case reloads a fresh linked document, so no case sees another case's writes.
TEST_F(PlainApplyTest, QuirkyHostsStillEndWithEveryPlanInItsOwnParagraph) {
  const QuirkCase cases[] = {
      {"SetPos lands in a neighbour", MakeQuirks([](dochost::Quirks& q) { q.setPosStrayPercent = 40; }), u""},
      {"global executes report false", MakeQuirks([](dochost::Quirks& q) { q.globalExecuteReportsFailure = true; }),
       u""},
      {"no-break spaces", MakeQuirks([](dochost::Quirks& q) { q.insertNbspPercent = 50; }), u""},
      {"dropped spaces after links", MakeQuirks([](dochost::Quirks& q) { q.dropSpaceAfterLink = true; }),
       u"tail_after_link_find_nbsp"},
      {"marks take positions", MakeQuirks([](dochost::Quirks& q) { q.marksOccupyPosition = true; }), u""},
      {"stale position sets", MakeQuirks([](dochost::Quirks& q) { q.stalePosSets = true; }), u""},
      {"all at once", MakeQuirks([](dochost::Quirks& q) {
         // "all at once" combines every quirk except marks taking positions.
         q.setPosStrayPercent = 40;
         q.globalExecuteReportsFailure = true;
         q.insertNbspPercent = 50;
         q.dropSpaceAfterLink = true;
         q.stalePosSets = true;
       }),
       u"tail_after_link_find_nbsp"},
  };
  for (const QuirkCase& c : cases) {
    Load(LinkedDocument(), c.quirks);
    const lumora_test::ParagraphExport before = ExportParagraphs(host_);
    RichRun run(hwp_, 0);
    run.units = lumora_test::PlanDocument(hwp_, LinkedPlan);
    const PlainApplyOutcome out = RunPlainApply(run);
    ASSERT_TRUE(out.applyResult.Ok()) << c.name;
    ASSERT_TRUE(out.collected) << c.name;
    // true is passed here as it is in the property test; the quirk-free tests pass false.
    EXPECT_EQ(CheckAppliedDocument(host_, before, run, out.rebound, true), "") << c.name;
    const int32_t linked = LineOf(run, u"Click here");
    ASSERT_GT(linked, 0);
    if (c.linkRepair.empty()) {
      // No PlainApplyRepairOk value at all means no repair was tried on the linked unit.
      EXPECT_FALSE(UnitValue(linked, u"PlainApplyRepairOk")) << c.name;
    } else {
      EXPECT_EQ(UnitText(linked, u"PlainApplyRepairStrategyUsed"), c.linkRepair) << c.name;
      // With dropped spaces, the repair restores the tail after the link through a find that uses
      // a no-break space.
      EXPECT_EQ(UnitValue(linked, u"PlainApplyRepairTailNbspUsed"), RegDword(1)) << c.name;
    }
  }
}

TEST_F(PlainApplyTest, TextThatDiffersOnlyInSpacingVerifiesWithoutRepair) {
  // With insertNbspPercent at 100, every space the host writes may become a no-break space.
  Load(dochost::MakeDocument({u"one two", u"three four"}), MakeQuirks([](dochost::Quirks& q) {
         q.insertNbspPercent = 100;
       }));
  RichRun run(hwp_, 0);
  run.units = lumora_test::PlanDocument(hwp_, [](const LineUnit& u) {
    UnitPlan plan;
    plan.finalVisibleText = u.line == 1 ? u"eins  zwei" : u"drei\tvier";
    return plan;
  });
  const PlainApplyOutcome out = RunPlainApply(run);
  ASSERT_TRUE(out.applyResult.Ok());
  // The planned double space and the tab both end as a single no-break space, yet no mismatch is
  // counted: verification treats these spacing runs as equal.
  EXPECT_EQ(Para(0, 0), u"eins\u00A0zwei");
  EXPECT_EQ(Para(0, 1), u"drei\u00A0vier");
  EXPECT_EQ(RunValue(u"PlainApplyRepairMismatchCount"), RegDword(0));
  EXPECT_EQ(run.units[0].binding.strategy, u"line_text");
  EXPECT_EQ(run.units[1].binding.strategy, u"line_text");
}

TEST_F(PlainApplyTest, ASpaceTheHostSwallowedAndWillNotRepairIsCollapsedAtTheRebind) {
  // The bulk apply loses the space after the kept link; then the host writes
  // nothing more, so every repair fails and the rebind maps the plan across the
  // dropped space.
  dochost::Document doc = dochost::MakeDocument({u"Intro"});
  // The paragraph reads "Click here for more", and the link covers its first 10 characters.
  const int32_t p = dochost::AddParagraph(doc, 0);
  dochost::AppendLink(doc.lists[0].paras[p], u"Click here", "https\\://example.com/docs;1;0;0;");
  dochost::AppendText(doc.lists[0].paras[p], u" for more", 0);
  Load(doc, MakeQuirks([](dochost::Quirks& q) { q.dropSpaceAfterLink = true; }));
  RefPtr<FaultyHost> faulty = MakeRef<FaultyHost>(object_);
  CHwpObject hwp(faulty.get());
  RichRun run(hwp, 0);
  run.units = lumora_test::PlanDocument(hwp_, [](const LineUnit& u) {
    UnitPlan plan;
    // "Klick hier" is exactly 10 characters, so the span 0..10 covers it and the space at 10
    // separates it from "mehr".
    plan.finalVisibleText = u.line == 1 ? u"Einleitung" : u"Klick hier mehr";
    if (u.line == 2) plan.semanticSpans = {SemanticSpan{0, 10, kSemanticLink, kLinkCommand}};
    return plan;
  });
  ASSERT_TRUE(ApplyPlainText(run).Ok());
  // The dropSpaceAfterLink quirk ate the space at offset 10.
  EXPECT_EQ(Para(0, 1), u"Klick hiermehr");
  // Writes are refused only after the bulk apply, so verification finds the mismatch but every
  // repair fails.
  faulty->refuseEdits = true;
  std::vector<LineUnit> live;
  std::u16string error;
  // Collection goes through the unfaulted hwp_, because reading the document still works.
  ASSERT_TRUE(CollectLiveUnits(hwp_, live, error));
  const std::vector<LineUnit> rebound = VerifyAndRepair(run, live);
  EXPECT_EQ(Para(0, 1), u"Klick hiermehr");
  EXPECT_EQ(UnitValue(2, u"PlainApplyRepairOk"), RegDword(0));
  EXPECT_EQ(RunValue(u"PlainApplyRepairSuccessCount"), RegDword(0));
  // units[1] holds unit 2, the linked paragraph.
  const LiveBinding& b = run.units[1].binding;
  EXPECT_EQ(b.strategy, u"line_text_link_gap_collapse");
  EXPECT_EQ(rebound[1].para, 1);
  // One dropped character at 10: plan offsets from 11 onward shift down by one.
  EXPECT_EQ(b.gapStart, 10);
  EXPECT_EQ(b.gapCount, 1);
  EXPECT_EQ(b.LiveOffset(11), 10);  // "mehr" starts right after the link now
  EXPECT_EQ(UnitText(2, u"Pass3LiveUnitGapCollapse"), u"leading_link_spaces_dropped");
  EXPECT_EQ(UnitValue(2, u"Pass3LiveUnitGapCollapseStart"), RegDword(10));
  EXPECT_EQ(run.units[0].binding.strategy, u"line_text");
}

// The unit text is "Alter Kopf die Doku", 19 characters. Selections of paragraph index 8 are
// refused when they reach 19, and every Find is refused, so whole-unit writes fail.
TEST_F(PlainApplyTest, TheHeadBeforeATrailingLinkIsReplacedWhenTheWholeUnitCannotBe) {
  // Line 9 may only be selected short of its paragraph's end (and never found), so
  // only the head before its closing link can be written; the space before the link
  // does not survive the replacement, and the rebind collapses it.
  dochost::Document doc = dochost::MakeDocument({u"p1", u"p2", u"p3", u"p4", u"p5", u"p6", u"p7", u"p8",
                                                 u"Alter Kopf die Doku"});
  Load(doc);
  RefPtr<FaultyHost> faulty = MakeRef<FaultyHost>(object_);
  faulty->shortSelectionsIn = 8;
  faulty->paragraphEnd = 19;
  CHwpObject hwp(faulty.get());
  RichRun run(hwp, 0);
  run.units = lumora_test::PlanDocument(hwp_, [](const LineUnit& u) {
    UnitPlan plan;
    plan.finalVisibleText = u.line == 9 ? u"Neuer Kopf die Doku" : u.text + u" neu";
    // The span 11..19 is "die Doku"; the head is 0..10, "Neuer Kopf", and it replaces "Alter
    // Kopf".
    if (u.line == 9) plan.semanticSpans = {SemanticSpan{11, 19, kSemanticLink, kLinkCommand}};
    return plan;
  });
  const PlainApplyOutcome out = RunPlainApply(run);
  ASSERT_TRUE(out.applyResult.Ok());
  // The other eight units go in through the bulk apply.
  EXPECT_EQ(run.appliedLineCount, 8);
  // The space at offset 10 was lost with the head replacement.
  EXPECT_EQ(Para(0, 8), u"Neuer Kopfdie Doku");
  const std::u16string trace = UnitText(9, u"PlainApplyRepairTrace.000");
  // The preview is the first 512 characters of the trace's first chunk.
  EXPECT_EQ(UnitText(9, u"PlainApplyRepairTracePreview"), trace.substr(0, 512));
  EXPECT_NE(trace.find(u"=== head_before_link_find ===\r\nReplaceUnitText: unit text=\"Alter Kopf\""),
            std::u16string::npos) << Utf16ToUtf8(trace);
  EXPECT_EQ(UnitValue(9, u"PlainApplyRepairTryCount"), RegDword(3));  // whole, head, head without span
  EXPECT_EQ(UnitValue(9, u"PlainApplyRepairOk"), RegDword(0));
  // The anchor names list 0, paragraph 8 and the span 0..19.
  EXPECT_EQ(UnitText(9, u"PlainApplyRepairUnitAnchor"), u"(0,8,0..19)");
  const LiveBinding& b = run.units[8].binding;
  EXPECT_EQ(b.strategy, u"line_text_trailing_link_gap_collapse");
  EXPECT_EQ(b.LiveOffset(11), 10);  // the link now starts right after "Kopf"
  EXPECT_EQ(UnitText(9, u"Pass3LiveUnitGapCollapse"), u"trailing_link_spaces_dropped");
  // Only the faulted unit takes a gap-collapsing binding.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(run.units[i].binding.strategy, u"line_text");
}

TEST_F(PlainApplyTest, AUnitFoundNowhereIsLeftUnboundWithItsWarning) {
  Load(dochost::MakeDocument({u"alpha", u"beta"}));
  RichRun run(hwp_, 0);
  run.units = lumora_test::PlanDocument(hwp_);
  const PlainApplyOutcome out = RunPlainApply(run);
  ASSERT_TRUE(out.applyResult.Ok());
  // Another run's unit the document never had.
  RichUnit ghost = run.units[1];
  ghost.unit.line = 12;
  ghost.unit.para = 5;
  ghost.plan.finalVisibleText = u"never written";
  run.units.push_back(ghost);
  std::vector<LineUnit> live;
  std::u16string error;
  ASSERT_TRUE(CollectLiveUnits(hwp_, live, error));
  const std::vector<LineUnit> rebound = VerifyAndRepair(run, live);
  // The rebound list has one entry per run unit, including the unbound one.
  ASSERT_EQ(rebound.size(), 3u);
  EXPECT_FALSE(run.units[2].binding.bound);
  EXPECT_EQ(rebound[2].line, 0);
  EXPECT_EQ(UnitText(12, u"Pass3ApplyWarning"), u"live_unit_not_found");
  // "(none)" is recorded as the strategy when no repair was made for the unit.
  EXPECT_EQ(UnitText(12, u"PlainApplyRepairStrategyUsed"), u"(none)");
  EXPECT_TRUE(run.units[0].binding.bound);
  // The unit that was found is still bound, and its text stays in place.
  EXPECT_EQ(Para(0, 0), lumora_test::PseudoTranslate(u"alpha"));
}

}  // namespace
