// The line block of the first pass: "[Line-N]: text" lines joined by "\r\n". The
// same form carries the request, the reply and the debug override, and the parser
// reads what services really send back (case, spacing, wrapped lines).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

// Line number → text, in ascending line order.
using LineBlockMap = std::map<int32_t, std::u16string>;

struct LineBlockEntry {
  int32_t line = 0;
  std::u16string text;
};

// "[Line-%d]: %s" for one line.
std::u16string FormatLineBlockEntry(int32_t line, std::u16string_view text);
// The entries joined by "\r\n", no trailing separator.
std::u16string BuildLineBlock(std::span<const LineBlockEntry> entries);
// The map's entries in line order, joined the same way.
std::u16string BuildLineBlock(const LineBlockMap& lines);

// Reads a header piece ("[line-007]: text", already trimmed): its line number (> 0)
// and its text with leading white space removed. False for any other piece.
bool ParseLineBlockHeader(std::u16string_view piece, int32_t& line, std::u16string& text);

// Reads a whole block. Pieces that are not headers continue the open entry, joined
// by one space; pieces before the first header are dropped; a line that occurs
// twice keeps its later text. False when no entry results.
bool ParseLineBlock(std::u16string_view block, LineBlockMap& lines);
