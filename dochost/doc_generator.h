// A seeded generator of documents for tests and benchmarks: plain and mixed
// formatting, links, highlights, tables, text boxes, empty and white-space-only
// paragraphs, Korean and non-BMP text.
#pragma once

#include <cstdint>

#include "dochost/document_model.h"

namespace dochost {

struct GeneratorOptions {
  uint32_t seed = 1;
  int32_t paragraphs = 100;  // root paragraphs, 1 to 50,000
  bool tables = true;
  bool textBoxes = true;
  bool links = true;
  bool highlights = true;
  bool formatting = true;
};

// The same options always give the same document.
Document GenerateDocument(const GeneratorOptions& options);

}  // namespace dochost
