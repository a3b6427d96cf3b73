#include "markup/html_style.h"

#include "common/text.h"
#include "markup/hwpml_normalize.h"

namespace {

constexpr size_t kSummarySpanLimit = 24;

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

std::u16string ColorHex(uint32_t c) {
  return Format16(u"#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

bool StyleEquals(const HtmlSpanStyle& a, const HtmlSpanStyle& b) {
  return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.strike == b.strike &&
         a.hasFontSize == b.hasFontSize && (!a.hasFontSize || a.fontSizePt == b.fontSizePt) &&
         a.hasTextColor == b.hasTextColor && (!a.hasTextColor || a.textColor == b.textColor) &&
         a.hasBackColor == b.hasBackColor && (!a.hasBackColor || a.backColor == b.backColor);
}

bool StyleIsEmpty(const HtmlSpanStyle& s) {
  return !s.bold && !s.italic && !s.underline && !s.strike && !s.hasFontSize && !s.hasTextColor &&
         !s.hasBackColor;
}

HtmlSpanStyle OverlayStyle(const HtmlSpanStyle& base, const HtmlSpanStyle& overlay) {
  HtmlSpanStyle s = base;
  s.bold = overlay.bold;
  s.italic = overlay.italic;
  s.underline = overlay.underline;
  s.strike = overlay.strike;
  if (overlay.hasFontSize) { s.hasFontSize = true; s.fontSizePt = overlay.fontSizePt; }
  if (overlay.hasTextColor) { s.hasTextColor = true; s.textColor = overlay.textColor; }
  if (overlay.hasBackColor) { s.hasBackColor = true; s.backColor = overlay.backColor; }
  return s;
}

void AppendSpan(std::vector<StyledSpan>& spans, int32_t start, int32_t end, const HtmlSpanStyle& style) {
  if (end <= start) return;
  if (!spans.empty() && spans.back().end == start && StyleEquals(spans.back().style, style)) {
    spans.back().end = end;
    return;
  }
  spans.push_back({start, end, style});
}

bool ParseHexColor(std::u16string_view text, uint32_t& color) {
  std::u16string t = TrimUnicodeWhitespace(text);
  if (t.size() != 7 || t[0] != u'#') return false;
  uint32_t rgb[3];
  for (int i = 0; i < 3; ++i) {
    int hi = HexDigit(t[1 + 2 * i]), lo = HexDigit(t[2 + 2 * i]);
    if (hi < 0 || lo < 0) return false;
    rgb[i] = static_cast<uint32_t>(hi * 16 + lo);
  }
  color = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
  return true;
}

bool ParseColorValue(std::u16string_view text, uint32_t& color) {
  if (ParseHexColor(text, color)) return true;
  std::u16string t = TrimUnicodeWhitespace(text);
  if (t.empty() || EqualsIgnoreAsciiCase(t, u"none")) return false;
  uint64_t v = 0;
  for (char16_t c : t) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    if (v > 0xFFFFFFFFull) return false;
  }
  color = static_cast<uint32_t>(v) & 0xFFFFFF;
  return true;
}

std::u16string StyleSummary(const HtmlSpanStyle& s) {
  std::u16string out;
  auto add = [&out](const std::u16string& part) {
    if (!out.empty()) out += u',';
    out += part;
  };
  if (s.bold) add(u"b");
  if (s.italic) add(u"i");
  if (s.underline) add(u"u");
  if (s.strike) add(u"s");
  if (s.hasFontSize) add(Format16(u"sz=%dpt", s.fontSizePt));
  if (s.hasTextColor) add(u"fg=" + ColorHex(s.textColor));
  if (s.hasBackColor) add(u"bg=" + ColorHex(s.backColor));
  return out.empty() ? u"(none)" : out;
}

std::u16string SpanListSummary(const std::vector<StyledSpan>& spans) {
  std::u16string out;
  const size_t shown = std::min(spans.size(), kSummarySpanLimit);
  for (size_t i = 0; i < shown; ++i) {
    if (i) out += u' ';
    out += Format16(u"[%d,%d):{%s}", spans[i].start, spans[i].end, StyleSummary(spans[i].style).c_str());
  }
  if (spans.size() > shown) out += Format16(u" ...(+%d)", static_cast<int>(spans.size() - shown));
  return out;
}
