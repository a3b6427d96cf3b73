#include "markup/style_spans.h"

#include <algorithm>

#include "common/text.h"
#include "markup/hwpml_normalize.h"

namespace {

constexpr char16_t kPenStackWarning[] = u"markpen_stack_nonempty";

bool FlagText(const std::u16string& type) {
  return !type.empty() && !EqualsIgnoreAsciiCase(type, u"none");
}

// A character shape's colour. The host writes 4294967295 for "no colour" (the
// shade of nearly every shape), which must not become white.
bool ColorOf(const std::u16string& text, uint32_t& color) {
  if (text.empty() || NormalizeColorText(text) == u"none") return false;
  return ParseColorValue(text, color);
}

const HtmlSpanStyle* StyleAt(const std::vector<StyledSpan>& spans, int pos) {
  for (const StyledSpan& s : spans)
    if (s.start <= pos && pos < s.end) return &s.style;
  return nullptr;
}

}  // namespace

HtmlSpanStyle CharPrToStyle(const CharPrDef& def) {
  HtmlSpanStyle s;
  s.bold = def.bold;
  s.italic = def.italic;
  s.underline = FlagText(def.underlineType);
  s.strike = FlagText(def.strikeoutShape);
  if (def.height > 0) {
    s.hasFontSize = true;
    s.fontSizePt = (def.height + 50) / 100;
  }
  s.hasTextColor = ColorOf(def.textColor, s.textColor);
  s.hasBackColor = ColorOf(def.shadeColor, s.backColor);
  return s;
}

std::vector<StyledSpan> BuildStyleSpans(const HwpmlParseResult& fragment, const CharPrMap& defs,
                                        bool thirdActionMode, std::u16string_view runStateWarning) {
  std::vector<StyledSpan> spans;
  for (const HwpmlRunRef& run : fragment.runRefs) {
    if (run.end <= run.start) continue;
    auto def = defs.find(run.charPrId);
    AppendSpan(spans, run.start, run.end, def != defs.end() ? CharPrToStyle(def->second) : HtmlSpanStyle{});
  }
  const int length = static_cast<int>(fragment.visibleText.size());
  if (spans.empty() && length > 0) spans.push_back({0, length, HtmlSpanStyle{}});
  if (fragment.markpenRuns.empty() || length == 0) return spans;

  std::vector<HwpmlMarkpenRun> pens = fragment.markpenRuns;
  if (thirdActionMode) {
    std::u16string warning(fragment.warning.empty() ? runStateWarning : fragment.warning);
    if (AsciiLowerText(warning).find(kPenStackWarning) != std::u16string::npos)
      pens = RebuildMarkPenRanges(fragment.runRefs, defs, fragment.markpenRuns, length);
  }
  if (!pens.empty()) spans = OverlayMarkPen(spans, length, pens);
  return spans;
}

std::vector<HwpmlMarkpenRun> RebuildMarkPenRanges(const std::vector<HwpmlRunRef>& runs, const CharPrMap& defs,
                                                  const std::vector<HwpmlMarkpenRun>& pens, int textLength) {
  struct Shade { int start, end; uint32_t color; };
  std::vector<Shade> shades;
  for (const HwpmlRunRef& run : runs) {
    if (run.end <= run.start) continue;
    auto def = defs.find(run.charPrId);
    if (def == defs.end()) continue;
    HtmlSpanStyle style = CharPrToStyle(def->second);
    if (style.hasBackColor) shades.push_back({run.start, run.end, style.backColor});
  }
  std::vector<HwpmlMarkpenRun> out;
  if (shades.empty()) return out;
  for (const HwpmlMarkpenRun& pen : pens) {
    const int ps = std::max(pen.start, 0), pe = std::min(pen.end, textLength);
    uint32_t color = 0;
    if (pe <= ps || !ParseColorValue(pen.color, color)) continue;
    for (const Shade& shade : shades) {
      if (shade.color != color) continue;
      const int s = std::max(ps, shade.start), e = std::min(pe, shade.end);
      if (e <= s) continue;
      if (!out.empty() && out.back().end == s && EqualsIgnoreAsciiCase(out.back().color, pen.color)) {
        out.back().end = e;
      } else {
        out.push_back({s, e, pen.color});
      }
    }
  }
  return out;
}

std::vector<StyledSpan> OverlayMarkPen(const std::vector<StyledSpan>& spansIn, int length,
                                       const std::vector<HwpmlMarkpenRun>& pens) {
  if (length < 1 || pens.empty()) return spansIn;
  std::vector<StyledSpan> spans = spansIn;
  if (spans.empty()) spans.push_back({0, length, HtmlSpanStyle{}});
  std::vector<int> bounds = {0, length};
  for (const StyledSpan& s : spans) {
    bounds.push_back(s.start);
    bounds.push_back(s.end);
  }
  for (const HwpmlMarkpenRun& pen : pens) {
    if (pen.end <= pen.start) continue;
    const int s = std::clamp(pen.start, 0, length), e = std::clamp(pen.end, 0, length);
    if (e <= s) continue;
    bounds.push_back(s);
    bounds.push_back(e);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::vector<StyledSpan> out;
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const int a = bounds[i], b = bounds[i + 1];
    if (a >= b) continue;
    const HtmlSpanStyle* found = StyleAt(spans, a);
    HtmlSpanStyle style = found ? *found : HtmlSpanStyle{};
    for (const HwpmlMarkpenRun& pen : pens) {
      uint32_t color = 0;
      if (pen.start <= a && b <= std::min(length, pen.end) && ParseColorValue(pen.color, color)) {
        style.hasBackColor = true;
        style.backColor = color;
        break;
      }
    }
    AppendSpan(out, a, b, style);
  }
  return out;
}

DominantStyle DominantSpanStyle(const std::vector<StyledSpan>& spans) {
  DominantStyle result;
  if (spans.empty()) return result;
  size_t best = 0;
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i].end - spans[i].start > spans[best].end - spans[best].start) best = i;
  result.style = spans[best].style;
  result.found = spans[best].end - spans[best].start >= 1;
  auto disagree = [&spans](bool HtmlSpanStyle::*has, uint32_t HtmlSpanStyle::*color) {
    const StyledSpan* first = nullptr;
    for (const StyledSpan& s : spans) {
      if (!first) {
        if (s.style.*has) first = &s;
        continue;
      }
      if (!(s.style.*has) || s.style.*color != first->style.*color) return true;
    }
    return false;
  };
  if (disagree(&HtmlSpanStyle::hasTextColor, &HtmlSpanStyle::textColor)) {
    result.style.hasTextColor = false;
    result.style.textColor = 0;
  }
  if (disagree(&HtmlSpanStyle::hasBackColor, &HtmlSpanStyle::backColor)) {
    result.style.hasBackColor = false;
    result.style.backColor = 0;
  }
  return result;
}

bool SpansNeedMarkup(const std::vector<StyledSpan>& spans, const HtmlSpanStyle& base) {
  for (const StyledSpan& span : spans) {
    const HtmlSpanStyle& s = span.style;
    if (s.bold != base.bold || s.italic != base.italic || s.underline != base.underline || s.strike != base.strike)
      return true;
    if (s.hasTextColor && (!base.hasTextColor || base.textColor != s.textColor)) return true;
    if (s.hasBackColor && (!base.hasBackColor || base.backColor != s.backColor)) return true;
    if (s.hasFontSize && (!base.hasFontSize || base.fontSizePt != s.fontSizePt)) return true;
  }
  return false;
}
