// Redaction of source HTML with the placeholders of an earlier plain-text pass.
#include <vector>

#include "settings/redaction.h"
#include "settings/redaction_pieces.h"

std::u16string EncodeHtmlText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

namespace {

// Tags (from "<" through the next ">", or to the end) are locked like placeholders.
RedactionPieces HtmlPieces(std::u16string_view html) {
  RedactionPieces pieces;
  size_t done = 0;
  for (size_t lt = html.find(u'<'); lt != std::u16string_view::npos; lt = html.find(u'<', done)) {
    if (lt > done) pieces.push_back({std::u16string(html.substr(done, lt - done)), false});
    const size_t gt = html.find(u'>', lt);
    done = gt == std::u16string_view::npos ? html.size() : gt + 1;
    pieces.push_back({std::u16string(html.substr(lt, done - lt)), true});
  }
  if (done < html.size()) pieces.push_back({std::u16string(html.substr(done)), false});
  return pieces;
}

bool IsTag(const RedactionPiece& piece) { return piece.placeholder && piece.text.starts_with(u'<'); }

bool IsReferenceChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#';
}

// Whether position `at` of `text` lies strictly inside a "&name;" reference.
bool InsideReference(std::u16string_view text, size_t at) {
  size_t amp = at;
  while (amp > 0 && IsReferenceChar(text[amp - 1])) --amp;
  if (amp == 0 || text[amp - 1] != u'&') return false;
  size_t end = at;
  while (end < text.size() && IsReferenceChar(text[end])) ++end;
  return end < text.size() && text[end] == u';' && end > amp;
}

// The open pieces from `first` on that only tags separate (a placed placeholder
// ends the stretch), with where each starts in their joined text.
struct TextStretch {
  std::vector<size_t> pieces;
  std::vector<size_t> starts;
  std::u16string text;
};

TextStretch StretchFrom(const RedactionPieces& pieces, size_t first) {
  TextStretch stretch;
  for (size_t i = first; i < pieces.size(); ++i) {
    if (IsTag(pieces[i])) continue;
    if (pieces[i].placeholder) break;
    stretch.pieces.push_back(i);
    stretch.starts.push_back(stretch.text.size());
    stretch.text += pieces[i].text;
  }
  return stretch;
}

// The stretch piece holding joined position `at`.
size_t PieceAt(const TextStretch& stretch, size_t at) {
  size_t k = 0;
  while (k + 1 < stretch.starts.size() && stretch.starts[k + 1] <= at) ++k;
  return k;
}

// Replaces the first occurrence of `search` that runs across tags; false when none.
// The placeholder takes the place of its first part, later parts are cut out and
// the tags stay where they were.
bool ReplaceOneAcrossTags(RedactionPieces& pieces, std::u16string_view search, std::u16string_view placeholder) {
  for (size_t first = 0; first < pieces.size(); ++first) {
    if (pieces[first].placeholder) continue;
    const TextStretch stretch = StretchFrom(pieces, first);
    for (size_t at = stretch.text.find(search); at != std::u16string::npos; at = stretch.text.find(search, at + 1)) {
      const size_t end = at + search.size();
      const size_t a = PieceAt(stretch, at);
      const size_t b = PieceAt(stretch, end - 1);
      if (a == b || InsideReference(stretch.text, at) || InsideReference(stretch.text, end)) continue;
      RedactionPiece& last = pieces[stretch.pieces[b]];
      last.text.erase(0, end - stretch.starts[b]);
      for (size_t k = a + 1; k < b; ++k) pieces[stretch.pieces[k]].text.clear();
      RedactionPiece& head = pieces[stretch.pieces[a]];
      head.text.resize(at - stretch.starts[a]);
      pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(stretch.pieces[a]) + 1,
                    RedactionPiece{std::u16string(placeholder), true});
      return true;
    }
    first = stretch.pieces.empty() ? first : stretch.pieces.back();
  }
  return false;
}

}  // namespace

std::u16string RedactHtml(std::u16string_view html, const RedactionPlaceholders& placeholders) {
  RedactionPieces pieces = HtmlPieces(html);
  for (const auto& [placeholder, replaced] : placeholders) {
    if (placeholder.empty()) continue;
    const std::u16string search = EncodeHtmlText(replaced);
    ReplaceInPieces(pieces, search, placeholder, true);
    // Formatting that changes inside the text must not let it through in parts.
    while (!search.empty() && ReplaceOneAcrossTags(pieces, search, placeholder)) {
    }
  }
  return JoinPieces(pieces);
}
