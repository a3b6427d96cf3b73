// Selections given on the command line: "LINE[:OFFSET]..LINE[:OFFSET]" in the
// document's numbered lines, or a text to find, turned into host positions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dochost/document_model.h"
#include "hwp/line_unit.h"

struct LinePoint {
  int line = 0;
  std::optional<int> offset;  // characters (code points) into the line's text; none: its start (FROM) or end (TO)
};

struct SelectionArg {
  LinePoint from;
  LinePoint to;
};

struct HostRange {
  dochost::Position from;
  dochost::Position to;
};

// Parses "FROM..TO"; false with a usage message.
bool ParseSelectionArg(std::string_view text, SelectionArg& selection, std::string& error);
// The host range of `selection` over the numbered lines of `map`, from FROM to TO (TO
// may come first: a selection made right to left); false when a line or offset does
// not exist or the range is empty.
bool ResolveSelection(const LineMap& map, const SelectionArg& selection, HostRange& range, std::string& error);
// The range of the first occurrence of `text` inside one numbered line.
bool FindTextSelection(const LineMap& map, std::u16string_view text, HostRange& range, std::string& error);
