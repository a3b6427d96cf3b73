// Editing around fields and marker pens: replacing a selection removes the pairs
// it holds whole, keeps those it holds in part, and typed text joins a field only
// strictly inside it; what the automation reports afterwards agrees.
#include <gtest/gtest.h>

#include "common/text.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "host_calls.h"

using namespace dochost;
using namespace dochost_test;

namespace {

constexpr char kCommand[] = "http\\://example.com;1;0;0;";

// Paragraphs written compactly: "{" "}" a hyperlink field's begin and end marks,
// "[" "]" a marker pen's, "\n" a paragraph break, "|" the caret or the two ends
// of a selection (not part of the text).
struct Sketch {
  Document doc;
  std::vector<Pos3> carets;
};

Item MarkItem(char16_t c) {
  Item it;
  switch (c) {
    case u'{': it.kind = ItemKind::FieldBegin; it.attrs = {{"Type", "Hyperlink"}, {"Command", kCommand}}; break;
    case u'}': it.kind = ItemKind::FieldEnd; it.attrs = {{"Type", "Hyperlink"}}; break;
    case u'[': it.kind = ItemKind::MarkPenBegin; it.attrs = {{"Color", "65535"}}; break;
    default: it.kind = ItemKind::MarkPenEnd; break;
  }
  return it;
}

bool IsMarkChar(char16_t c) { return c == u'{' || c == u'}' || c == u'[' || c == u']'; }

Sketch Parse(std::u16string_view text, bool marksOccupy) {
  Sketch s;
  s.doc = MakeDocument({});
  int32_t para = 0, pos = 0;
  for (char16_t c : text) {
    Paragraph& p = s.doc.lists[0].paras[para];
    if (c == u'\n') {
      para = AddParagraph(s.doc, 0);
      pos = 0;
    } else if (c == u'|') {
      s.carets.push_back({0, para, pos});
    } else if (IsMarkChar(c)) {
      p.items.push_back(MarkItem(c));
      p.items.back().newRun = p.items.size() == 1;
      pos += marksOccupy ? 1 : 0;
    } else {
      if (p.items.empty() || p.items.back().kind != ItemKind::Text) AppendText(p, u"", 0, p.items.empty());
      p.items.back().text.push_back(c);
      ++pos;
    }
  }
  return s;
}

std::u16string Render(const Document& doc) {
  std::u16string out;
  for (const Paragraph& p : doc.lists[0].paras) {
    if (&p != &doc.lists[0].paras.front()) out += u'\n';
    for (const Item& it : p.items) {
      switch (it.kind) {
        case ItemKind::FieldBegin: out += u'{'; break;
        case ItemKind::FieldEnd: out += u'}'; break;
        case ItemKind::MarkPenBegin: out += u'['; break;
        case ItemKind::MarkPenEnd: out += u']'; break;
        default: out += ItemChars(it);
      }
    }
  }
  return out;
}

std::u16string WithoutCarets(std::u16string s) {
  std::erase(s, u'|');
  return s;
}

// InsertText by a fresh action, as the module's second insertion path does.
CallResult RunActionInsert(DispatchObject* hwp, const std::u16string& text) {
  DispatchPtr action = Call(hwp, u"CreateAction", {Str(u"InsertText")}).value.object;
  DispatchPtr set = Call(action.get(), u"CreateSet").value.object;
  Call(action.get(), u"GetDefault", {Variant::Object(set)});
  Call(set.get(), u"SetItem", {Str(u"Text"), Str(text)});
  return Call(action.get(), u"Execute", {Variant::Object(set)});
}

void SelectOrPlace(DispatchObject* hwp, const std::vector<Pos3>& carets) {
  const Pos3& a = carets.front();
  Call(hwp, u"SetPos", {I4(a.list), I4(a.para), I4(a.pos)});
  if (carets.size() == 2) {
    const Pos3& b = carets.back();
    ASSERT_TRUE(IsTrue(Call(hwp, u"SelectText", {I4(a.para), I4(a.pos), I4(b.para), I4(b.pos)})));
  }
}

struct EditCase {
  const char* name;
  std::u16string before;  // with the caret or the selection
  std::u16string typed;   // empty: delete the selection
  std::u16string after;   // with the caret after the edit
  bool marksOccupy = false;
  bool dropSpaces = false;  // the host swallows typed spaces next to links
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class FieldEditTable : public testing::TestWithParam<EditCase> {};

TEST_P(FieldEditTable, MarksAndTextEndWhereAWordProcessorPutsThem) {
  const EditCase& c = GetParam();
  Sketch in = Parse(c.before, c.marksOccupy);
  ASSERT_TRUE(in.carets.size() == 1 || in.carets.size() == 2) << c.name;
  DocumentHost host;
  host.SetDocument(std::move(in.doc));
  Quirks q;
  q.marksOccupyPosition = c.marksOccupy;
  q.dropSpaceAfterLink = c.dropSpaces;
  host.SetQuirks(q);
  DispatchPtr hwp = host.HwpObject();
  SelectOrPlace(hwp.get(), in.carets);
  ASSERT_TRUE(IsTrue(RunActionInsert(hwp.get(), c.typed)));
  EXPECT_EQ(Utf16ToUtf8(Render(host.Doc())), Utf16ToUtf8(WithoutCarets(c.after)));
  Sketch expected = Parse(c.after, c.marksOccupy);
  ASSERT_EQ(expected.carets.size(), 1u);
  EXPECT_EQ(CaretOf(hwp.get()), expected.carets[0]);
  // What was written reads back the same after a save and a load.
  DocumentHost again;
  ASSERT_TRUE(again.LoadXml(host.SaveXml()));
  EXPECT_EQ(Render(again.Doc()), Render(host.Doc()));
}

// A link at the start, in the middle, at the end, and one that is the paragraph;
// each replaced whole, replaced exactly, replaced from before into it, and typed
// into at its begin, at its end and strictly inside.
INSTANTIATE_TEST_SUITE_P(
    Hyperlinks, FieldEditTable,
    testing::Values(
        EditCase{"start_whole_paragraph", u"|{Visit} our website for details.|", u"NEW", u"NEW|"},
        EditCase{"start_exact_field", u"|{Visit}| our website for details.", u"NEW", u"NEW| our website for details."},
        EditCase{"start_begin_to_inside", u"|{Vi|sit} our website for details.", u"NEW", u"NEW|{sit} our website for details."},
        EditCase{"start_insert_at_begin", u"|{Visit} our website for details.", u"NEW", u"NEW|{Visit} our website for details."},
        EditCase{"start_insert_at_end", u"{Visit}| our website for details.", u"NEW", u"{Visit}NEW| our website for details."},
        EditCase{"start_insert_inside", u"{Vi|sit} our website for details.", u"NEW", u"{ViNEW|sit} our website for details."},

        EditCase{"middle_whole_paragraph", u"|Visit {our website} for details.|", u"NEW", u"NEW|"},
        EditCase{"middle_exact_field", u"Visit |{our website}| for details.", u"NEW", u"Visit NEW| for details."},
        EditCase{"middle_before_to_inside", u"Visi|t {our| website} for details.", u"NEW", u"VisiNEW|{ website} for details."},
        EditCase{"middle_inside_to_after", u"Visit {our web|site} fo|r details.", u"NEW", u"Visit {our webNEW|}r details."},
        EditCase{"middle_inside_only", u"Visit {o|ur web|site} for details.", u"NEW", u"Visit {oNEW|site} for details."},
        EditCase{"middle_insert_at_begin", u"Visit |{our website} for details.", u"NEW", u"Visit NEW|{our website} for details."},
        EditCase{"middle_insert_at_end", u"Visit {our website}| for details.", u"NEW", u"Visit {our website}NEW| for details."},
        EditCase{"middle_insert_inside", u"Visit {our| website} for details.", u"NEW", u"Visit {ourNEW| website} for details."},
        EditCase{"middle_delete_exact_field", u"Visit |{our website}| for details.", u"", u"Visit | for details."},

        EditCase{"end_whole_paragraph", u"|Visit our website for {details.}|", u"NEW", u"NEW|"},
        EditCase{"end_exact_field", u"Visit our website for |{details.}|", u"NEW", u"Visit our website for NEW|"},
        EditCase{"end_before_to_inside", u"Visit our website fo|r {det|ails.}", u"NEW", u"Visit our website foNEW|{ails.}"},
        EditCase{"end_insert_at_begin", u"Visit our website for |{details.}", u"NEW", u"Visit our website for NEW|{details.}"},
        EditCase{"end_insert_at_end", u"Visit our website for {details.}|", u"NEW", u"Visit our website for {details.}NEW|"},
        EditCase{"end_insert_inside", u"Visit our website for {det|ails.}", u"NEW", u"Visit our website for {detNEW|ails.}"},

        EditCase{"whole_whole_paragraph", u"|{Visit our website for details.}|", u"NEW", u"NEW|"},
        EditCase{"whole_begin_to_inside", u"|{Visit our| website for details.}", u"NEW", u"NEW|{ website for details.}"},
        EditCase{"whole_inside_to_end", u"{Visit our| website for details.}|", u"NEW", u"{Visit ourNEW|}"},
        EditCase{"whole_insert_at_begin", u"|{Visit our website for details.}", u"NEW", u"NEW|{Visit our website for details.}"},
        EditCase{"whole_insert_at_end", u"{Visit our website for details.}|", u"NEW", u"{Visit our website for details.}NEW|"},
        EditCase{"whole_insert_inside", u"{Visit| our website for details.}", u"NEW", u"{VisitNEW| our website for details.}"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    MarkerPens, FieldEditTable,
    testing::Values(
        EditCase{"whole_paragraph", u"|Key: [sales grew].|", u"NEW", u"NEW|"},
        EditCase{"exact_pen", u"Key: |[sales grew]|.", u"NEW", u"Key: NEW|."},
        EditCase{"before_to_inside", u"Key|: [sales| grew].", u"NEW", u"KeyNEW|[ grew]."},
        EditCase{"insert_at_begin", u"Key: |[sales grew].", u"NEW", u"Key: NEW|[sales grew]."},
        EditCase{"insert_at_end", u"Key: [sales grew]|.", u"NEW", u"Key: [sales grew]NEW|."},
        EditCase{"insert_inside", u"Key: [sales| grew].", u"NEW", u"Key: [salesNEW| grew]."},
        EditCase{"link_inside_pen", u"[a |{b}| c]", u"NEW", u"[a NEW| c]"},
        EditCase{"pen_and_link_adjacent", u"x |[a]{b}| y", u"NEW", u"x NEW| y"},
        EditCase{"two_links_one_whole", u"|{a} {b|c}", u"NEW", u"NEW|{c}"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Where marks take a position of their own, the caret can stand on either side of
// each, and the selection says whether it holds them.
INSTANTIATE_TEST_SUITE_P(
    MarksOccupyPositions, FieldEditTable,
    testing::Values(
        EditCase{"exact_field_with_marks", u"Visit |{our website}| for.", u"NEW", u"Visit NEW| for.", true},
        EditCase{"exact_text_inside_marks", u"Visit {|our website|} for.", u"NEW", u"Visit {NEW|} for.", true},
        EditCase{"before_to_inside", u"Visi|t {our| website} for.", u"NEW", u"VisiNEW|{ website} for.", true},
        EditCase{"insert_before_begin", u"Visit |{our website} for.", u"NEW", u"Visit NEW|{our website} for.", true},
        EditCase{"insert_after_begin", u"Visit {|our website} for.", u"NEW", u"Visit {NEW|our website} for.", true},
        EditCase{"insert_before_end", u"Visit {our website|} for.", u"NEW", u"Visit {our websiteNEW|} for.", true},
        EditCase{"insert_after_end", u"Visit {our website}| for.", u"NEW", u"Visit {our website}NEW| for.", true},
        EditCase{"pen_exact", u"a |[b]| c", u"NEW", u"a NEW| c", true}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// A host that swallows typed spaces where they meet a link, and keeps a link
// whose text a replacement starts with over as many new characters.
INSTANTIATE_TEST_SUITE_P(
    SpacesDroppedAtLinks, FieldEditTable,
    testing::Values(
        EditCase{"typed_after_link_end", u"{Visit}| our", u"  now", u"{Visit}now| our", false, true},
        EditCase{"typed_before_link_begin", u"Visit |{our}", u"new  ", u"Visit new|{our}", false, true},
        EditCase{"no_break_space_stays", u"{Visit}| our", u"\u00A0now", u"{Visit}\u00A0now| our", false, true},
        EditCase{"replaced_link_kept", u"|{Click} here|", u"Klick hier", u"{Klick}hier|", false, true},
        EditCase{"replaced_link_kept_marks", u"|{Click} here|", u"Klick hier", u"{Klick}hier|", true, true},
        EditCase{"replacement_no_longer_than_link", u"|{Click} here|", u"Klick", u"Klick|", false, true},
        EditCase{"replaced_text_before_link", u"|Go {there}|", u"Geh dort", u"Geh dort|", false, true}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(SpaceQuirks, TypedSpacesBecomeNoBreakSpaceGlyphs) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"x"}));
  Quirks q;
  q.insertNbspPercent = 100;
  host.SetQuirks(q);
  DispatchPtr hwp = host.HwpObject();
  Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(1)});
  ASSERT_TRUE(IsTrue(RunActionInsert(hwp.get(), u"a b")));
  EXPECT_EQ(Render(host.Doc()), u"xa\u00A0b");
  size_t glyphs = 0;
  for (const Item& it : host.Doc().lists[0].paras[0].items) glyphs += it.kind == ItemKind::Glyph && it.tag == "NBSPACE";
  EXPECT_EQ(glyphs, 1u);
  EXPECT_NE(host.SaveXml().find("<NBSPACE"), std::string::npos);
  DocumentHost again;
  ASSERT_TRUE(again.LoadXml(host.SaveXml()));
  EXPECT_EQ(Render(again.Doc()), Render(host.Doc()));
}

// A selection over a paragraph break: pairs it holds whole go, wherever they sit;
// a field cut by either end keeps its marks in the joined paragraph.
INSTANTIATE_TEST_SUITE_P(
    AcrossParagraphs, FieldEditTable,
    testing::Values(
        EditCase{"field_in_middle_paragraph", u"a|b\n{mid} [pen]\nc|d", u"NEW", u"aNEW|d"},
        EditCase{"both_ends_inside_fields", u"Visit {our| website}\nNext {li|nk} end", u"NEW",
                 u"Visit {ourNEW|}{nk} end"},
        EditCase{"field_over_the_break", u"a|b {c\nd} e|f", u"NEW", u"aNEW|f"},
        EditCase{"field_over_the_break_cut", u"a {b|c\nd} e|f", u"NEW", u"a {bNEW|}f"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// A link or highlight laid on text right after a field starts after that field's
// end mark, so the two pairs stay apart.
TEST(FieldWrap, NewMarksStartAfterANeighboursEnd) {
  constexpr char16_t kNew[] = u"http://b.example;1;0;0;";
  struct Case {
    std::u16string before;
    const char16_t* action;
    std::u16string after;
    std::u16string linkOfB;  // the target the host reports for "b"
  };
  const Case cases[] = {
      {u"{a}|b|", u"InsertHyperlink", u"{a}{b}", kNew},
      {u"{a}|b|", u"MarkPenShape", u"{a}[b]", u""},
      {u"[a]|b|", u"InsertHyperlink", u"[a]{b}", kNew},
      {u"|a|{b}", u"InsertHyperlink", u"{a}{b}", Utf8ToUtf16(kCommand)},
  };
  for (const Case& c : cases) {
    Sketch in = Parse(c.before, false);
    DocumentHost host;
    host.SetDocument(std::move(in.doc));
    DispatchPtr hwp = host.HwpObject();
    SelectOrPlace(hwp.get(), in.carets);
    DispatchPtr action = Call(hwp.get(), u"CreateAction", {Str(c.action)}).value.object;
    DispatchPtr set = Call(action.get(), u"CreateSet").value.object;
    Call(action.get(), u"GetDefault", {Variant::Object(set)});
    Call(set.get(), u"SetItem", {Str(u"Target"), Str(kNew)});
    ASSERT_TRUE(IsTrue(Call(action.get(), u"Execute", {Variant::Object(set)}))) << Utf16ToUtf8(c.before);
    EXPECT_EQ(Utf16ToUtf8(Render(host.Doc())), Utf16ToUtf8(c.after));
    Call(hwp.get(), u"SelectText", {I4(0), I4(1), I4(0), I4(2)});
    DispatchPtr link = Call(hwp.get(), u"CreateAction", {Str(u"InsertHyperlink")}).value.object;
    DispatchPtr linkSet = Call(link.get(), u"CreateSet").value.object;
    Call(link.get(), u"GetDefault", {Variant::Object(linkSet)});
    EXPECT_EQ(Utf16ToUtf8(Call(linkSet.get(), u"Item", {Str(u"Target")}).value.text), Utf16ToUtf8(c.linkOfB))
        << Utf16ToUtf8(c.before);
  }
}

// Replaced text keeps the look of what it replaced: the text before the
// selection, else the selection's first character, even when nothing is left.
TEST(Replace, TextTakesTheShapeOfWhatItReplaced) {
  struct Case {
    std::u16string sketch;
    int32_t expected;
  };
  // Shapes: text before the first mark 1, inside the marks 2, after them 3.
  const Case cases[] = {{u"|Title{ link} end|", 1}, {u"|{Whole link}|", 2}, {u"ab|{c}| d", 1}};
  for (const Case& c : cases) {
    Sketch in = Parse(c.sketch, false);
    int32_t shape = 1;
    for (Item& it : in.doc.lists[0].paras[0].items) {
      if (it.kind == ItemKind::FieldBegin) shape = 2;
      it.charShape = shape;
      if (it.kind == ItemKind::FieldEnd) shape = 3;
    }
    DocumentHost host;
    host.SetDocument(std::move(in.doc));
    DispatchPtr hwp = host.HwpObject();
    SelectOrPlace(hwp.get(), in.carets);
    ASSERT_TRUE(IsTrue(RunActionInsert(hwp.get(), u"NEW")));
    for (const Item& it : host.Doc().lists[0].paras[0].items) {
      if (it.text == u"NEW") {
        EXPECT_EQ(it.charShape, c.expected) << Utf16ToUtf8(c.sketch);
      }
    }
  }
}

// A table in a paragraph the selection crosses whole leaves the document with it.
TEST(Replace, TableInACrossedParagraphLeavesTheDocument) {
  Sketch in = Parse(u"a|b\n{x}\nc|d", false);
  std::vector<int32_t> cells = AppendTable(in.doc, 0, 1, {{u"cell"}});
  DocumentHost host;
  host.SetDocument(std::move(in.doc));
  DispatchPtr hwp = host.HwpObject();
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SetPos", {I4(cells[0]), I4(0), I4(0)})));
  SelectOrPlace(hwp.get(), in.carets);
  ASSERT_TRUE(IsTrue(RunActionInsert(hwp.get(), u"NEW")));
  EXPECT_EQ(Render(host.Doc()), u"aNEWd");
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"SetPos", {I4(cells[0]), I4(0), I4(0)})));
  EXPECT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"")}).value.text, u"aNEWd");
}

int32_t FieldState(DispatchObject* hwp) {
  return static_cast<int32_t>(Get(hwp, u"CurFieldState").value.number);
}

std::u16string SaveBlock(DispatchObject* hwp) {
  return Call(hwp, u"GetTextFile", {Str(u"HWPML2X"), Str(u"saveblock")}).value.text;
}

// CurFieldState at a caret follows where typed text would go.
TEST(FieldState, CaretIsInALinkWhereTypedTextJoinsIt) {
  struct Case {
    std::u16string sketch;
    bool marksOccupy;
    bool inLink;
  };
  const Case cases[] = {
      {u"Visit |{our} x", false, false}, {u"Visit {o|ur} x", false, true},
      {u"Visit {our}| x", false, false}, {u"Visit |{our} x", true, false},
      {u"Visit {|our} x", true, true},   {u"Visit {our|} x", true, true},
      {u"Visit {our}| x", true, false},
  };
  for (const Case& c : cases) {
    Sketch in = Parse(c.sketch, c.marksOccupy);
    DocumentHost host;
    host.SetDocument(std::move(in.doc));
    Quirks q;
    q.marksOccupyPosition = c.marksOccupy;
    host.SetQuirks(q);
    DispatchPtr hwp = host.HwpObject();
    SelectOrPlace(hwp.get(), in.carets);
    EXPECT_EQ((FieldState(hwp.get()) & 0x10) != 0, c.inLink) << Utf16ToUtf8(c.sketch);
  }
}

// After the edits, the saveblock export and CurFieldState describe the same
// document the model holds: a removed link is gone from both, a kept one is in both.
TEST(FieldState, ExportAndStateAgreeAfterEdits) {
  Sketch in = Parse(u"Visit {our website} for details.", false);
  DocumentHost host;
  host.SetDocument(std::move(in.doc));
  DispatchPtr hwp = host.HwpObject();
  auto selectAll = [&] {
    int32_t length = static_cast<int32_t>(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"")}).value.text.size());
    ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SelectText", {I4(0), I4(0), I4(0), I4(length)})));
  };
  Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(9)});
  ASSERT_TRUE(IsTrue(RunActionInsert(hwp.get(), u"NEW")));
  EXPECT_NE(FieldState(hwp.get()) & 0x10, 0) << "the caret stays inside the link";
  Call(hwp.get(), u"SelectText", {I4(0), I4(6), I4(0), I4(20)});
  EXPECT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"saveblock")}).value.text, u"ourNEW website");
  EXPECT_NE(FieldState(hwp.get()) & 0x10, 0);
  std::u16string block = SaveBlock(hwp.get());
  EXPECT_NE(block.find(u"<FIELDBEGIN Type=\"Hyperlink\""), std::u16string::npos) << Utf16ToUtf8(block);
  EXPECT_NE(block.find(u"<CHAR>ourNEW website</CHAR><FIELDEND"), std::u16string::npos) << Utf16ToUtf8(block);

  selectAll();
  ASSERT_TRUE(IsTrue(RunActionInsert(hwp.get(), u"Besuchen Sie unsere Website.")));
  EXPECT_EQ(FieldState(hwp.get()) & 0x10, 0);
  selectAll();
  EXPECT_EQ(FieldState(hwp.get()) & 0x10, 0);
  block = SaveBlock(hwp.get());
  EXPECT_EQ(block.find(u"FIELD"), std::u16string::npos) << Utf16ToUtf8(block);
  EXPECT_EQ(host.SaveXml().find("FIELD"), std::string::npos);
  // The Hyperlink action's defaults see no link either.
  DispatchPtr action = Call(hwp.get(), u"CreateAction", {Str(u"Hyperlink")}).value.object;
  DispatchPtr set = Call(action.get(), u"CreateSet").value.object;
  Call(action.get(), u"GetDefault", {Variant::Object(set)});
  EXPECT_EQ(Call(set.get(), u"Item", {Str(u"Command")}).value.text, u"");
}

}  // namespace
