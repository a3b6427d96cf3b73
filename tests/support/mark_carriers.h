// Which hyperlink and marker pen every character of a document carries, and the
// characters that carry one after an edit that they did not carry before.
#pragma once

#include <string>
#include <vector>

#include "dochost/document_model.h"

namespace lumora_test {

struct MarkedParagraph {
  int32_t list = 0;
  int32_t para = 0;
  std::u16string text;
  // Per character: the hyperlink command and the marker-pen colour around it ("" for none).
  std::vector<std::string> links;
  std::vector<std::string> pens;
};

// Every paragraph of every list still in the document, in list order.
std::vector<MarkedParagraph> MarkedParagraphs(const dochost::Document& doc);

// One line per character of `after` that carries a mark it did not carry in
// `before`; empty when there is none. Paragraphs pair by list and index; within a
// pair, the common head and tail are the same characters, and a character of the
// changed middle may carry only the mark that all the characters it replaced carried
// (an insertion: the characters on both sides).
std::string NewlyMarked(const std::vector<MarkedParagraph>& before, const std::vector<MarkedParagraph>& after);

}  // namespace lumora_test
