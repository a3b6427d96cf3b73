// The formatting every character of a document carries: its character shape's
// properties, its hyperlink and its marker pen, as one comparable text per
// character; and the number of hyperlinks per paragraph.
#pragma once

#include <string>
#include <vector>

#include "dochost/document_model.h"

namespace lumora_test {

// The formatting of one character.
struct CharFormat {
  std::string shape;  // the character shape's properties other than its shade colour
  uint32_t shade = 0;
  std::string link;   // the hyperlink command around it, "" for none
  std::string pen;    // the marker-pen colour around it, "" for none
  std::string Text() const;
};

struct FormattedParagraph {
  int32_t list = 0;
  int32_t para = 0;
  std::u16string text;
  std::vector<CharFormat> formats;  // one per character of `text`
  int links = 0;                    // hyperlink fields that begin in the paragraph
};

// Differences that a comparison lets pass.
struct FormatTolerance {
  // A shade colour equal to the marker pen around the character looks the same.
  bool shadeAsPen = false;
  // The character shape of linked characters (their colour and underline).
  bool linkShape = false;
};

// Every paragraph of every list still in the document, in list order.
std::vector<FormattedParagraph> FormattedParagraphs(const dochost::Document& doc);

// One line per difference between `before` and `after`, where `after` is expected
// to hold `translate(text)` of every non-blank paragraph of `before`, character for
// character in the same formatting, and every other paragraph unchanged; empty when
// they agree.
std::string FormattingDifferences(const std::vector<FormattedParagraph>& before,
                                  const std::vector<FormattedParagraph>& after,
                                  std::u16string (*translate)(std::u16string_view), FormatTolerance tolerance = {});

}  // namespace lumora_test
