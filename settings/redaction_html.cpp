// Redaction of source HTML with the placeholders of an earlier plain-text pass.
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

}  // namespace

std::u16string RedactHtml(std::u16string_view html, const RedactionPlaceholders& placeholders) {
  RedactionPieces pieces = HtmlPieces(html);
  for (const auto& [placeholder, replaced] : placeholders) {
    if (placeholder.empty()) continue;
    ReplaceInPieces(pieces, EncodeHtmlText(replaced), placeholder, true);
  }
  return JoinPieces(pieces);
}
