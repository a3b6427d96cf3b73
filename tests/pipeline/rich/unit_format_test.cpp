// Formatting one planned unit on the document host: a line described as source
// runs (text and style, a link, a superscript) is planned from the HTML its pass
// 2 would return, written as plain text, formatted, and every character of the
// document must then carry its own run's formatting.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "common/text.h"
#include "diag/debuglog.h"
#include "diag/run_trace_sink.h"
#include "dochost/doc_builder.h"
#include "hwp/doc_scan.h"
#include "hwp/host_fixture.h"
#include "markup/line_html.h"
#include "markup/semantic_spans.h"
#include "markup/style_spans.h"
#include "pipeline/rich/pass3_plan.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/rich_stages.h"
#include "pipeline/rich/unit_format.h"
#include "platform/registry.h"
#include "support/test_environment.h"

namespace {

// A bound place: plan offsets shifted by `offset`, with a dropped gap.
LiveBinding Binding(int32_t offset, int32_t gapStart, int32_t gapCount) {
  LiveBinding binding;
  binding.bound = true;
  binding.offset = offset;
  binding.gapStart = gapStart;
  binding.gapCount = gapCount;
  return binding;
}


using lumora_test::HostDoc;

constexpr uint32_t kBlack = 0x000000, kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF, kGrey = 0xC0C0C0;

enum class RunKind { Text, Link, Sup };

struct SourceRun {
  std::u16string text;
  HtmlSpanStyle style;
  RunKind kind = RunKind::Text;
  std::u16string url;
};

HtmlSpanStyle Style(bool b, bool i, bool u, bool s, std::optional<int> size, std::optional<uint32_t> color,
                    std::optional<uint32_t> back = std::nullopt) {
  HtmlSpanStyle st;
  st.bold = b, st.italic = i, st.underline = u, st.strike = s;
  if (size) st.hasFontSize = true, st.fontSizePt = *size;
  if (color) st.hasTextColor = true, st.textColor = *color;
  if (back) st.hasBackColor = true, st.backColor = *back;
  return st;
}

SourceRun TextRun(std::u16string text, HtmlSpanStyle style) { return {std::move(text), style, RunKind::Text, {}}; }

// What the source snapshot would hold, and the HTML a word-for-word pass 2 returns:
// every run written against the default style, so that it states its style whole.
RichUnit MakeUnit(const std::vector<SourceRun>& runs, bool withHtml) {
  RichUnit unit;
  unit.unit.line = 1;
  std::u16string visible, tokens, html;
  for (const SourceRun& r : runs) {
    const int32_t start = static_cast<int32_t>(visible.size());
    visible += r.text;
    const int32_t end = static_cast<int32_t>(visible.size());
    AppendSpan(unit.sourceStyleSpans, start, end, r.style);
    std::u16string token = r.text;
    if (r.kind == RunKind::Link) {
      AppendSemanticSpan(unit.sourceSemanticSpans, kSemanticLink, start, end, r.url);
      token = u"[[LINK:" + r.url + u"]]" + r.text + u"[[/LINK]]";
    } else if (r.kind == RunKind::Sup) {
      AppendSemanticSpan(unit.sourceSemanticSpans, kSemanticSup, start, end);
      token = u"[[SUP:" + r.text + u"]]";
    }
    tokens += token;
    html += BuildStyledFragment(HtmlSpanStyle{}, r.style, token);
  }
  const DominantStyle base = DominantSpanStyle(unit.sourceStyleSpans);
  unit.sourceBaseStyle = base.style;
  unit.hasSourceBaseStyle = base.found;
  unit.sourceLinkStyles =
      LinkStyleSources(unit.sourceSemanticSpans, unit.sourceStyleSpans, static_cast<int32_t>(visible.size()));
  unit.lockedTranslation = tokens;
  unit.pass3SourceText = tokens;
  if (withHtml) {
    unit.pass2Html = html;
    unit.pass2Accepted = true;
    unit.pass3SourceText = html;
  }
  return unit;
}

// What one character of the document shows.
struct CharLook {
  bool bold = false, italic = false, underline = false, strike = false, superscript = false;
  int32_t height = 0;
  uint32_t textColor = 0, shade = 0;
  std::string pen, link;
  bool operator==(const CharLook&) const = default;
};

std::string Show(const CharLook& c) {
  std::ostringstream s;
  s << (c.bold ? "b" : "-") << (c.italic ? "i" : "-") << (c.underline ? "u" : "-") << (c.strike ? "s" : "-")
    << (c.superscript ? "^" : "-") << " h=" << c.height << " fg=" << std::hex << c.textColor << " bg=" << c.shade
    << std::dec << " pen=" << c.pen << " link=" << c.link;
  return s.str();
}

// Every character of root paragraph `para`, read from the host's char shapes and marks.
std::vector<CharLook> ReadBack(HostDoc& doc, int32_t para) {
  std::vector<CharLook> out;
  std::vector<std::string> pens;
  std::string link;
  for (const dochost::Item& it : doc.host.Doc().lists[0].paras[para].items) {
    if (it.kind == dochost::ItemKind::MarkPenBegin) pens.push_back(*dochost::FindAttr(it.attrs, "Color"));
    if (it.kind == dochost::ItemKind::MarkPenEnd && !pens.empty()) pens.pop_back();
    if (it.kind == dochost::ItemKind::FieldBegin) link = *dochost::FindAttr(it.attrs, "Command");
    if (it.kind == dochost::ItemKind::FieldEnd) link.clear();
    const dochost::CharShapeProps p = doc.host.Doc().charShapes.Props(it.charShape);
    for (size_t i = 0; i < dochost::ItemChars(it).size(); ++i) {
      CharLook c;
      c.bold = p.bold, c.italic = p.italic, c.underline = p.underlineType != dochost::kUnderlineNone;
      c.strike = p.strikeOutType != dochost::kLineNone, c.superscript = p.superscript;
      c.height = p.height, c.textColor = p.textColor, c.shade = p.shadeColor;
      c.pen = pens.empty() ? "" : pens.back();
      c.link = link;
      out.push_back(c);
    }
  }
  return out;
}

// The host command of a web link: a backslash before the colon of "://" and ";1;0;0;".
std::string HostCommand(const std::u16string& url) {
  std::string u = Utf16ToUtf8(url);
  const size_t at = u.find("://");
  if (at != std::string::npos) u.insert(at, "\\");
  return u + ";1;0;0;";
}

// How a character of `run` must look: the run's own style where it states it, the
// unit's base where it does not (the base covers the whole unit first), the host's
// plain 10 pt black elsewhere. Link text keeps the base, or in LM3 strict mode the
// style of its source link run; a superscript keeps its run's flags.
CharLook Expected(const SourceRun& run, const HtmlSpanStyle& base, bool linkStyled) {
  const HtmlSpanStyle own = run.kind != RunKind::Link || linkStyled ? run.style : base;
  HtmlSpanStyle s = OverlayStyle(base, own);
  CharLook c;
  c.bold = s.bold, c.italic = s.italic, c.underline = s.underline, c.strike = s.strike;
  c.superscript = run.kind == RunKind::Sup;
  c.height = s.hasFontSize ? s.fontSizePt * 100 : 1000;
  c.textColor = s.hasTextColor ? s.textColor : kBlack;
  c.shade = s.hasBackColor ? s.backColor : dochost::kNoColor;
  if (own.hasBackColor) c.pen = std::to_string(own.backColor);
  if (run.kind == RunKind::Link) c.link = HostCommand(run.url);
  return c;
}

class UnitFormatHost : public testing::TestWithParam<int> {
 protected:
  void TearDown() override { ResetRichRunState(); }

  // Plans the unit, writes its planned text as the bulk apply would (plain), rebinds
  // it to the paragraph and formats it. Returns FormatUnit's result.
  bool Format(RichRun& run, HostDoc& doc, RichUnit unit, int32_t bindOffset = 0, const std::u16string& prefix = {}) {
    run.units = {std::move(unit)};
    PlanUnits(run);
    doc.host.Doc().lists[0].paras[0].items.clear();
    dochost::AppendText(doc.host.Doc().lists[0].paras[0], prefix + run.units[0].plan.finalVisibleText, 0);
    doc.host.Edited();
    const LineMap map = BuildLineMap(doc.hwp);
    EXPECT_FALSE(map.units.empty());
    run.units[0].binding.offset = bindOffset;
    return FormatUnit(run, 0, map.units.at(0));
  }

  void ExpectRuns(HostDoc& doc, const std::vector<SourceRun>& runs, const HtmlSpanStyle& base, bool linkStyled,
                  size_t from = 0) {
    const std::vector<CharLook> seen = ReadBack(doc, 0);
    size_t at = from;
    for (const SourceRun& run : runs) {
      const CharLook want = Expected(run, base, linkStyled);
      for (char16_t ch : run.text) {
        ASSERT_LT(at, seen.size());
        EXPECT_EQ(Show(seen[at]), Show(want)) << "character " << at << " '" << Utf16ToUtf8(std::u16string(1, ch))
                                              << "' of run \"" << Utf16ToUtf8(run.text) << "\"";
        ++at;
      }
    }
    EXPECT_EQ(at, seen.size());
  }
};

std::vector<SourceRun> MixedRuns(const HtmlSpanStyle& linkStyle) {
  const HtmlSpanStyle plain = Style(false, false, false, false, 10, kBlack);
  return {
      TextRun(u"This plain text is the longest run of the line, ", plain),
      TextRun(u"bold", Style(true, false, false, false, 10, kBlack)),
      TextRun(u" ", plain),
      TextRun(u"italic", Style(false, true, false, false, 10, kBlack)),
      TextRun(u" and ", plain),
      TextRun(u"under", Style(false, false, true, false, 10, kBlack)),
      TextRun(u", ", plain),
      TextRun(u"struck", Style(false, false, false, true, 10, kBlack)),
      TextRun(u" ", plain),
      TextRun(u"big", Style(false, false, false, false, 14, kBlack)),
      TextRun(u" ", plain),
      TextRun(u"red", Style(false, false, false, false, 10, kRed)),
      TextRun(u" ", plain),
      TextRun(u"marked", Style(false, false, false, false, 10, kBlack, kYellow)),
      TextRun(u" see ", plain),
      {u"the site", linkStyle, RunKind::Link, u"https://site.example/docs"},
      TextRun(u" for E=mc", Style(true, true, false, false, 10, kBlack)),
      {u"2", Style(true, true, false, false, 10, kBlack), RunKind::Sup, {}},
      TextRun(u".", plain),
  };
}

TEST_P(UnitFormatHost, EveryRunOfAMixedLineEndsOnItsOwnCharacters) {
  const int mode = GetParam();
  for (bool strict : {false, true}) {
    if (mode == 0 && strict) continue;  // strict one-pass is an LM3 setting
    ResetRichRunState();
    CurrentRichRunState().strictOnePass = strict;
    const std::vector<SourceRun> runs = MixedRuns(Style(false, false, true, false, 10, kBlue));
    HostDoc doc({u"x"});
    RichRun run(doc.hwp, mode);
    const RichUnit unit = MakeUnit(runs, true);
    ASSERT_EQ(unit.sourceBaseStyle.fontSizePt, 10) << "the long plain run is the base";
    EXPECT_TRUE(Format(run, doc, unit)) << "strict=" << strict;
    EXPECT_TRUE(run.units[0].plan.usedHtml);
    SCOPED_TRACE(strict ? "LM3 strict: links get their source style" : "links keep the base");
    ExpectRuns(doc, runs, unit.sourceBaseStyle, strict);
  }
}

struct QuirkCase {
  const char* name;
  dochost::Quirks quirks;
};

// The host's own ways (answers that lie, marks that take positions, finds that
// wrap, a caret that lands in a neighbour) do not move the formatting.
TEST_P(UnitFormatHost, AMixedLineSurvivesTheHostsQuirks) {
  const int mode = GetParam();
  // (A host whose execute fakes success is outside reach: the char-shape applier
  // takes a true answer at its word, as the host's contract says.)
  dochost::Quirks reportsFailure, marks, wraps;
  reportsFailure.globalExecuteReportsFailure = true;
  marks.marksOccupyPosition = true;
  wraps.findWraps = true;
  std::vector<QuirkCase> cases = {{"execute reports failure", reportsFailure},
                                  {"marks occupy positions", marks},
                                  {"find wraps", wraps}};
  for (uint32_t seed : {7u, 8u, 9u}) {
    dochost::Quirks stray;
    stray.setPosStrayPercent = 30;
    stray.seed = seed;
    cases.push_back({"SetPos strays", stray});
  }
  for (const QuirkCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRichRunState();
    CurrentRichRunState().strictOnePass = mode == 1;
    const std::vector<SourceRun> runs = MixedRuns(Style(false, false, true, false, 10, kBlue));
    HostDoc doc({u"x", u"This plain text is the longest run of the line, and a second paragraph."});
    doc.host.SetQuirks(c.quirks);
    RichRun run(doc.hwp, mode);
    const RichUnit unit = MakeUnit(runs, true);
    EXPECT_TRUE(Format(run, doc, unit));
    ExpectRuns(doc, runs, unit.sourceBaseStyle, mode == 1);
  }
}

// Pass-2 HTML states every run absolutely: a plain run in a bold italic line is
// applied and clears the base; a bold red word in a bold line stays bold and red.
TEST_P(UnitFormatHost, SpansFromPass2HtmlAreAbsoluteOverTheBase) {
  const int mode = GetParam();
  CurrentRichRunState().strictOnePass = mode == 1;
  const HtmlSpanStyle none = Style(false, false, false, false, std::nullopt, std::nullopt);
  const HtmlSpanStyle bold = Style(true, false, false, false, std::nullopt, std::nullopt);
  const std::vector<std::vector<SourceRun>> lines = {
      {TextRun(u"Most of this line is bold and ", bold),
       TextRun(u"red", Style(true, false, false, false, std::nullopt, kRed)), TextRun(u" stays bold too.", bold)},
      {TextRun(u"Mixed ", none), TextRun(u"very important", Style(true, true, false, false, std::nullopt, std::nullopt)),
       TextRun(u" words, then ", none), TextRun(u"shaded", Style(false, false, false, false, std::nullopt, std::nullopt, kGrey)),
       TextRun(u" text.", none)},
  };
  for (const std::vector<SourceRun>& runs : lines) {
    HostDoc doc({u"x"});
    RichRun run(doc.hwp, mode);
    const RichUnit unit = MakeUnit(runs, true);
    ASSERT_TRUE(unit.hasSourceBaseStyle);
    ASSERT_TRUE(unit.sourceBaseStyle.bold) << "the longest run is bold";
    EXPECT_TRUE(Format(run, doc, unit));
    SCOPED_TRACE(Utf16ToUtf8(run.units[0].plan.finalVisibleText));
    // Each character carries exactly its run's flags, not the base's.
    ExpectRuns(doc, runs, HtmlSpanStyle{}, false);
  }
}

// Without pass-2 HTML the line keeps the old rule: the one default span is
// skipped, so the whole line carries its base style (and loses the red word).
TEST_P(UnitFormatHost, ALinePlannedWithoutHtmlKeepsItsBaseStyle) {
  const int mode = GetParam();
  const HtmlSpanStyle bold = Style(true, false, false, false, std::nullopt, std::nullopt);
  const std::vector<SourceRun> runs = {TextRun(u"Most of this line is bold and ", bold),
                                       TextRun(u"red", Style(true, false, false, false, std::nullopt, kRed)),
                                       TextRun(u" stays bold too.", bold)};
  HostDoc doc({u"x"});
  RichRun run(doc.hwp, mode);
  const RichUnit unit = MakeUnit(runs, false);
  EXPECT_TRUE(Format(run, doc, unit));
  EXPECT_FALSE(run.units[0].plan.usedHtml);
  const std::vector<SourceRun> allBold = {TextRun(run.units[0].plan.finalVisibleText, bold)};
  ExpectRuns(doc, allBold, HtmlSpanStyle{}, false);
}

// A unit bound behind a prefix, with a space the host dropped after its leading
// link: every plan offset lands on the live characters it belongs to.
TEST_P(UnitFormatHost, PlanOffsetsFollowTheBindingOffsetAndTheCollapsedGap) {
  const int mode = GetParam();
  const HtmlSpanStyle none = Style(false, false, false, false, std::nullopt, std::nullopt);
  const std::vector<SourceRun> runs = {{u"Docs", none, RunKind::Link, u"https://d.example"},
                                       TextRun(u" say this is ", none),
                                       TextRun(u"bold", Style(true, false, false, false, std::nullopt, std::nullopt)),
                                       TextRun(u" and this is plain.", none)};
  HostDoc doc({u"x"});
  RichRun run(doc.hwp, mode);
  run.units = {MakeUnit(runs, true)};
  PlanUnits(run);
  std::u16string live = run.units[0].plan.finalVisibleText;
  live.erase(4, 1);  // "Docssay this is bold..."
  doc.host.Doc().lists[0].paras[0].items.clear();
  dochost::AppendText(doc.host.Doc().lists[0].paras[0], u"Intro: " + live, 0);
  doc.host.Edited();
  const LineMap map = BuildLineMap(doc.hwp);
  ASSERT_EQ(map.units.size(), 1u);
  run.units[0].binding = Binding(7, 4, 1);
  run.units[0].binding.strategy = u"line_substring_link_gap_collapse";
  EXPECT_TRUE(FormatUnit(run, 0, map.units[0]));
  const std::vector<CharLook> seen = ReadBack(doc, 0);
  ASSERT_EQ(seen.size(), 7 + live.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    const bool inLink = i >= 7 && i < 11;
    const size_t boldAt = 7 + live.find(u"bold");
    EXPECT_EQ(seen[i].bold, i >= boldAt && i < boldAt + 4) << i;
    EXPECT_EQ(seen[i].link.empty(), !inLink) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, UnitFormatHost, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param ? "LM3" : "LM2"; });

TEST(UnitFormatRules, LiveOffsetsShiftAndCollapse) {
  const LiveBinding plain{}, shifted = Binding(3, -1, 0), gap = Binding(0, 5, 2);
  EXPECT_EQ(plain.LiveOffset(4), 4);
  EXPECT_EQ(shifted.LiveOffset(0), 3);
  EXPECT_EQ(gap.LiveOffset(5), 5) << "the gap's own start";
  EXPECT_EQ(gap.LiveOffset(6), 5) << "inside the gap";
  EXPECT_EQ(gap.LiveOffset(7), 5) << "right after the gap";
  EXPECT_EQ(gap.LiveOffset(9), 7);
  EXPECT_EQ(Binding(10, 5, 2).LiveOffset(9), 17);
}

TEST(UnitFormatRules, WhichStyleSpansAreSkipped) {
  const HtmlSpanStyle none;
  HtmlSpanStyle bold;
  bold.bold = 1;
  HtmlSpanStyle boldRed = bold;
  boldRed.hasTextColor = true;
  boldRed.textColor = kRed;
  struct Case {
    const char* name;
    HtmlSpanStyle span, base;
    bool usedHtml, skipped;
  } cases[] = {
      {"html: equal to the base", bold, bold, true, true},
      {"html: sets nothing over a bold base clears it", none, bold, true, false},
      {"html: sets nothing over no base", none, none, true, true},
      {"html: bold red over bold", boldRed, bold, true, false},
      {"plain: the default span over a bold base", none, bold, false, true},
      {"plain: equal to the base", bold, bold, false, true},
      {"plain: differs", boldRed, bold, false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SkipStyleSpan(c.span, c.base, c.usedHtml), c.skipped) << c.name;
  const HtmlSpanStyle base = Style(true, false, false, false, 10, kBlack, kYellow);
  const HtmlSpanStyle eff = EffectiveSpanStyle(Style(false, true, false, false, 10, kRed, kYellow), base);
  EXPECT_EQ(StyleSummary(eff), u"i,fg=#FF0000") << "size and background the base gave are not put again";
}

// A step that fails is recorded and the steps after it still run.
class UnitFormatTrace : public testing::Test {
 protected:
  void SetUp() override {
    registry_.store().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
    ResetDebugLogSwitchForTesting();
    registry_.store().SetValue(kLm2DebugKey, u"EnableRegistryDebug", RegDword(1));
  }
  void TearDown() override { ResetDebugLogSwitchForTesting(); }
  std::optional<std::u16string> Text(std::u16string_view key, std::u16string_view name) {
    const auto v = registry_.store().GetValue(std::u16string(kLm2DebugKey) + u"\\" + std::u16string(key), name);
    return v ? RegValueText(*v) : std::nullopt;
  }
  std::optional<uint32_t> Number(std::u16string_view key, std::u16string_view name) {
    const auto v = registry_.store().GetValue(std::u16string(kLm2DebugKey) + u"\\" + std::u16string(key), name);
    return v ? RegValueDword(*v) : std::nullopt;
  }
  lumora_test::ScopedRegistry registry_;
};

TEST_F(UnitFormatTrace, AFailedLinkIsRecordedAndTheLaterStepsStillRun) {
  HostDoc doc({u"x"});
  RichRun run(doc.hwp, 0);
  run.trace.BeginRun(false);
  RunTraceUnitSink sink(run.trace);
  ScopedRunTraceSink scoped(&sink);
  const HtmlSpanStyle none = Style(false, false, false, false, std::nullopt, std::nullopt);
  RichUnit unit = MakeUnit({TextRun(u"Bold", Style(true, false, false, false, std::nullopt, std::nullopt)),
                            TextRun(u" then x", none), {u"2", none, RunKind::Sup, {}},
                            TextRun(u" and a long tail ", none), {u"gone", none, RunKind::Link, u"https://g.example"}},
                           true);
  run.units = {unit};
  PlanUnits(run);
  // The document lost the tail: the link no longer fits in the live unit.
  const std::u16string planned = run.units[0].plan.finalVisibleText;
  doc.host.Doc().lists[0].paras[0].items.clear();
  dochost::AppendText(doc.host.Doc().lists[0].paras[0], planned.substr(0, 13), 0);
  doc.host.Edited();
  const LineMap map = BuildLineMap(doc.hwp);
  ASSERT_EQ(map.units.size(), 1u);
  EXPECT_FALSE(FormatUnit(run, 0, map.units[0]));

  const std::u16string key = RunTrace::UnitKey(1), link = key + u"\\Pass3Hyperlink00";
  EXPECT_EQ(Text(key, u"Pass3HyperlinkWarning"), u"hyperlink_apply_failed");
  EXPECT_EQ(Text(link, u"InputVisible"), u"gone");
  EXPECT_EQ(Text(link, u"InputUrl"), u"https://g.example");
  EXPECT_EQ(Number(link, u"ActionResult"), 0u);
  EXPECT_EQ(Text(link, u"ActionDebug"), u"semantic_range_out_of_bounds");
  EXPECT_EQ(Text(key, u"Pass3HyperlinkAttempt"),
            u"idx=0 span=[29,33) visible=gone visibleLen=4 url=https://g.example liveOffset=29");
  EXPECT_EQ(Number(key, u"Pass3Completed"), 0u);
  EXPECT_EQ(Text(key, u"Pass3StyleSpanAttempt"), u"src=[0,4) adj=[0,4) eff={b}");
  EXPECT_EQ(Text(key, u"Pass3StyleWarning"), std::nullopt);
  EXPECT_EQ(Text(key, u"Pass3SupSubWarning"), std::nullopt);
  EXPECT_EQ(Text(key, u"Pass3BaseStyle"), u"(none)") << "the long plain run is the base";
  EXPECT_EQ(Number(key, u"Pass3BaseStyleAllowMarkPen"), 1u);
  const std::vector<CharLook> seen = ReadBack(doc, 0);
  ASSERT_EQ(seen.size(), 13u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].bold, i < 4) << i;
    EXPECT_EQ(seen[i].superscript, i == 11) << i;
  }
}

TEST_F(UnitFormatTrace, AnUnplacedUnitIsLeftAlone) {
  HostDoc doc({u"Bold words"});
  RichRun run(doc.hwp, 0);
  run.trace.BeginRun(false);
  run.units = {MakeUnit({TextRun(u"Bold", Style(true, false, false, false, std::nullopt, std::nullopt)),
                         TextRun(u" words", Style(false, false, false, false, std::nullopt, std::nullopt))},
                        true)};
  PlanUnits(run);
  EXPECT_FALSE(FormatUnit(run, 0, LineUnit{}));
  EXPECT_FALSE(FormatUnit(run, 1, BuildLineMap(doc.hwp).units.at(0))) << "no such unit";
  EXPECT_EQ(Number(RunTrace::UnitKey(1), u"Pass3Completed"), std::nullopt);
  EXPECT_FALSE(ReadBack(doc, 0)[0].bold);
}

}  // namespace
