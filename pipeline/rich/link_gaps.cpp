/*
 * Finds a plan's link spans that open or close its visible text, and the spaces beside them. Every
 * lookup checks span bounds against finalVisibleText. Each gap function first locates its link,
 * then counts the adjacent spaces and returns the text with them cut out.
 */
#include "pipeline/rich/link_gaps.h"

#include "markup/semantic_spans.h"

namespace {

bool IsGapSpace(char16_t c) { return c == u' ' || c == 0x00A0; }
bool IsTrailingBlank(char16_t c) { return IsGapSpace(c) || c == u'\t'; }

bool IsLink(const SemanticSpan& s, int32_t length) {
  // Spans that are empty, negative or run past the text are ignored, so offsets taken from them
  // index the text within its bounds.
  return s.kind == kSemanticLink && s.start >= 0 && s.end > s.start && s.end <= length;
}

}  // namespace

bool HasLinkSpan(const UnitPlan& plan) {
  for (const SemanticSpan& s : plan.semanticSpans)
    if (s.kind == kSemanticLink) return true;
  return false;
}

std::optional<LinkRange> LeadingLink(const UnitPlan& plan) {
  const int32_t length = static_cast<int32_t>(plan.finalVisibleText.size());
  for (const SemanticSpan& s : plan.semanticSpans)
    if (IsLink(s, length) && s.start == 0 && s.end < length) return LinkRange{s.start, s.end};
  return std::nullopt;
}

std::optional<LinkRange> TrailingLink(const UnitPlan& plan) {
  const std::u16string& text = plan.finalVisibleText;
  const int32_t length = static_cast<int32_t>(text.size());
  std::optional<LinkRange> last;
  for (const SemanticSpan& s : plan.semanticSpans)
    if (IsLink(s, length) && (!last || s.end > last->end)) last = LinkRange{s.start, s.end};
  // A trailing link may not start at 0, so no single span serves as both the leading and the
  // trailing link.
  if (!last || last->start == 0) return std::nullopt;
  for (int32_t i = last->end; i < length; ++i)
    if (!IsTrailingBlank(text[i])) return std::nullopt;
  return last;
}

std::optional<LinkGap> LeadingLinkGap(const UnitPlan& plan) {
  const std::optional<LinkRange> link = LeadingLink(plan);
  if (!link) return std::nullopt;
  const std::u16string& text = plan.finalVisibleText;
  int32_t n = 0;
  while (link->end + n < static_cast<int32_t>(text.size()) && IsGapSpace(text[link->end + n])) ++n;
  if (n == 0) return std::nullopt;
  // E.g. "Site  more" with the link at [0,4): n is 2, the gap starts at 4 and the text becomes
  // "Sitemore".
  return LinkGap{link->end, n, text.substr(0, link->end) + text.substr(link->end + n)};
}

std::optional<LinkGap> TrailingLinkGap(const UnitPlan& plan) {
  const std::optional<LinkRange> link = TrailingLink(plan);
  if (!link) return std::nullopt;
  const std::u16string& text = plan.finalVisibleText;
  int32_t n = 0;
  while (link->start - n > 0 && IsGapSpace(text[link->start - n - 1])) ++n;
  if (n == 0) return std::nullopt;
  const int32_t start = link->start - n;
  return LinkGap{start, n, text.substr(0, start) + text.substr(link->start)};
}
