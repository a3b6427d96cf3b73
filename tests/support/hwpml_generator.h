// Generated HWPML2X documents for tests and benchmarks: paragraphs of mixed runs
// with marker pens (nested too), hyperlinks, tabs, line breaks, glyph marks and
// escaped characters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora_test {

struct GeneratedHwpml {
  std::u16string document;
  std::vector<std::u16string> units;  // each paragraph's visible text, in order
};

// A document of at least `targetChars` UTF-16 units; the same seed gives the same
// document. `pretty` adds layout white space between elements.
GeneratedHwpml GenerateHwpmlDocument(size_t targetChars, uint32_t seed, bool pretty = false);

}  // namespace lumora_test
