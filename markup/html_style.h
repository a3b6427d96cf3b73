// The inline style record of a line's text and styled ranges over it, with the
// colour readers and the summaries written to the run trace.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HtmlSpanStyle {
  uint8_t bold = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike = 0;
  bool hasFontSize = false;
  int32_t fontSizePt = 0;
  bool hasTextColor = false;
  uint32_t textColor = 0;  // COLORREF layout: red in the low byte
  bool hasBackColor = false;
  uint32_t backColor = 0;
};

struct StyledSpan {
  int32_t start = 0;
  int32_t end = 0;
  HtmlSpanStyle style;
};

bool StyleEquals(const HtmlSpanStyle& a, const HtmlSpanStyle& b);
bool StyleIsEmpty(const HtmlSpanStyle& style);
// The base with the overlay's flags, and its size and colours where it sets them.
HtmlSpanStyle OverlayStyle(const HtmlSpanStyle& base, const HtmlSpanStyle& overlay);
// Appends [start, end) or extends the last span when it touches with an equal style.
void AppendSpan(std::vector<StyledSpan>& spans, int32_t start, int32_t end, const HtmlSpanStyle& style);

// "#RRGGBB" (six hex digits) → COLORREF.
bool ParseHexColor(std::u16string_view text, uint32_t& color);
// "#RRGGBB" or a decimal host colour (low 24 bits) → COLORREF.
bool ParseColorValue(std::u16string_view text, uint32_t& color);

// "b,i,sz=12pt,fg=#FF0000" style text, "(none)" for the empty style.
std::u16string StyleSummary(const HtmlSpanStyle& style);
// "[0,3):{b} [3,5):{(none)}" for the first 24 spans.
std::u16string SpanListSummary(const std::vector<StyledSpan>& spans);
