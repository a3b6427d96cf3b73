#include "markup/line_html.h"

#include "common/text.h"
#include "markup/html_entities.h"
#include "markup/hwpml_normalize.h"
#include "markup/unicode_letter.h"

namespace {

constexpr char16_t kErrUnclosedTag[] = u"html_unclosed_tag";
constexpr char16_t kErrParseFailed[] = u"html_parse_failed";
constexpr char16_t kErrMismatch[] = u"strip_html_decode_mismatch";
constexpr std::u16string_view kMarkupWords[] = {u"<b>", u"</b>", u"<i>", u"</i>", u"<u>", u"</u>",
                                                u"<s>", u"</s>", u"<ds>", u"</ds>", u"<span", u"</span"};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view TrimBlanks(std::u16string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  return t;
}

// An attribute name found at `at` is only a name of its own when no letter (of
// any script), digit, "_" or "-" precedes it: "data-style" is not "style".
bool ContinuesName(std::u16string_view text, size_t at) {
  if (at == 0) return false;
  const char16_t c = text[at - 1];
  return (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || IsUnicodeLetterBefore(text, at);
}

std::u16string Hex(uint32_t c) { return Format16(u"#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

std::u16string Wrap(const char16_t* tag, const std::u16string& inner) {
  return Format16(u"<%s>", tag) + inner + Format16(u"</%s>", tag);
}

// Leading decimal integer in the manner of the C runtime's conversion.
int LeadingInt(std::u16string_view t) {
  t = TrimBlanks(t);
  bool negative = false;
  size_t i = 0;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  long long v = 0;
  for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
    v = v * 10 + (t[i] - u'0');
    if (v > 0x7FFFFFFF) return 0;
  }
  return static_cast<int>(negative ? -v : v);
}

}  // namespace

std::u16string BuildStyledFragment(const HtmlSpanStyle& b, const HtmlSpanStyle& s, std::u16string_view text) {
  std::u16string r = HtmlEncodeText(text);
  if (r.empty()) return r;
  std::u16string decl;
  auto add = [&decl](const std::u16string& d) {
    if (!decl.empty()) decl += u' ';
    decl += d;
  };
  if (s.hasTextColor && !(b.hasTextColor && b.textColor == s.textColor)) add(u"color:" + Hex(s.textColor) + u";");
  if (s.hasBackColor && !(b.hasBackColor && b.backColor == s.backColor))
    add(u"background-color:" + Hex(s.backColor) + u";");
  if (s.hasFontSize && !(b.hasFontSize && b.fontSizePt == s.fontSizePt))
    add(Format16(u"font-size:%dpt;", s.fontSizePt));
  if (!decl.empty()) r = u"<span style=\"" + decl + u"\">" + r + u"</span>";
  if (s.strike && !b.strike) r = Wrap(u"s", r);
  if (s.underline && !b.underline) r = Wrap(u"u", r);
  if (s.italic && !b.italic) r = Wrap(u"i", r);
  if (s.bold && !b.bold) r = Wrap(u"b", r);
  return r;
}

std::u16string BuildLineHtml(std::u16string_view text, const std::vector<StyledSpan>& spans, const HtmlSpanStyle& base) {
  if (text.empty()) return {};
  if (spans.empty()) return HtmlEncodeText(text);
  std::u16string html;
  const int length = static_cast<int>(text.size());
  for (const StyledSpan& span : spans) {
    if (span.start < 0 || span.start >= span.end || span.end > length) continue;
    html += BuildStyledFragment(base, span.style, text.substr(span.start, span.end - span.start));
  }
  return html;
}

bool HasFormattingMarkup(std::u16string_view text) {
  std::u16string lower = AsciiLowerText(text);
  for (std::u16string_view w : kMarkupWords)
    if (lower.find(w) != std::u16string::npos) return true;
  return false;
}

std::u16string GetTagAttribute(std::u16string_view tag, std::u16string_view name) {
  if (name.empty()) return {};
  const std::u16string lowerTag = AsciiLowerText(tag), lowerName = AsciiLowerText(name);
  for (size_t at = lowerTag.find(lowerName); at != std::u16string::npos; at = lowerTag.find(lowerName, at + 1)) {
    if (ContinuesName(lowerTag, at)) continue;
    size_t p = at + lowerName.size();
    while (p < tag.size() && IsBlank(tag[p])) ++p;
    if (p >= tag.size() || tag[p] != u'=') continue;
    ++p;
    while (p < tag.size() && IsBlank(tag[p])) ++p;
    if (p >= tag.size() || (tag[p] != u'"' && tag[p] != u'\'')) continue;
    const size_t close = tag.find(tag[p], p + 1);
    if (close == std::u16string_view::npos) continue;
    return HtmlDecodeEntities(tag.substr(p + 1, close - p - 1));
  }
  return {};
}

void ParseCssStyle(std::u16string_view css, HtmlSpanStyle& style) {
  size_t begin = 0;
  while (begin <= css.size()) {
    size_t end = css.find(u';', begin);
    if (end == std::u16string_view::npos) end = css.size();
    std::u16string_view decl = TrimBlanks(css.substr(begin, end - begin));
    begin = end + 1;
    const size_t colon = decl.find(u':');
    if (colon == std::u16string_view::npos || colon == 0) continue;
    const std::u16string property = AsciiLowerText(TrimBlanks(decl.substr(0, colon)));
    const std::u16string_view value = TrimBlanks(decl.substr(colon + 1));
    uint32_t color = 0;
    if (property == u"color") {
      if (ParseHexColor(value, color)) { style.hasTextColor = true; style.textColor = color; }
    } else if (property == u"background-color") {
      if (ParseHexColor(value, color)) { style.hasBackColor = true; style.backColor = color; }
    } else if (property == u"font-size") {
      const std::u16string lower = AsciiLowerText(value);
      if (lower.size() < 3 || lower.compare(lower.size() - 2, 2, u"pt") != 0) continue;
      const int points = LeadingInt(std::u16string_view(lower).substr(0, lower.size() - 2));
      if (points > 0) { style.hasFontSize = true; style.fontSizePt = points; }
    }
  }
}

ParsedHtml ParseFormattedHtml(std::u16string_view html) {
  ParsedHtml out;
  if (html.empty()) {
    out.ok = true;
    return out;
  }
  std::vector<HtmlSpanStyle> stack(1);
  size_t i = 0;
  while (i < html.size()) {
    const size_t lt = std::min(html.find(u'<', i), html.size());
    if (lt > i) {
      std::u16string text = HtmlDecodeBasic(html.substr(i, lt - i));
      const int start = static_cast<int>(out.plainText.size());
      out.plainText += text;
      AppendSpan(out.spans, start, static_cast<int>(out.plainText.size()), stack.back());
    }
    if (lt >= html.size()) break;
    const size_t gt = html.find(u'>', lt);
    if (gt == std::u16string_view::npos) {
      out.error = kErrUnclosedTag;
      return out;
    }
    std::u16string_view inner = TrimBlanks(html.substr(lt + 1, gt - lt - 1));
    i = gt + 1;
    const bool closing = !inner.empty() && inner.front() == u'/';
    if (closing) inner = TrimBlanks(inner.substr(1));
    const bool selfClosing = !inner.empty() && inner.back() == u'/';
    if (selfClosing) inner = TrimBlanks(inner.substr(0, inner.size() - 1));
    size_t nameEnd = 0;
    while (nameEnd < inner.size() && !IsBlank(inner[nameEnd])) ++nameEnd;
    const std::u16string name = AsciiLowerText(inner.substr(0, nameEnd));
    if (name != u"b" && name != u"i" && name != u"u" && name != u"s" && name != u"ds" && name != u"span") continue;
    out.hasTags = true;
    if (closing) {
      if (stack.size() > 1) stack.pop_back();
      continue;
    }
    HtmlSpanStyle style = stack.back();
    if (name == u"b") style.bold = 1;
    else if (name == u"i") style.italic = 1;
    else if (name == u"u") style.underline = 1;
    else if (name == u"s" || name == u"ds") style.strike = 1;
    else ParseCssStyle(GetTagAttribute(inner, u"style"), style);
    if (!selfClosing) stack.push_back(style);
  }
  out.ok = true;
  return out;
}

bool VerifyStrippedHtml(std::u16string_view html, std::u16string_view expected, std::u16string* reason) {
  ParsedHtml parsed = ParseFormattedHtml(html);
  if (!parsed.ok) {
    if (reason) *reason = parsed.error.empty() ? kErrParseFailed : parsed.error;
    return false;
  }
  if (parsed.plainText != expected) {
    if (reason) *reason = kErrMismatch;
    return false;
  }
  if (reason) reason->clear();
  return true;
}
