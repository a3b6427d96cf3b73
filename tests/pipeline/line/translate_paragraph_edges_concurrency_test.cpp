// Selections at paragraph edges through the translate action in fake mode: none
// may merge paragraphs or touch a line outside the selection.
#include <gtest/gtest.h>

#include "support/paragraph_edge_cases.h"
#include "translate_fixture.h"

using namespace lumora_test;

namespace {

// Runs every edge case from ParagraphEdgeCases against kEdgeDocument. ParagraphCount counts the
// paragraphs of the body list 0.
class ParagraphEdges : public TranslateFlowTest, public testing::WithParamInterface<EdgeCase> {
 protected:
  size_t ParagraphCount() { return host_.Doc().lists[0].paras.size(); }
};

// Fake mode keeps the service out of the run. Any message box counts as a failure, and an
// unchanged paragraph count shows that no paragraphs were merged.
TEST_P(ParagraphEdges, KeepParagraphsAndUnselectedLines) {
  const EdgeCase& c = GetParam();
  env_.env().variables[u"LUMORA_FAKE_TRANSLATION"] = u"1";
  host_.SetDocument(dochost::MakeDocument(kEdgeDocument));
  const size_t paragraphs = ParagraphCount();
  Select(0, c.anchorPara, c.anchorPos, c.caretPara, c.caretPos);
  Translate();
  for (const auto& m : ui_.messages) ADD_FAILURE() << "message: " << Utf16ToUtf8(m.text);
  EXPECT_EQ(ParagraphCount(), paragraphs);
  const std::vector<std::u16string> lines = Lines();
  ASSERT_EQ(lines.size(), c.expected.size());
  // Lines are compared as UTF-8 so a mismatch prints readably, tagged with its index.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Utf16ToUtf8(lines[i]), Utf16ToUtf8(c.expected[i])) << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, ParagraphEdges, testing::ValuesIn(ParagraphEdgeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
