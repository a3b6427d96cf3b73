// The small HTML dialect of the pass-2 formatting call: writing a line's spans
// as HTML and reading the service's HTML back into plain text and spans.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "markup/html_style.h"

struct ParsedHtml {
  bool ok = false;
  bool hasTags = false;
  std::u16string plainText;
  std::vector<StyledSpan> spans;
  std::u16string error;
};

// One span's text wrapped in the elements that express how it differs from the base.
std::u16string BuildStyledFragment(const HtmlSpanStyle& base, const HtmlSpanStyle& span, std::u16string_view text);
// The line as HTML; spans outside the text are skipped. Always succeeds.
std::u16string BuildLineHtml(std::u16string_view text, const std::vector<StyledSpan>& spans, const HtmlSpanStyle& base);
// Whether the text contains any element of the dialect.
bool HasFormattingMarkup(std::u16string_view text);
// The decoded value of a quoted attribute of a tag text; empty when absent.
std::u16string GetTagAttribute(std::u16string_view tag, std::u16string_view name);
// Applies the colour, background and point size declarations of a style attribute.
void ParseCssStyle(std::u16string_view css, HtmlSpanStyle& style);
// Plain text and spans of the HTML; fails only on a tag without its ">".
ParsedHtml ParseFormattedHtml(std::u16string_view html);
// Whether stripping the HTML gives exactly the expected text; reason code when not.
bool VerifyStrippedHtml(std::u16string_view html, std::u16string_view expected, std::u16string* reason = nullptr);
