// Superscript, subscript, link, tab and line-break ranges of a line's text, and
// the inline tokens that carry them through the translation service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "markup/html_style.h"
#include "markup/hwpml_model.h"

enum SemanticKind : int32_t { kSemanticSup = 0, kSemanticSub = 1, kSemanticLink = 2, kSemanticTab = 3, kSemanticBr = 4 };

struct SemanticSpan {
  int32_t start = 0;
  int32_t end = 0;
  int32_t kind = kSemanticSup;
  std::u16string url;  // LINK only
  bool operator==(const SemanticSpan&) const = default;
};

// Extends the last span of the same kind (and target) when it ends at start;
// otherwise appends. Empty ranges are ignored except for TAB and BR.
void AppendSemanticSpan(std::vector<SemanticSpan>& spans, int32_t kind, int32_t start, int32_t end,
                        std::u16string_view target = {});
// Writes the text with LINK, SUP and SUB tokens; false with "semantic_span_out_of_range".
bool TokenizeSemanticSpans(std::u16string_view visible, const std::vector<SemanticSpan>& spans,
                           std::u16string& tokens, std::u16string* warning = nullptr);

struct InlineTokenParse {
  std::u16string visibleText;
  std::vector<StyledSpan> styleSpans;  // over visibleText
  std::vector<SemanticSpan> semanticSpans;
};
// Reads tokens back; style spans over the token text are mapped onto the visible
// text. Never fails: unknown or unbalanced tokens degrade to text.
InlineTokenParse ParseInlineTokens(std::u16string_view tokens, const std::vector<StyledSpan>& styleSpans = {});

// SUP/SUB spans from the character properties, LINK spans from the hyperlink runs.
std::vector<SemanticSpan> BuildSemanticSpans(const HwpmlParseResult& fragment, const CharPrMap& defs);
// The style spans with every part inside a link removed.
std::vector<StyledSpan> ClipStyleSpansAtLinks(const std::vector<StyledSpan>& styles,
                                              const std::vector<SemanticSpan>& semantic, int textLength);
// One style per LINK span, in order: the style in force at the link's start.
std::vector<HtmlSpanStyle> LinkStyleSources(const std::vector<SemanticSpan>& semantic,
                                            const std::vector<StyledSpan>& styles, int textLength);
