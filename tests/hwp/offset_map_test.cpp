// Offsets of a unit's text on a host whose hyperlink and marker-pen marks take
// positions of their own: the selections and the appliers reach the asked
// characters, not the ones that "unit start + offset" would name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "dochost/doc_builder.h"
#include "hwp/char_shape_apply.h"
#include "hwp/doc_scan.h"
#include "hwp/hwp_actions.h"
#include "hwp/hyperlink_apply.h"
#include "hwp/offset_map.h"
#include "hwp/offset_select.h"
#include "hwp/style_apply.h"
#include "host_fixture.h"

namespace {

using lumora_test::HostDoc;

constexpr char kOldLink[] = "http\\://old.example;1;0;0;";
constexpr char kNewLink[] = "http\\://new.example;1;0;0;";

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

// "aa bb bb": a one-letter link before the same letter, and a highlighted word
// before the same word, on a host where marks do or do not take positions.
struct MarkedDoc {
  explicit MarkedDoc(bool marksOccupy) : doc({u""}) {
    dochost::Paragraph& p = doc.host.Doc().lists[0].paras[0];
    p.items.clear();
    dochost::AppendLink(p, u"a", kOldLink);
    dochost::AppendText(p, u"a ", 0);
    dochost::AppendMarkPen(p, u"bb", 0x00FFFF);
    dochost::AppendText(p, u" bb", 0);
    doc.host.Edited();
    dochost::Quirks q;
    q.marksOccupyPosition = marksOccupy;
    doc.host.SetQuirks(q);
    layout.marksOccupyPosition = marksOccupy;
    const LineMap map = BuildLineMap(doc.hwp);
    if (!map.units.empty()) unit = map.units[0];
  }

  // Where character `i` of the paragraph sits.
  int32_t PosOf(int32_t i) const {
    return dochost::MakeParaText(doc.host.Doc().lists[0].paras[0], layout).posOf[i];
  }
  const dochost::Item* ItemOf(int32_t i, std::string* link) const {
    int32_t at = 0;
    std::vector<std::string> open;
    for (const dochost::Item& it : doc.host.Doc().lists[0].paras[0].items) {
      if (it.kind == dochost::ItemKind::FieldBegin) open.push_back(*dochost::FindAttr(it.attrs, "Command"));
      if (it.kind == dochost::ItemKind::FieldEnd && !open.empty()) open.pop_back();
      const int32_t n = static_cast<int32_t>(dochost::ItemChars(it).size());
      if (i < at + n) {
        *link = open.empty() ? "" : open.back();
        return &it;
      }
      at += n;
    }
    return nullptr;
  }
  std::string LinkAt(int32_t i) const {
    std::string link;
    ItemOf(i, &link);
    return link;
  }
  dochost::CharShapeProps PropsAt(int32_t i) const {
    std::string link;
    const dochost::Item* it = ItemOf(i, &link);
    return it ? doc.host.Doc().charShapes.Props(it->charShape) : dochost::CharShapeProps{};
  }

  HostDoc doc;
  dochost::Layout layout;
  LineUnit unit;
};

struct SpanCase {
  const char* name;
  int32_t start, end;
  std::u16string text;
};

const SpanCase kSpans[] = {
    {"the letter after a one-letter link", 1, 2, u"a"},
    {"the linked letter itself", 0, 1, u"a"},
    {"the word after a highlighted word", 6, 8, u"bb"},
    {"the highlighted word", 3, 5, u"bb"},
    {"a span with a mark's end inside", 4, 7, u"b b"},
    {"the whole text across every mark", 0, 8, u"aa bb bb"},
};

TEST(OffsetMap, SelectionsCoverExactlyTheAskedCharactersWhereverMarksSit) {
  for (bool occupy : {false, true}) {
    for (const SpanCase& c : kSpans) {
      MarkedDoc m(occupy);
      ASSERT_EQ(m.unit.text, u"aa bb bb");
      const std::string name = std::string(c.name) + (occupy ? " (marks take positions)" : "");
      std::u16string log;
      ASSERT_TRUE(SelectOffsets(m.doc.hwp, m.unit, c.start, c.end, c.text, &log)) << name << U8(log);
      dochost::Position s, e;
      ASSERT_TRUE(m.doc.host.Selection(&s, &e)) << name;
      EXPECT_EQ(s.pos, m.PosOf(c.start)) << name << U8(log);
      EXPECT_EQ(e.pos, m.PosOf(c.end - 1) + 1) << name << U8(log);
      EXPECT_FALSE(lumora_test::Contains(log, u"mismatch")) << name << ": the offsets alone reach the span" << U8(log);

      PositionSpan span;
      ASSERT_TRUE(MapOffsetSpan(m.doc.hwp, m.unit, m.unit.pos, c.start, c.end, &span)) << name;
      EXPECT_EQ(span.start, m.PosOf(c.start)) << name;
      EXPECT_EQ(span.end, m.PosOf(c.end - 1) + 1) << name;
      EXPECT_FALSE(m.doc.HasSelection()) << name << ": mapping leaves no selection";

      ASSERT_TRUE(CaretToUnitOffset(m.doc.hwp, m.unit, c.start)) << name;
      EXPECT_EQ(m.doc.host.Caret().pos, m.PosOf(c.start)) << name;
    }
  }
}

TEST(OffsetMap, AppliersStyleScriptAndLinkTheLetterNextToALinkedOne) {
  for (bool findFirst : {false, true}) {
    MarkedDoc m(true);
    HtmlSpanStyle bold;
    bold.bold = 1;
    std::u16string log;
    ASSERT_TRUE(ApplyStyleSpan(m.doc.hwp, m.unit, 1, 2, findFirst ? u"a" : u"", bold, false, log)) << U8(log);
    EXPECT_FALSE(m.PropsAt(0).bold) << findFirst;
    EXPECT_TRUE(m.PropsAt(1).bold) << findFirst;

    ASSERT_TRUE(ApplyScriptSpan(m.doc.hwp, m.unit, 6, 7, kScriptSuper, log)) << U8(log);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(m.PropsAt(i).superscript, i == 6) << i;

    std::u16string diag;
    ASSERT_TRUE(SelectHyperlink(m.doc.hwp, m.unit, 1, LinkRange{1, 2}, u"a", u"http://new.example", findFirst, diag))
        << U8(diag);
    EXPECT_EQ(m.LinkAt(0), kOldLink) << findFirst;
    EXPECT_EQ(m.LinkAt(1), kNewLink) << findFirst;
    for (int32_t i = 2; i < 8; ++i) EXPECT_EQ(m.LinkAt(i), "") << i;
    EXPECT_EQ(m.doc.Para(0, 0), u"aa bb bb");
  }
}

TEST(OffsetMap, CountsOnlyThePositionsOwnParagraphAndRefusesWhatIsNotThere) {
  HostDoc doc({u"ab"});
  dochost::Document& d = doc.host.Doc();
  dochost::AppendTable(d, 0, 0, {{u"cell one", u"cell two"}});
  dochost::AppendText(d.lists[0].paras[0], u"cd", 0);
  doc.host.Edited();
  const LineMap map = BuildLineMap(doc.hwp);
  ASSERT_FALSE(map.units.empty());
  const LineUnit& unit = map.units[0];
  EXPECT_EQ(CountParaChars(doc.hwp, unit, 0, 4), 4) << "the table's cells are not the paragraph's text";
  int32_t pos = -1;
  EXPECT_TRUE(PositionAfterChars(doc.hwp, unit, 0, 4, &pos));
  EXPECT_EQ(pos, 4);
  EXPECT_FALSE(PositionAfterChars(doc.hwp, unit, 0, 5, &pos)) << "past the paragraph's last character";
  EXPECT_FALSE(doc.HasSelection());
}

}  // namespace
