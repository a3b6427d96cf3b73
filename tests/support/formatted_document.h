// Generated HWPML2X documents for the formatted translation actions: ASCII lines
// (so a letter-rotating pseudo-translation keeps every character in place), half
// of them with mixed formatting (bold, italic, underline, colours, sizes,
// superscript, subscript, links, marker pens), tables, empty and duplicate
// paragraphs. The same arguments always give the same document.
#pragma once

#include <cstdint>
#include <string>

namespace lumora_test {

struct FormattedDocumentOptions {
  int lines = 40;          // non-empty paragraphs, cells included
  uint32_t seed = 1;
  bool tables = true;      // a 2 x 2 table every 20 lines
  bool duplicates = true;  // every 7th line repeats an earlier one
};

// The document as UTF-8 bytes.
std::string FormattedDocument(const FormattedDocumentOptions& options);

}  // namespace lumora_test
