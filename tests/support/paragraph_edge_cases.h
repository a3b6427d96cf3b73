// Selections at paragraph edges and what fake-mode translation must make of them:
// the same table runs natively and under Wine through COM. Positions are (para,
// pos) in the root list; a selection goes from its anchor to its caret, so a case
// whose anchor lies after its caret was made right to left.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumora_test {

inline const std::vector<std::u16string> kEdgeDocument{u"Alpha one", u"Bravo two", u"Charlie three",
                                                       u"Board met on Tuesday"};

struct EdgeCase {
  const char* name;
  int32_t anchorPara, anchorPos;
  int32_t caretPara, caretPos;
  std::vector<std::u16string> expected;  // the document's lines afterwards
};

inline std::vector<EdgeCase> ParagraphEdgeCases() {
  const std::u16string a = u"Alpha one", b = u"Bravo two", c = u"Charlie three", d = u"Board met on Tuesday";
  return {
      {"WholeLine", 1, 0, 2, 0, {a, u"[FAKE] Bravo two", c, d}},
      {"WholeLineReversed", 2, 0, 1, 0, {a, u"[FAKE] Bravo two", c, d}},
      {"TwoWholeLines", 0, 0, 2, 0, {u"[FAKE] Alpha one", u"[FAKE] Bravo two", c, d}},
      {"EndAtOffsetZeroOfNextLine", 1, 6, 2, 0, {a, u"Bravo [FAKE] two", c, d}},
      {"EndAtOffsetZeroReversed", 2, 0, 1, 6, {a, u"Bravo [FAKE] two", c, d}},
      {"StartAtEndOfLine", 1, 9, 2, 7, {a, b, u"[FAKE] Charlie three", d}},
      {"StartAtEndOfLineReversed", 2, 7, 1, 9, {a, b, u"[FAKE] Charlie three", d}},
      // Inside one paragraph the snippet keeps the selection's edge spaces.
      {"SnippetWithEdgeSpaces", 3, 2, 3, 10, {a, b, c, u"Bo[FAKE] ard met on Tuesday"}},
      {"SnippetWithEdgeSpacesReversed", 3, 10, 3, 2, {a, b, c, u"Bo[FAKE] ard met on Tuesday"}},
  };
}

}  // namespace lumora_test
