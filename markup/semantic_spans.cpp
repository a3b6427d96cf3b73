#include "markup/semantic_spans.h"

#include <algorithm>

#include "common/text.h"
#include "markup/hwpml_normalize.h"
#include "markup/style_spans.h"

namespace {

constexpr char16_t kWarnOutOfRange[] = u"semantic_span_out_of_range";
constexpr char16_t kOpenLink[] = u"[[LINK:";
constexpr char16_t kCloseLink[] = u"[[/LINK]]";

const SemanticSpan* FirstCovering(const std::vector<SemanticSpan>& spans, int pos, bool link) {
  for (const SemanticSpan& s : spans) {
    const bool isLink = s.kind == kSemanticLink;
    const bool isScript = s.kind == kSemanticSup || s.kind == kSemanticSub;
    if ((link ? isLink : isScript) && s.start <= pos && pos < s.end) return &s;
  }
  return nullptr;
}

}  // namespace

void AppendSemanticSpan(std::vector<SemanticSpan>& spans, int32_t kind, int32_t start, int32_t end,
                        std::u16string_view target) {
  if (end <= start && kind != kSemanticTab && kind != kSemanticBr) return;
  for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
    if (it->kind != kind) continue;
    if (it->end == start && (kind != kSemanticLink || it->url == target)) {
      it->end = end;
      return;
    }
    break;
  }
  spans.push_back({start, end, kind, kind == kSemanticLink ? std::u16string(target) : std::u16string()});
}

bool TokenizeSemanticSpans(std::u16string_view visible, const std::vector<SemanticSpan>& spans,
                           std::u16string& tokens, std::u16string* warning) {
  if (warning) warning->clear();
  if (spans.empty()) {
    tokens = std::u16string(visible);
    return true;
  }
  const int length = static_cast<int>(visible.size());
  std::vector<int> bounds = {0, length};
  for (const SemanticSpan& s : spans) {
    if (s.start < 0 || s.end < s.start || s.end > length) {
      if (warning) *warning = kWarnOutOfRange;
      return false;
    }
    bounds.push_back(s.start);
    bounds.push_back(s.end);
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  std::u16string out;
  out.reserve(visible.size() + 32);
  const std::u16string* open = nullptr;
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    const int a = bounds[i], b = bounds[i + 1];
    if (a >= b) continue;
    const SemanticSpan* link = FirstCovering(spans, a, true);
    const SemanticSpan* script = FirstCovering(spans, a, false);
    if (open && (!link || link->url != *open)) {
      out += kCloseLink;
      open = nullptr;
    }
    if (link && !open) {
      out += kOpenLink + link->url + u"]]";
      open = &link->url;
    }
    std::u16string_view segment = visible.substr(a, b - a);
    if (script) {
      out += script->kind == kSemanticSup ? u"[[SUP:" : u"[[SUB:";
      out += segment;
      out += u"]]";
    } else {
      out += segment;
    }
  }
  if (open) out += kCloseLink;
  tokens = std::move(out);
  return true;
}

InlineTokenParse ParseInlineTokens(std::u16string_view t, const std::vector<StyledSpan>& styleSpans) {
  InlineTokenParse r;
  std::u16string& v = r.visibleText;
  std::vector<int> map(t.size() + 1, 0);
  std::vector<std::u16string> links;
  auto appendText = [&](std::u16string_view text, int32_t kind) {
    const int start = static_cast<int>(v.size());
    v += text;
    const int end = static_cast<int>(v.size());
    if (kind >= 0) AppendSemanticSpan(r.semanticSpans, kind, start, end);
    if (!links.empty()) AppendSemanticSpan(r.semanticSpans, kSemanticLink, start, end, links.back());
  };
  size_t i = 0;
  // The first "]]" at or after a search start is also the first one after any later
  // start before it, so one search serves many openings (no quadratic rescans).
  size_t knownClose = 0;
  bool haveClose = false;
  while (i < t.size()) {
    if (t.compare(i, 2, u"[[") == 0) {
      if (!haveClose || (knownClose != std::u16string_view::npos && knownClose < i + 2)) {
        knownClose = t.find(u"]]", i + 2);
        haveClose = true;
      }
      const size_t close = knownClose;
      if (close != std::u16string_view::npos) {
        const std::u16string_view inside = t.substr(i + 2, close - i - 2);
        const std::u16string lower = AsciiLowerText(inside);
        const int before = static_cast<int>(v.size());
        bool token = true;
        if (lower == u"/link") {
          if (!links.empty()) links.pop_back();
        } else if (lower == u"tab" || lower == u"br") {
          appendText(lower == u"tab" ? u"\t" : u"\n", lower == u"tab" ? kSemanticTab : kSemanticBr);
        } else if (lower.rfind(u"link:", 0) == 0) {
          links.emplace_back(inside.substr(5));
        } else if (lower.rfind(u"sup:", 0) == 0 || lower.rfind(u"sub:", 0) == 0) {
          appendText(inside.substr(4), lower[2] == u'p' ? kSemanticSup : kSemanticSub);
        } else {
          token = false;
        }
        if (token) {
          for (size_t k = i; k < close + 2; ++k) map[k] = before;
          i = close + 2;
          continue;
        }
      }
    }
    map[i] = static_cast<int>(v.size());
    appendText(t.substr(i, 1), -1);
    ++i;
  }
  map[t.size()] = static_cast<int>(v.size());
  const int tokenLength = static_cast<int>(t.size());
  for (const StyledSpan& s : styleSpans) {
    if (s.start < 0 || s.end < s.start || s.end > tokenLength) continue;
    AppendSpan(r.styleSpans, map[s.start], map[s.end], s.style);
  }
  if (r.styleSpans.empty() && !v.empty()) r.styleSpans.push_back({0, static_cast<int>(v.size()), HtmlSpanStyle{}});
  return r;
}

std::vector<SemanticSpan> BuildSemanticSpans(const HwpmlParseResult& fragment, const CharPrMap& defs) {
  std::vector<SemanticSpan> spans;
  for (const HwpmlRunRef& run : fragment.runRefs) {
    if (run.end <= run.start) continue;
    auto def = defs.find(run.charPrId);
    if (def == defs.end()) continue;
    if (def->second.superscript) AppendSemanticSpan(spans, kSemanticSup, run.start, run.end);
    else if (def->second.subscript) AppendSemanticSpan(spans, kSemanticSub, run.start, run.end);
  }
  for (const HwpmlHyperlinkRun& link : fragment.hyperlinkRuns)
    if (link.end > link.start) AppendSemanticSpan(spans, kSemanticLink, link.start, link.end, link.target);
  std::stable_sort(spans.begin(), spans.end(), [](const SemanticSpan& a, const SemanticSpan& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end < b.end;
    return a.kind < b.kind;
  });
  return spans;
}

std::vector<StyledSpan> ClipStyleSpansAtLinks(const std::vector<StyledSpan>& styles,
                                              const std::vector<SemanticSpan>& semantic, int length) {
  std::vector<std::pair<int, int>> links;
  for (const SemanticSpan& s : semantic) {
    if (s.kind != kSemanticLink) continue;
    const int a = std::clamp(s.start, 0, length), b = std::clamp(s.end, 0, length);
    if (b > a) links.emplace_back(a, b);
  }
  if (links.empty()) return styles;
  std::sort(links.begin(), links.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto& l : links) {
    if (!merged.empty() && l.first <= merged.back().second) merged.back().second = std::max(merged.back().second, l.second);
    else merged.push_back(l);
  }
  std::vector<StyledSpan> out;
  for (const StyledSpan& s : styles) {
    int cursor = s.start;
    for (const auto& [a, b] : merged) {
      if (b <= cursor) continue;
      if (a >= s.end) break;
      AppendSpan(out, cursor, std::min(a, s.end), s.style);
      cursor = std::max(cursor, b);
      if (cursor >= s.end) break;
    }
    AppendSpan(out, cursor, s.end, s.style);
  }
  return out;
}

std::vector<HtmlSpanStyle> LinkStyleSources(const std::vector<SemanticSpan>& semantic,
                                            const std::vector<StyledSpan>& styles, int length) {
  std::vector<HtmlSpanStyle> out;
  for (const SemanticSpan& s : semantic) {
    if (s.kind != kSemanticLink) continue;
    int probe = std::max(s.start, 0);
    if (probe >= length) probe = length - 1;
    if (probe >= s.end) probe = s.end - 1;
    HtmlSpanStyle style;
    for (const StyledSpan& span : styles) {
      if (span.start <= probe && probe < span.end) {
        style = span.style;
        break;
      }
    }
    out.push_back(style);
  }
  return out;
}
