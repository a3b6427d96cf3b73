// The formatting every character of a document carries: its character shape's
// properties, its hyperlink and its marker pen, as one comparable text per
// character; and the number of hyperlinks per paragraph.
#pragma once

#include <string>
#include <vector>

#include "dochost/document_model.h"

namespace lumora_test {

struct FormattedParagraph {
  int32_t list = 0;
  int32_t para = 0;
  std::u16string text;
  std::vector<std::string> formats;  // one per character of `text`
  int links = 0;                     // hyperlink fields that begin in the paragraph
};

// Every paragraph of every list still in the document, in list order.
std::vector<FormattedParagraph> FormattedParagraphs(const dochost::Document& doc);

// One line per difference between `before` and `after`, where `after` is expected
// to hold `translate(text)` of every non-blank paragraph of `before`, character for
// character in the same formatting, and every other paragraph unchanged; empty when
// they agree.
std::string FormattingDifferences(const std::vector<FormattedParagraph>& before,
                                  const std::vector<FormattedParagraph>& after,
                                  std::u16string (*translate)(std::u16string_view));

}  // namespace lumora_test
