// The pass-2 HTML. A line written as HTML from style spans and stripped again
// gives the spans' text, and at every position the style the span had where it
// differs from the base (what the HTML can say). Any HTML parses to spans that
// tile the plain text in order.
#include <vector>

#include "fuzz/fuzz_input.h"
#include "markup/line_html.h"

namespace {

constexpr std::u16string_view kAlphabet = u"ab <>&;/\"'=#amplt\xA0\xD55C\t";

HtmlSpanStyle StyleFrom(FuzzInput& in) {
  HtmlSpanStyle s;
  const uint8_t flags = in.Byte();
  s.bold = flags & 1;
  s.italic = (flags >> 1) & 1;
  s.underline = (flags >> 2) & 1;
  s.strike = (flags >> 3) & 1;
  s.hasFontSize = (flags >> 4) & 1;
  s.hasTextColor = (flags >> 5) & 1;
  s.hasBackColor = (flags >> 6) & 1;
  if (s.hasFontSize) s.fontSizePt = 1 + in.Below(4096);  // point sizes are positive
  if (s.hasTextColor) s.textColor = (in.Unit() | (in.Byte() << 16)) & 0xFFFFFF;
  if (s.hasBackColor) s.backColor = (in.Unit() | (in.Byte() << 16)) & 0xFFFFFF;
  return s;
}

// What the markup of `span` over `base` says, read on its own.
HtmlSpanStyle Expressed(const HtmlSpanStyle& base, const HtmlSpanStyle& span) {
  HtmlSpanStyle e;
  e.bold = span.bold && !base.bold;
  e.italic = span.italic && !base.italic;
  e.underline = span.underline && !base.underline;
  e.strike = span.strike && !base.strike;
  if (span.hasFontSize && !(base.hasFontSize && base.fontSizePt == span.fontSizePt))
    e.hasFontSize = true, e.fontSizePt = span.fontSizePt;
  if (span.hasTextColor && !(base.hasTextColor && base.textColor == span.textColor))
    e.hasTextColor = true, e.textColor = span.textColor;
  if (span.hasBackColor && !(base.hasBackColor && base.backColor == span.backColor))
    e.hasBackColor = true, e.backColor = span.backColor;
  return e;
}

void CheckTiling(const ParsedHtml& parsed) {
  int last = 0;
  for (const StyledSpan& s : parsed.spans) {
    FuzzRequire(s.start == last && s.end > s.start, "spans tile the plain text in order");
    last = s.end;
  }
  FuzzRequire(last == static_cast<int>(parsed.plainText.size()), "spans cover the plain text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  if (in.Byte() & 1) {
    const ParsedHtml parsed = ParseFormattedHtml(in.RestAsUtf8());
    if (parsed.ok) CheckTiling(parsed);
    return 0;
  }
  const HtmlSpanStyle base = StyleFrom(in);
  const std::u16string text = in.Text(80, kAlphabet);
  const int length = static_cast<int>(text.size());
  std::vector<StyledSpan> spans;
  std::u16string wantText;
  std::vector<HtmlSpanStyle> wantStyles;
  for (int at = 0, n = in.Below(6); n > 0 && at < length; --n) {
    StyledSpan s;
    s.start = in.Bool() ? at : in.Below(length + 1);  // mostly tiling, sometimes anywhere
    s.end = s.start + in.Below(length - s.start + 1);
    s.style = StyleFrom(in);
    spans.push_back(s);
    at = s.end;
    if (s.start >= s.end) continue;
    wantText += text.substr(s.start, s.end - s.start);
    wantStyles.insert(wantStyles.end(), s.end - s.start, Expressed(base, s.style));
  }
  if (spans.empty()) {
    wantText = text;
    wantStyles.assign(text.size(), HtmlSpanStyle{});
  }
  const std::u16string html = BuildLineHtml(text, spans, base);
  const ParsedHtml parsed = ParseFormattedHtml(html);
  FuzzRequire(parsed.ok, "written HTML parses", parsed.error, html);
  FuzzRequire(parsed.plainText == wantText, "stripped HTML gives the spans' text", parsed.plainText, wantText);
  CheckTiling(parsed);
  for (const StyledSpan& s : parsed.spans)
    for (int p = s.start; p < s.end; ++p)
      FuzzRequire(StyleEquals(s.style, wantStyles[p]), "stripped HTML gives each position its style", html, wantText);
  FuzzRequire(VerifyStrippedHtml(html, wantText), "the written HTML verifies against its text", html, wantText);
  return 0;
}
