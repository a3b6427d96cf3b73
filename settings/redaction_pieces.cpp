#include "settings/redaction_pieces.h"

namespace {

bool IsReferenceChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'#';
}

// inside[q] is true when position q lies strictly within a "&name;" reference.
std::vector<bool> ReferenceInteriors(std::u16string_view text) {
  std::vector<bool> inside(text.size() + 1, false);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') continue;
    size_t j = i + 1;
    while (j < text.size() && IsReferenceChar(text[j])) ++j;
    if (j > i + 1 && j < text.size() && text[j] == u';') {
      for (size_t q = i + 1; q <= j; ++q) inside[q] = true;
      i = j;
    }
  }
  return inside;
}

void AppendOpen(RedactionPieces& out, std::u16string_view text) {
  if (text.empty()) return;
  if (!out.empty() && !out.back().placeholder) {
    out.back().text += text;
  } else {
    out.push_back({std::u16string(text), false});
  }
}

}  // namespace

RedactionPieces OpenPieces(std::u16string_view text) {
  RedactionPieces out;
  AppendOpen(out, text);
  return out;
}

std::u16string JoinPieces(const RedactionPieces& pieces) {
  std::u16string out;
  for (const RedactionPiece& p : pieces) out += p.text;
  return out;
}

bool PiecesContain(const RedactionPieces& pieces, std::u16string_view search) {
  if (search.empty()) return false;
  for (const RedactionPiece& p : pieces) {
    if (!p.placeholder && p.text.find(search) != std::u16string::npos) return true;
  }
  return false;
}

int ReplaceInPieces(RedactionPieces& pieces, std::u16string_view search, std::u16string_view placeholder,
                    bool htmlText) {
  if (search.empty() || !PiecesContain(pieces, search)) return 0;
  int count = 0;
  RedactionPieces out;
  out.reserve(pieces.size() + 2);
  for (RedactionPiece& piece : pieces) {
    if (piece.placeholder) {
      out.push_back(std::move(piece));
      continue;
    }
    const std::u16string_view text = piece.text;
    const std::vector<bool> inside = htmlText ? ReferenceInteriors(text) : std::vector<bool>();
    size_t done = 0;
    for (size_t at = text.find(search); at != std::u16string_view::npos; at = text.find(search, at)) {
      if (htmlText && (inside[at] || inside[at + search.size()])) {
        ++at;
        continue;
      }
      AppendOpen(out, text.substr(done, at - done));
      out.push_back({std::u16string(placeholder), true});
      ++count;
      at += search.size();
      done = at;
    }
    AppendOpen(out, text.substr(done));
  }
  pieces = std::move(out);
  return count;
}
