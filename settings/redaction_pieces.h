// Text being redacted, kept as pieces: open text that later rules may still match,
// and placeholders already placed in this call, which nothing may cut into.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct RedactionPiece {
  std::u16string text;
  bool placeholder = false;
};

using RedactionPieces = std::vector<RedactionPiece>;

// The whole text as one open piece (none for an empty text).
RedactionPieces OpenPieces(std::u16string_view text);
// The text with its placeholders, as it now reads.
std::u16string JoinPieces(const RedactionPieces& pieces);
// Whether `search` occurs inside some open piece.
bool PiecesContain(const RedactionPieces& pieces, std::u16string_view search);
// Replaces every occurrence inside open pieces by `placeholder`; returns the count.
// With `htmlText`, an occurrence must not begin or end inside a character reference.
int ReplaceInPieces(RedactionPieces& pieces, std::u16string_view search, std::u16string_view placeholder,
                    bool htmlText = false);
