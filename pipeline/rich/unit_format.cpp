/*
 * Applies one planned unit's formatting over its rebound live line. FormatUnit builds a context
 * holding the run, the planned unit, the live line and the base style. It then runs five steps in
 * order: base style, hyperlinks, style spans, link visual styles and scripts. Each step maps plan
 * offsets to live ones through the unit's binding and records its attempts and failures in the run
 * trace. Step results are ANDed, so one failure marks the unit incomplete without skipping later
 * steps or spans.
 */
#include "pipeline/rich/unit_format.h"

#include <algorithm>

#include "common/text.h"
#include "hwp/hyperlink_apply.h"
#include "hwp/style_apply.h"
#include "markup/link_trace.h"
#include "pipeline/rich/rich_run_state.h"
#include "pipeline/rich/rich_stages.h"
#include "pipeline/rich/unit_anchor.h"

namespace {

constexpr char16_t kBaseStyleFailed[] = u"base_style_apply_failed";
constexpr char16_t kHyperlinkFailed[] = u"hyperlink_apply_failed";
constexpr char16_t kStyleSpanFailed[] = u"style_span_apply_failed";
constexpr char16_t kLinkStyleFailed[] = u"hyperlink_visual_style_apply_failed";
constexpr char16_t kSupSubFailed[] = u"supsub_apply_failed";
constexpr char16_t kLinkKey[] = u"%s\\Pass3Hyperlink%02d";
constexpr char16_t kLinkAttempt[] = u"idx=%d span=[%d,%d) visible=%s visibleLen=%d url=%s liveOffset=%d";
constexpr char16_t kLinkDetail[] = u"idx=%d live=[%d,%d) actionResult=%d verified=%d";
constexpr char16_t kStyleAttempt[] = u"src=[%d,%d) adj=[%d,%d) eff={%s}";
constexpr char16_t kStyleNoTrace[] = u"StyleSpan failed without selection trace (expectedLen=%d)";
constexpr char16_t kLinkStyleAttempt[] = u"src=[%d,%d) adj=[%d,%d) expected=%s style={%s}";
constexpr char16_t kLinkStyleFromSource[] = u"source_link_style idx=%d";
constexpr char16_t kLinkStyleDefault[] = u"default_style idx=%d";
// What the hyperlink applier's diagnostic says when the document shows the link.
constexpr char16_t kLinkVerifiedMarks[][32] = {u"postcheck_whole_unit_verified", u"existing_link"};

struct FormatContext {
  RichRun& run;
  const RichUnit& unit;
  const LineUnit& live;
  int32_t line;
  HtmlSpanStyle base;  // the default style when the unit derived none
};

// Both ends are clamped into the planned text, so an out-of-range span only shortens the result.
// With a 5-character plan, [3,9) gives 2 characters and [7,9) gives an empty string.
std::u16string PlanText(const FormatContext& c, int32_t start, int32_t end) {
  const std::u16string& text = c.unit.plan.finalVisibleText;
  const int32_t size = static_cast<int32_t>(text.size());
  start = std::clamp(start, 0, size);
  end = std::clamp(end, start, size);
  return text.substr(start, end - start);
}

// The live characters of a mapped range, or the planned ones when it falls outside.
std::u16string LiveText(const FormatContext& c, int32_t planStart, int32_t planEnd, int32_t liveStart,
                        int32_t liveEnd) {
  // The live characters are used only when the mapped range is non-empty and fits inside the live
  // text. A negative start, an empty range or an end past the live text falls back to the planned
  // characters.
  if (liveStart >= 0 && liveEnd > liveStart && static_cast<size_t>(liveEnd) <= c.live.text.size())
    return c.live.text.substr(liveStart, liveEnd - liveStart);
  return PlanText(c, planStart, planEnd);
}

// The link index is appended in two digits to the unit's key, so index 3 gives the unit key
// followed by \Pass3Hyperlink03.
std::u16string LinkKey(int32_t line, int index) { return Format16(kLinkKey, RunTrace::UnitKey(line).c_str(), index); }

// A link counts as verified when the diagnostic contains either marker. This is only recorded; the
// action's own result decides success.
bool LinkVerified(const std::u16string& diagnostic) {
  for (const char16_t* mark : kLinkVerifiedMarks)
    if (diagnostic.find(mark) != std::u16string::npos) return true;
  return false;
}

void TraceBinding(const FormatContext& c) {
  RunTrace& t = c.run.trace;
  t.UnitString(c.line, u"Pass3LiveUnitAnchor", UnitAnchorSummary(c.live));
  t.UnitString(c.line, u"Pass3LiveUnitText", c.live.text, true);
  t.UnitNumber(c.line, u"Pass3LiveUnitOffset", c.unit.binding.offset);
  t.UnitString(c.line, u"Pass3ApplyStyleSpans", SpanListSummary(c.unit.plan.styleSpans));
  t.UnitString(c.line, u"Pass3ApplySemanticSpans", SemanticSpanSummary(c.unit.plan.semanticSpans));
}

bool ApplyBaseStyle(const FormatContext& c) {
  if (!c.unit.hasSourceBaseStyle) return true;
  RunTrace& t = c.run.trace;
  const bool allowMarkPen = c.run.mode != 1;  // only LM2 counts the marker pen as part of the base
  t.UnitString(c.line, u"Pass3BaseStyle", StyleSummary(c.base));
  t.UnitNumber(c.line, u"Pass3BaseStyleAllowMarkPen", allowMarkPen ? 1 : 0);
  const LiveBinding& b = c.unit.binding;
  const int32_t length = static_cast<int32_t>(c.unit.plan.finalVisibleText.size());
  std::u16string log;
  bool ok;
  // At offset 0 the whole live unit takes the base style. Otherwise only the mapped range of the
  // planned text does.
  if (b.offset == 0) {
    ok = ApplyStyleToWholeUnit(c.run.hwp, c.live, c.base, allowMarkPen, log);
  } else {
    // Example: offset 4, a gap at 2 of 3 characters and a 10-character plan. LiveOffset(0) is 4
    // and LiveOffset(10) is 4+7=11, so the range is [4,11).
    const int32_t start = b.LiveOffset(0), end = b.LiveOffset(length);
    ok = ApplyStyleSpan(c.run.hwp, c.live, start, end, LiveText(c, 0, length, start, end), c.base, allowMarkPen, log);
  }
  if (ok) return true;
  t.UnitString(c.line, u"Pass3BaseStyleWarning", kBaseStyleFailed);
  if (!log.empty()) t.UnitString(c.line, u"Pass3BaseStyleTrace", log, true);
  return false;
}

bool ApplyOneLink(const FormatContext& c, const SemanticSpan& span, int index) {
  RunTrace& t = c.run.trace;
  const std::u16string key = LinkKey(c.line, index);
  const std::u16string visible = PlanText(c, span.start, span.end);
  t.KeyString(key, u"InputVisible", visible);
  t.KeyString(key, u"InputUrl", span.url);
  const int32_t liveStart = c.unit.binding.LiveOffset(span.start), liveEnd = c.unit.binding.LiveOffset(span.end);
  t.UnitString(c.line, u"Pass3HyperlinkAttempt",
               Format16(kLinkAttempt, index, span.start, span.end, visible.c_str(), static_cast<int>(visible.size()),
                        span.url.c_str(), liveStart));
  std::u16string diagnostic;
  // The visible text passed is the planned one, not the live one. Only the returned flag decides
  // success and the warning.
  const bool ok = SelectHyperlink(c.run.hwp, c.live, c.line, LinkRange{liveStart, liveEnd}, visible, span.url,
                                  false, diagnostic);
  const bool verified = LinkVerified(diagnostic);
  t.KeyNumber(key, u"ActionResult", ok ? 1 : 0);
  t.KeyNumber(key, u"VerificationResult", verified ? 1 : 0);
  t.KeyString(key, u"ActionDebug", diagnostic);
  t.UnitString(c.line, u"Pass3HyperlinkDebug", diagnostic, true);
  t.UnitString(c.line, u"Pass3HyperlinkDebugDetail",
               Format16(kLinkDetail, index, liveStart, liveEnd, ok ? 1 : 0, verified ? 1 : 0));
  if (!ok) t.UnitString(c.line, u"Pass3HyperlinkWarning", kHyperlinkFailed);
  return ok;
}

// Empty or reversed link spans do not count as links, so they are neither applied nor given an
// index.
bool IsLink(const SemanticSpan& span) { return span.kind == kSemanticLink && span.end > span.start; }

bool ApplyLinks(const FormatContext& c) {
  bool allOk = true;
  // The index counts links only, so the nth link here is the nth in the link-style step too. It
  // also takes the same Pass3HyperlinkNN key and the nth source link style.
  int index = 0;
  for (const SemanticSpan& span : c.unit.plan.semanticSpans) {
    if (!IsLink(span)) continue;
    // The call comes before the AND, so a failed link does not short-circuit the remaining ones.
    allOk = ApplyOneLink(c, span, index++) && allOk;
  }
  return allOk;
}

bool ApplyOneStyleSpan(const FormatContext& c, const StyledSpan& span) {
  RunTrace& t = c.run.trace;
  const HtmlSpanStyle effective = EffectiveSpanStyle(span.style, c.base);
  const int32_t liveStart = c.unit.binding.LiveOffset(span.start), liveEnd = c.unit.binding.LiveOffset(span.end);
  t.UnitString(c.line, u"Pass3StyleSpanAttempt",
               Format16(kStyleAttempt, span.start, span.end, liveStart, liveEnd, StyleSummary(effective).c_str()));
  const std::u16string text = LiveText(c, span.start, span.end, liveStart, liveEnd);
  std::u16string log;
  if (ApplyStyleSpan(c.run.hwp, c.live, liveStart, liveEnd, text, effective, true, log)) return true;
  t.UnitString(c.line, u"Pass3StyleWarning", kStyleSpanFailed);
  t.UnitString(c.line, u"Pass3StyleSelectTrace",
               log.empty() ? Format16(kStyleNoTrace, static_cast<int>(text.size())) : log);
  return false;
}

bool ApplyStyleSpans(const FormatContext& c) {
  bool allOk = true;
  for (const StyledSpan& span : c.unit.plan.styleSpans) {
    // Empty spans and spans that SkipStyleSpan rejects are passed over without counting as
    // failures.
    if (span.end <= span.start || SkipStyleSpan(span.style, c.base, c.unit.plan.usedHtml)) continue;
    allOk = ApplyOneStyleSpan(c, span) && allOk;
  }
  return allOk;
}

bool ApplyOneLinkStyle(const FormatContext& c, const SemanticSpan& span, int index) {
  const std::vector<HtmlSpanStyle>& sources = c.unit.sourceLinkStyles;
  // A link beyond the source list gets an empty style. That style, like an empty source style, is
  // left alone and reports success.
  const bool fromSource = static_cast<size_t>(index) < sources.size();
  const HtmlSpanStyle style = fromSource ? sources[index] : HtmlSpanStyle{};
  if (StyleIsEmpty(style)) return true;
  RunTrace& t = c.run.trace;
  const std::u16string key = LinkKey(c.line, index);
  const int32_t liveStart = c.unit.binding.LiveOffset(span.start), liveEnd = c.unit.binding.LiveOffset(span.end);
  const std::u16string expected = LiveText(c, span.start, span.end, liveStart, liveEnd);
  t.KeyString(key, u"StyleSource", Format16(fromSource ? kLinkStyleFromSource : kLinkStyleDefault, index));
  t.KeyString(key, u"StyleAttempt", Format16(kLinkStyleAttempt, span.start, span.end, liveStart, liveEnd,
                                             expected.c_str(), StyleSummary(style).c_str()));
  std::u16string log;
  const bool ok = ApplyStyleSpan(c.run.hwp, c.live, liveStart, liveEnd, expected, style, true, log);
  t.KeyNumber(key, u"StyleResult", ok ? 1 : 0);
  t.KeyString(key, u"StyleTrace", log);
  if (!ok) t.UnitString(c.line, u"Pass3HyperlinkStyleWarning", kLinkStyleFailed);
  return ok;
}

// LM3 strict one-pass gives each link the style its source link run had.
bool ApplyLinkVisualStyles(const FormatContext& c) {
  // Outside mode 1 with strict one-pass, or when no source link style exists, the step does
  // nothing and succeeds.
  if (c.run.mode != 1 || !CurrentRichRunState().strictOnePass || c.unit.sourceLinkStyles.empty()) return true;
  bool allOk = true;
  int index = 0;
  for (const SemanticSpan& span : c.unit.plan.semanticSpans) {
    if (!IsLink(span)) continue;
    allOk = ApplyOneLinkStyle(c, span, index++) && allOk;
  }
  return allOk;
}

// The style a planned character ends with before scripts: the base, or the last
// style span over it that was applied.
HtmlSpanStyle StyleAt(const FormatContext& c, int32_t planOffset) {
  // Spans are scanned in plan order and the last match wins whole, not merged. With [0,5) bold and
  // [3,8) italic, offset 4 takes the effective style of [3,8).
  HtmlSpanStyle style = c.base;
  for (const StyledSpan& span : c.unit.plan.styleSpans)
    if (span.start <= planOffset && planOffset < span.end && !SkipStyleSpan(span.style, c.base, c.unit.plan.usedHtml))
      style = EffectiveSpanStyle(span.style, c.base);
  return style;
}

bool ApplyScripts(const FormatContext& c) {
  bool allOk = true;
  for (const SemanticSpan& span : c.unit.plan.semanticSpans) {
    if (span.kind != kSemanticSup && span.kind != kSemanticSub) continue;
    const int32_t liveStart = c.unit.binding.LiveOffset(span.start), liveEnd = c.unit.binding.LiveOffset(span.end);
    // The style under the span's start, before scripts, is passed along with the script kind.
    const int32_t kind = span.kind == kSemanticSup ? kScriptSuper : kScriptSub;
    std::u16string log;
    if (ApplyScriptSpan(c.run.hwp, c.live, liveStart, liveEnd, kind, log, StyleAt(c, span.start))) continue;
    allOk = false;
    c.run.trace.UnitString(c.line, u"Pass3SupSubWarning", kSupSubFailed);
    c.run.trace.UnitString(c.line, u"Pass3SupSubSelectTrace", log, true);
  }
  return allOk;
}

}  // namespace


bool SkipStyleSpan(const HtmlSpanStyle& span, const HtmlSpanStyle& base, bool usedHtml) {
  if (StyleEquals(span, base)) return true;
  return !usedHtml && StyleIsEmpty(span);
}

HtmlSpanStyle EffectiveSpanStyle(const HtmlSpanStyle& span, const HtmlSpanStyle& base) {
  HtmlSpanStyle effective = span;
  // A size or colour is dropped only when both set it to the same value. Base 10pt with span 10pt
  // gives no size, span 12pt keeps 12pt, and a span without a size stays without one.
  if (span.hasFontSize && base.hasFontSize && span.fontSizePt == base.fontSizePt) effective.hasFontSize = false;
  if (span.hasTextColor && base.hasTextColor && span.textColor == base.textColor) effective.hasTextColor = false;
  if (span.hasBackColor && base.hasBackColor && span.backColor == base.backColor) effective.hasBackColor = false;
  return effective;
}

bool FormatUnit(RichRun& run, size_t unitIndex, const LineUnit& rebound) {
  // A unit the rebind could not place (it recorded why) gets no formatting.
  if (unitIndex >= run.units.size() || rebound.line <= 0 || rebound.text.empty()) return false;
  const RichUnit& unit = run.units[unitIndex];
  // Trace entries use the planned unit's line number, not the rebound one. The base is an empty
  // style when the unit derived none.
  const FormatContext c{run, unit, rebound, unit.unit.line,
                        unit.hasSourceBaseStyle ? unit.sourceBaseStyle : HtmlSpanStyle{}};
  TraceBinding(c);
  // Every step runs whatever the one before it did.
  bool ok = ApplyBaseStyle(c);
  ok = ApplyLinks(c) && ok;
  ok = ApplyStyleSpans(c) && ok;
  ok = ApplyLinkVisualStyles(c) && ok;
  ok = ApplyScripts(c) && ok;
  // The value is 1 only when all five steps reported success.
  run.trace.UnitNumber(c.line, u"Pass3Completed", ok ? 1 : 0);
  return ok;
}
