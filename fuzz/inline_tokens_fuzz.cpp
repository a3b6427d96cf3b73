// The inline tokens. Text with link and script spans, written as tokens and read
// back, gives the same text and at every position the same link target and the
// same script (the first span that covers it, as the tokens express it). Any token
// text reads back with spans inside the visible text, in order.
#include <vector>

#include "fuzz/fuzz_input.h"
#include "markup/semantic_spans.h"

namespace {

// No brackets: the token syntax has no escape for them, so they are out of scope.
constexpr std::u16string_view kAlphabet = u"ab :/.LINKSUPB\t\n\xD55C";

struct Label {
  const std::u16string* link = nullptr;
  int script = -1;
};

std::vector<Label> LabelsOf(const std::vector<SemanticSpan>& spans, size_t length) {
  std::vector<Label> labels(length);
  for (size_t p = 0; p < length; ++p) {
    for (const SemanticSpan& s : spans) {
      if (!(s.start <= static_cast<int>(p) && static_cast<int>(p) < s.end)) continue;
      if (s.kind == kSemanticLink && !labels[p].link) labels[p].link = &s.url;
      if ((s.kind == kSemanticSup || s.kind == kSemanticSub) && labels[p].script < 0) labels[p].script = s.kind;
    }
  }
  return labels;
}

bool HasBracket(std::u16string_view text) {
  return text.find(u'[') != std::u16string_view::npos || text.find(u']') != std::u16string_view::npos;
}

// Style spans that tile the token text come back tiling the visible text.
void CheckSpansInside(const InlineTokenParse& parsed) {
  const int length = static_cast<int>(parsed.visibleText.size());
  for (const SemanticSpan& s : parsed.semanticSpans)
    FuzzRequire(0 <= s.start && s.start <= s.end && s.end <= length, "semantic spans lie inside the text");
  int last = 0;
  for (const StyledSpan& s : parsed.styleSpans) {
    FuzzRequire(s.start == last && s.start < s.end, "style spans tile the visible text in order");
    last = s.end;
  }
  FuzzRequire(last == length, "style spans cover the visible text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  if (in.Byte() & 1) {
    const std::u16string tokens = in.RestAsUtf8();
    const int n = static_cast<int>(tokens.size());
    CheckSpansInside(ParseInlineTokens(tokens, {{0, n / 2, {}}, {n / 2, n, {.bold = 1}}}));
    return 0;
  }
  const std::u16string visible = in.Text(60, kAlphabet);
  std::vector<SemanticSpan> spans;
  const int length = static_cast<int>(visible.size());
  for (int i = 0, n = in.Below(6); i < n; ++i) {
    SemanticSpan s;
    s.kind = in.Below(3);  // SUP, SUB or LINK
    s.start = in.Below(length + 1);
    s.end = s.start + in.Below(length - s.start + 1);
    if (s.kind == kSemanticLink) s.url = in.Text(12, kAlphabet);
    spans.push_back(std::move(s));
  }
  if (HasBracket(visible)) return 0;
  for (const SemanticSpan& s : spans)
    if (HasBracket(s.url)) return 0;

  std::u16string tokens, warning;
  FuzzRequire(TokenizeSemanticSpans(visible, spans, tokens, &warning), "spans inside the text tokenize", warning);
  const InlineTokenParse parsed = ParseInlineTokens(tokens);
  FuzzRequire(parsed.visibleText == visible, "tokens read back give the text", parsed.visibleText, visible);
  CheckSpansInside(parsed);
  const std::vector<Label> want = LabelsOf(spans, visible.size());
  const std::vector<Label> got = LabelsOf(parsed.semanticSpans, visible.size());
  for (size_t p = 0; p < visible.size(); ++p) {
    const bool sameLink = (!want[p].link && !got[p].link) || (want[p].link && got[p].link && *want[p].link == *got[p].link);
    FuzzRequire(sameLink, "tokens read back give each position its link", tokens, visible);
    FuzzRequire(want[p].script == got[p].script, "tokens read back give each position its script", tokens, visible);
  }
  return 0;
}
