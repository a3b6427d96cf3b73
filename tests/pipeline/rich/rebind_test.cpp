// Rebinding planned units to the live units collected after the apply: by line,
// by text, by paragraph, and with the spaces next to a link that the host dropped,
// and how plan offsets then map onto the live text.
#include <gtest/gtest.h>

#include "common/text.h"
#include "dochost/document_host.h"
#include "hwp/hwp_object.h"
#include "markup/semantic_spans.h"
#include "pipeline/rich/rebind.h"
#include "support/test_environment.h"

namespace {

// Builds a live unit whose span is its whole text: pos 0 and endPos the length, so u"Hello "
// covers [0,6).
LineUnit Live(int line, int32_t para, std::u16string text) {
  LineUnit u;
  u.line = line;
  u.para = para;
  u.pos = 0;
  u.endPos = static_cast<int32_t>(text.size());
  u.text = std::move(text);
  return u;
}

// The planned unit's own collected text is a fixed placeholder, so any match must come from
// finalVisibleText, the text the plan wrote; the spans are kept for the link-gap rows.
RichUnit Planned(int line, int32_t para, std::u16string text, std::vector<SemanticSpan> spans = {}) {
  RichUnit r;
  r.unit = Live(line, para, u"source text");
  r.plan.finalVisibleText = std::move(text);
  r.plan.semanticSpans = std::move(spans);
  return r;
}

// A link span over plan offsets [start,end), e.g. Link(0, 10) covers "Click here".
SemanticSpan Link(int32_t start, int32_t end) { return SemanticSpan{start, end, kSemanticLink, u"https://a.b"}; }

// One table row: the plans put into the run, the live units that both feed the map and are
// searched, and one expected triple per plan.
struct RebindCase {
  const char* name;
  std::vector<RichUnit> plans;
  std::vector<LineUnit> live;
  // Per plan: the strategy, the live line bound (0: none), the offset.
  std::vector<std::tuple<std::u16string, int, int32_t>> expected;
};

// Members initialise in declaration order, so host_ exists before object_ takes its object and
// hwp_ wraps that pointer.
class RichRebindTest : public testing::Test {
 protected:
  lumora_test::ScopedRegistry registry_;
  dochost::DocumentHost host_;
  DispatchPtr object_ = host_.HwpObject();
  CHwpObject hwp_{object_.get()};
};

TEST_F(RichRebindTest, EachUnitFindsTheLiveTextItsPlanWrote) {
  const RebindCase cases[] = {
      {"own line", {Planned(1, 0, u"Hello world")}, {Live(1, 0, u"Hello world")}, {{u"line_text", 1, 0}}},
      {"own line, no-break space", {Planned(1, 0, u"a b")}, {Live(1, 0, u"a\u00A0b")}, {{u"line_text", 1, 0}}},
      {"own line holds more", {Planned(1, 0, u"plan")}, {Live(1, 0, u"Prefix: plan")}, {{u"line_substring", 1, 8}}},
      {"line numbers shifted",
       {Planned(2, 1, u"second")},
       {Live(1, 0, u"first"), Live(2, 2, u"third"), Live(3, 1, u"second")},
       {{u"text_match", 3, 0}}},
      {"found inside another unit",
       {Planned(2, 1, u"needle")},
       {Live(1, 0, u"first"), Live(2, 1, u"other"), Live(3, 4, u"a needle here")},
       {{u"substring", 3, 2}}},
      {"duplicates keep their own lines",
       {Planned(1, 0, u"twin"), Planned(2, 1, u"twin")},
       {Live(1, 0, u"not written"), Live(2, 1, u"twin"), Live(3, 2, u"twin")},
       {{u"text_match", 3, 0}, {u"line_text", 2, 0}}},
      {"paragraph in two pieces",
       {Planned(4, 7, u"Hello world")},
       {Live(3, 6, u"before"), Live(4, 7, u"Hello "), Live(5, 7, u"world")},
       {{u"para_exact", 4, 0}}},
      {"space after a leading link dropped",
       {Planned(1, 0, u"Click here for more", {Link(0, 10)})},
       {Live(1, 0, u"Click herefor more")},
       {{u"line_text_link_gap_collapse", 1, 0}}},
      {"space after a leading link dropped, moved",
       {Planned(2, 1, u"Click here  for more", {Link(0, 10)})},
       {Live(1, 0, u"x"), Live(2, 5, u"y"), Live(3, 1, u"Click herefor more")},
       {{u"text_match_link_gap_collapse", 3, 0}}},
      {"space before a trailing link dropped",
       {Planned(1, 0, u"Read more at the docs", {Link(13, 21)})},
       {Live(1, 0, u"Read more atthe docs")},
       {{u"line_text_trailing_link_gap_collapse", 1, 0}}},
      {"nowhere", {Planned(1, 0, u"lost text")}, {Live(1, 0, u"something else")}, {{u"", 0, 0}}},
  };
  // A fresh run per row keeps bindings from one row out of the next.
  for (const RebindCase& c : cases) {
    RichRun run(hwp_, 0);
    run.units = c.plans;
    const LiveLineMap map(c.live);
    // RebindUnits writes each plan's binding into run.units and returns one live unit per plan, in
    // plan order.
    const std::vector<LineUnit> bound = RebindUnits(run, c.live, map);
    ASSERT_EQ(bound.size(), c.plans.size()) << c.name;
    for (size_t i = 0; i < c.plans.size(); ++i) {
      // An expected line of 0 means unbound, with an empty strategy and offset 0, as in the
      // "nowhere" row.
      const auto& [strategy, line, offset] = c.expected[i];
      const LiveBinding& b = run.units[i].binding;
      EXPECT_EQ(b.bound, line != 0) << c.name;
      EXPECT_EQ(b.strategy, strategy) << c.name << " unit " << i;
      EXPECT_EQ(bound[i].line, line) << c.name << " unit " << i;
      EXPECT_EQ(b.offset, offset) << c.name;
    }
  }
}

// After a gap binding, LiveOffset maps a plan offset to the live text: offsets inside the dropped
// spaces collapse onto the gap's live position and later offsets shift left by the gap size.
TEST_F(RichRebindTest, PlanOffsetsMapOntoTheLiveTextAcrossTheDroppedGap) {
  struct GapCase {
    const char* name;
    RichUnit plan;
    LineUnit live;
    std::vector<std::pair<int32_t, int32_t>> planToLive;
  };
  // Worked, "with an offset": the live line starts with ">> ", so plan 0 maps to 3, the link end
  // 10 to 13, the dropped space 11 to 13 too, and the end 14 to 3 + 14 - 1 = 16.
  const GapCase cases[] = {
      // "Click here" [0,10), then two spaces the host dropped: "for" moves from 12 to 10.
      {"leading", Planned(1, 0, u"Click here  for more", {Link(0, 10)}), Live(1, 0, u"Click herefor more"),
       {{0, 0}, {10, 10}, {11, 10}, {12, 10}, {15, 13}, {20, 18}}},
      {"trailing", Planned(1, 0, u"Read more at the docs", {Link(13, 21)}), Live(1, 0, u"Read more atthe docs"),
       {{0, 0}, {12, 12}, {13, 12}, {21, 20}}},
      {"with an offset", Planned(1, 0, u"Click here for", {Link(0, 10)}), Live(1, 0, u">> Click herefor"),
       {{0, 3}, {10, 13}, {11, 13}, {14, 16}}},
  };
  for (const GapCase& c : cases) {
    RichRun run(hwp_, 0);
    run.units = {c.plan};
    const std::vector<LineUnit> live{c.live};
    // The map is a temporary here, which works because it is used only during this call.
    RebindUnits(run, live, LiveLineMap(live));
    const LiveBinding& b = run.units[0].binding;
    ASSERT_TRUE(b.bound) << c.name;
    // Only the "leading" row dropped two spaces; the other rows dropped one.
    EXPECT_EQ(b.gapCount, c.name == std::string("leading") ? 2 : 1) << c.name;
    for (const auto& [plan, liveOffset] : c.planToLive) EXPECT_EQ(b.LiveOffset(plan), liveOffset) << c.name << " " << plan;
  }
}

}  // namespace
