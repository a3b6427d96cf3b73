#include "pipeline/rich/reference_html.h"

#include <algorithm>

#include "common/text.h"
#include "markup/html_entities.h"
#include "markup/line_html.h"

namespace {

constexpr size_t kOpenLength = 2;    // "[["
constexpr size_t kScriptPrefix = 6;  // "[[SUP:" / "[[SUB:"

// kText: one ordinary character; kChar: a token that stands for one character.
enum class TokenKind { kText, kLinkOpen, kLinkClose, kChar, kScript };

struct Token {
  TokenKind kind = TokenKind::kText;
  size_t end = 0;  // after the token (after its closing "]]")
};

// Reads the token at `i` the way the inline token parser does: "[[", the first
// "]]" after it, and a known inside. `close` caches that search across openings.
Token ReadToken(std::u16string_view t, size_t i, size_t& close, bool& haveClose) {
  const Token text{TokenKind::kText, i + 1};
  if (t.compare(i, kOpenLength, u"[[") != 0) return text;
  if (!haveClose || (close != std::u16string_view::npos && close < i + kOpenLength)) {
    close = t.find(u"]]", i + kOpenLength);
    haveClose = true;
  }
  if (close == std::u16string_view::npos) return text;
  const std::u16string lower = AsciiLowerText(t.substr(i + kOpenLength, close - i - kOpenLength));
  const size_t end = close + 2;
  if (lower == u"/link") return {TokenKind::kLinkClose, end};
  if (lower == u"tab" || lower == u"br") return {TokenKind::kChar, end};
  if (lower.starts_with(u"link:")) return {TokenKind::kLinkOpen, end};
  if (lower.starts_with(u"sup:") || lower.starts_with(u"sub:")) return {TokenKind::kScript, end};
  return text;
}

// The style of every visible character, default where no span covers it.
class VisibleStyles {
 public:
  VisibleStyles(int length, const std::vector<StyledSpan>& spans) : styles_(std::max(length, 0)) {
    for (const StyledSpan& s : spans) {
      for (int k = std::max(s.start, 0); k < std::min(s.end, length); ++k) styles_[k] = s.style;
    }
  }
  // Positions outside the text take the nearest character's style.
  const HtmlSpanStyle& At(int index) const {
    if (styles_.empty()) return default_;
    return styles_[std::clamp(index, 0, static_cast<int>(styles_.size()) - 1)];
  }

 private:
  std::vector<HtmlSpanStyle> styles_;
  HtmlSpanStyle default_;
};

}  // namespace

std::vector<StyledSpan> StyleSpansOverTokens(std::u16string_view tokens, int visibleLength,
                                             const std::vector<StyledSpan>& visibleSpans) {
  const VisibleStyles styles(visibleLength, visibleSpans);
  std::vector<StyledSpan> out;
  auto cover = [&out](size_t from, size_t to, const HtmlSpanStyle& style) {
    AppendSpan(out, static_cast<int32_t>(from), static_cast<int32_t>(to), style);
  };
  int v = 0;  // the visible offset the parser would have reached
  size_t close = 0;
  bool haveClose = false;
  size_t i = 0;
  while (i < tokens.size()) {
    const Token token = ReadToken(tokens, i, close, haveClose);
    switch (token.kind) {
      case TokenKind::kText:
      case TokenKind::kChar: cover(i, token.end, styles.At(v++)); break;
      case TokenKind::kLinkOpen: cover(i, token.end, styles.At(v)); break;
      case TokenKind::kLinkClose: cover(i, token.end, styles.At(v - 1)); break;
      case TokenKind::kScript: {
        const size_t from = i + kScriptPrefix, to = token.end - 2;
        cover(i, from, styles.At(v));
        for (size_t k = from; k < to; ++k) cover(k, k + 1, styles.At(v++));
        cover(to, token.end, styles.At(to > from ? v - 1 : v));
        break;
      }
    }
    i = token.end;
  }
  return out;
}

std::u16string BuildSourceReferenceHtml(std::u16string_view tokens, int visibleLength,
                                        const std::vector<StyledSpan>& visibleSpans) {
  const std::vector<StyledSpan> spans = StyleSpansOverTokens(tokens, visibleLength, visibleSpans);
  std::u16string html = BuildLineHtml(tokens, spans, HtmlSpanStyle{});
  if (!VerifyStrippedHtml(html, tokens)) html = HtmlEncodeText(tokens);
  return html;
}
