#include "pipeline/rich/pass3_plan.h"

#include "markup/line_html.h"
#include "markup/semantic_spans.h"

namespace {

struct WorkingText {
  std::u16string text;
  std::vector<StyledSpan> spans;
  bool usedHtml = false;
  std::u16string warning;
};

std::vector<StyledSpan> OneDefaultSpan(std::u16string_view text) {
  std::vector<StyledSpan> spans;
  AppendSpan(spans, 0, static_cast<int32_t>(text.size()), HtmlSpanStyle{});
  return spans;
}

// Only an accepted reply is HTML: a locked translation is the service's plain
// text, and a literal "<b>" in it must stay text. An accepted reply without any
// tag still carries entities ("R&amp;D"), which its parse decodes.
bool SourceIsHtml(const RichUnit& unit) { return unit.pass2Accepted && !unit.pass3SourceText.empty(); }

WorkingText ChooseSource(const RichUnit& unit) {
  if (!SourceIsHtml(unit)) {
    const std::u16string& text = unit.pass3SourceText.empty() ? unit.lockedTranslation : unit.pass3SourceText;
    return {text, OneDefaultSpan(text), false, {}};
  }
  ParsedHtml parsed = ParseFormattedHtml(unit.pass3SourceText);
  if (parsed.ok && HasFormattingMarkup(unit.pass3SourceText))
    return {std::move(parsed.plainText), std::move(parsed.spans), true, {}};
  if (parsed.ok) return {parsed.plainText, OneDefaultSpan(parsed.plainText), false, {}};
  // A reply that does not parse falls back to the locked text.
  return {unit.lockedTranslation, OneDefaultSpan(unit.lockedTranslation), false, parsed.error};
}

int32_t SpanChars(const std::vector<StyledSpan>& spans) {
  int32_t total = 0;
  for (const StyledSpan& s : spans) total += s.end > s.start ? s.end - s.start : 0;
  return total;
}

}  // namespace

std::u16string RestorePlaceholdersInHtml(std::u16string_view html, const RedactionPlaceholders& placeholders) {
  std::u16string out(html);
  for (const auto& [placeholder, restore] : placeholders) {
    if (!placeholder.empty()) ReplaceAllExact(out, placeholder, EncodeHtmlText(restore));
  }
  return out;
}

UnitRestore RestoreUnitPlaceholders(RichUnit& unit, const RedactionPlaceholders& placeholders) {
  UnitRestore changed;
  auto restore = [&](std::u16string& text, bool html, bool& flag) {
    if (text.empty()) return;
    std::u16string restored = html ? RestorePlaceholdersInHtml(text, placeholders) : RestorePlaceholders(text, placeholders);
    if (restored == text) return;
    text = std::move(restored);
    flag = true;
  };
  restore(unit.lockedTranslation, false, changed.locked);
  restore(unit.pass2Html, true, changed.pass2Html);
  restore(unit.pass3SourceText, SourceIsHtml(unit), changed.finalText);
  return changed;
}

PlanDraft PlanUnitText(const RichUnit& unit) {
  WorkingText working = ChooseSource(unit);
  InlineTokenParse parsed = ParseInlineTokens(working.text, working.spans);
  const int32_t length = static_cast<int32_t>(parsed.visibleText.size());

  PlanDraft draft;
  draft.spansBeforeLinkClip = std::move(parsed.styleSpans);
  draft.plan.styleSpans = ClipStyleSpansAtLinks(draft.spansBeforeLinkClip, parsed.semanticSpans, length);
  // Clipping only removes characters (touching equal pieces merge), so the
  // difference in covered characters is what the links took.
  draft.linkStyleDroppedChars = SpanChars(draft.spansBeforeLinkClip) - SpanChars(draft.plan.styleSpans);
  draft.plan.finalVisibleText = std::move(parsed.visibleText);
  draft.plan.semanticSpans = std::move(parsed.semanticSpans);
  draft.plan.usedHtml = working.usedHtml;
  draft.plan.warning = std::move(working.warning);
  return draft;
}
