// Insert, find, char shape, marker pen, hyperlink and table conversion with undo.
#include <gtest/gtest.h>

#include "common/text.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "dochost/host_core.h"
#include "host_calls.h"

using namespace dochost;
using namespace dochost_test;

namespace {

std::u16string WholeText(DispatchObject* hwp) {
  return Call(hwp, u"GetTextFile", {Str(u"UNICODE"), Str(u"")}).value.text;
}

// InsertText through the global objects, as the module's first insertion path does.
CallResult InsertGlobal(DispatchObject* hwp, const std::u16string& text) {
  DispatchPtr sets = Get(hwp, u"HParameterSet").value.object;
  DispatchPtr actions = Get(hwp, u"HAction").value.object;
  DispatchPtr insert = Get(sets.get(), u"HInsertText").value.object;
  DispatchPtr hset = Get(insert.get(), u"HSet").value.object;
  Call(actions.get(), u"GetDefault", {Str(u"InsertText"), Variant::Object(hset)});
  Call(insert.get(), u"Text", {Str(text)}, InvokeKind::PropertyPut);
  return Call(actions.get(), u"Execute", {Str(u"InsertText"), Variant::Object(hset)});
}

// An action run the second way: CreateAction, CreateSet, GetDefault, SetItem..., Execute.
CallResult RunAction(DispatchObject* hwp, const std::u16string& name,
                     const std::vector<std::pair<std::u16string, Variant>>& items) {
  DispatchPtr action = Call(hwp, u"CreateAction", {Str(name)}).value.object;
  if (!action) return {kEFail, {}};
  DispatchPtr set = Call(action.get(), u"CreateSet").value.object;
  Call(action.get(), u"GetDefault", {Variant::Object(set)});
  for (const auto& [item, value] : items) Call(set.get(), u"SetItem", {Str(item), value});
  return Call(action.get(), u"Execute", {Variant::Object(set)});
}

struct InsertCase {
  const char* name;
  Pos3 from, to;  // equal: no selection
  std::u16string text;
  std::u16string after;
  Pos3 caret;
};

class InsertTable : public testing::TestWithParam<InsertCase> {};

TEST_P(InsertTable, ReplacesTheSelectionOrInsertsAtTheCaret) {
  const InsertCase& c = GetParam();
  DocumentHost host;
  host.SetDocument(MakeDocument({u"Hello world", u"second"}));
  DispatchPtr hwp = host.HwpObject();
  Call(hwp.get(), u"SetPos", {I4(c.from.list), I4(c.from.para), I4(c.from.pos)});
  if (!(c.from == c.to)) Call(hwp.get(), u"SelectText", {I4(c.from.para), I4(c.from.pos), I4(c.to.para), I4(c.to.pos)});
  EXPECT_TRUE(IsTrue(InsertGlobal(hwp.get(), c.text)));
  EXPECT_EQ(WholeText(hwp.get()), c.after);
  EXPECT_EQ(CaretOf(hwp.get()), c.caret);
  EXPECT_EQ(Get(hwp.get(), u"SelectionMode").value.number, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertTable,
    testing::Values(
        InsertCase{"at_caret", {0, 0, 5}, {0, 0, 5}, u",", u"Hello, world\r\nsecond", {0, 0, 6}},
        InsertCase{"replace_word", {0, 0, 6}, {0, 0, 11}, u"세계", u"Hello 세계\r\nsecond", {0, 0, 8}},
        InsertCase{"replace_backwards", {0, 0, 11}, {0, 0, 6}, u"there", u"Hello there\r\nsecond", {0, 0, 11}},
        InsertCase{"across_paragraphs", {0, 0, 5}, {0, 1, 3}, u"-", u"Hello-ond", {0, 0, 6}},
        InsertCase{"line_end_splits", {0, 1, 0}, {0, 1, 0}, u"new\r\n", u"Hello world\r\nnew\r\nsecond", {0, 2, 0}},
        InsertCase{"tab_and_surrogates", {0, 1, 6}, {0, 1, 6}, u"\t\U0001F600", u"Hello world\r\nsecond\t\U0001F600", {0, 1, 9}}),
    [](const testing::TestParamInfo<InsertCase>& info) { return std::string(info.param.name); });

TEST(Insert, ByActionAndEmptyText) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"abc"}));
  DispatchPtr hwp = host.HwpObject();
  Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(3)});
  EXPECT_TRUE(IsTrue(RunAction(hwp.get(), u"InsertText", {{u"Text", Str(u"def")}})));
  EXPECT_FALSE(IsTrue(RunAction(hwp.get(), u"InsertText", {{u"Text", Str(u"")}})));
  EXPECT_EQ(WholeText(hwp.get()), u"abcdef");
  EXPECT_EQ(Call(hwp.get(), u"CreateAction", {Str(u"NoSuchAction")}).value.object.get(), nullptr);
}

TEST(Insert, GlobalExecuteQuirksLieAboutTheOutcome) {
  struct Case {
    bool reportsFailure, fakesSuccess;
    bool answer;
    std::u16string text;
  };
  const Case cases[] = {{false, false, true, u"abX"}, {true, false, false, u"abX"}, {false, true, true, u"ab"}};
  for (const Case& c : cases) {
    DocumentHost host;
    host.SetDocument(MakeDocument({u"ab"}));
    Quirks q;
    q.globalExecuteReportsFailure = c.reportsFailure;
    q.globalExecuteFakesSuccess = c.fakesSuccess;
    host.SetQuirks(q);
    DispatchPtr hwp = host.HwpObject();
    Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(2)});
    EXPECT_EQ(IsTrue(InsertGlobal(hwp.get(), u"X")), c.answer);
    EXPECT_EQ(WholeText(hwp.get()), c.text);
  }
}

struct FindCase {
  const char* name;
  const char16_t* action;
  std::u16string needle;
  Pos3 caret;
  bool wraps;
  bool found;
  Pos3 start, end;
};

class FindTable : public testing::TestWithParam<FindCase> {};

TEST_P(FindTable, SelectsTheMatch) {
  const FindCase& c = GetParam();
  DocumentHost host;
  Document d = MakeDocument({u"one two one", u"Two three"});
  AppendTable(d, 0, 1, {{u"cell one"}});
  host.SetDocument(std::move(d));
  Quirks q;
  q.findWraps = c.wraps;
  host.SetQuirks(q);
  DispatchPtr hwp = host.HwpObject();
  Call(hwp.get(), u"SetPos", {I4(c.caret.list), I4(c.caret.para), I4(c.caret.pos)});
  EXPECT_EQ(IsTrue(RunAction(hwp.get(), c.action, {{u"FindString", Str(c.needle)}, {u"IgnoreMessage", I4(1)}})), c.found);
  EXPECT_EQ(Get(hwp.get(), u"SelectionMode").value.number, c.found ? 1 : 0);
  if (!c.found) return;
  Position s, e;
  ASSERT_TRUE(host.Selection(&s, &e));
  EXPECT_EQ((Pos3{s.list, s.para, s.pos}), c.start);
  EXPECT_EQ((Pos3{e.list, e.para, e.pos}), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindTable,
    testing::Values(
        FindCase{"forward_first", u"ForwardFind", u"one", {0, 0, 0}, false, true, {0, 0, 0}, {0, 0, 3}},
        FindCase{"forward_after_caret", u"ForwardFind", u"one", {0, 0, 1}, false, true, {0, 0, 8}, {0, 0, 11}},
        FindCase{"ignores_case", u"ForwardFind", u"TWO", {0, 0, 5}, false, true, {0, 1, 0}, {0, 1, 3}},
        FindCase{"into_table_cell", u"ForwardFind", u"one", {0, 1, 0}, false, true, {1, 0, 5}, {1, 0, 8}},
        FindCase{"backward", u"BackwardFind", u"one", {0, 1, 2}, false, true, {0, 0, 8}, {0, 0, 11}},
        FindCase{"no_wrap", u"ForwardFind", u"one two", {0, 1, 0}, false, false, {}, {}},
        FindCase{"wraps", u"ForwardFind", u"one two", {0, 1, 0}, true, true, {0, 0, 0}, {0, 0, 7}},
        FindCase{"backward_no_wrap", u"BackwardFind", u"three", {0, 0, 3}, false, false, {}, {}},
        FindCase{"missing", u"ForwardFind", u"four", {0, 0, 0}, true, false, {}, {}}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(CharShape, SplitsRunsAndReusesDefinitions) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"abcdef", u"ghi"}));
  DispatchPtr hwp = host.HwpObject();
  auto applyBold = [&](int32_t para, int32_t from, int32_t to) {
    Call(hwp.get(), u"SetPos", {I4(0), I4(para), I4(from)});
    Call(hwp.get(), u"SelectText", {I4(para), I4(from), I4(para), I4(to)});
    DispatchPtr sets = Get(hwp.get(), u"HParameterSet").value.object;
    DispatchPtr shape = Get(sets.get(), u"HCharShape").value.object;
    DispatchPtr hset = Get(shape.get(), u"HSet").value.object;
    DispatchPtr actions = Get(hwp.get(), u"HAction").value.object;
    Call(actions.get(), u"GetDefault", {Str(u"CharShape"), Variant::Object(hset)});
    Call(shape.get(), u"Bold", {Variant::UI4(1)}, InvokeKind::PropertyPut);
    Call(shape.get(), u"Height", {I4(1400)}, InvokeKind::PropertyPut);
    return IsTrue(Call(actions.get(), u"Execute", {Str(u"CharShape"), Variant::Object(hset)}));
  };
  int32_t before = host.Doc().charShapes.Count();
  ASSERT_TRUE(applyBold(0, 2, 4));
  ASSERT_TRUE(applyBold(1, 0, 1));
  EXPECT_EQ(host.Doc().charShapes.Count(), before + 1) << "the second span reuses the definition";
  const auto& items = host.Doc().lists[0].paras[0].items;
  ASSERT_EQ(items.size(), 3u);
  const std::u16string texts[] = {u"ab", u"cd", u"ef"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i].text, texts[i]);
    CharShapeProps p = host.Doc().charShapes.Props(items[i].charShape);
    EXPECT_EQ(p.bold, i == 1);
    EXPECT_EQ(p.height, i == 1 ? 1400 : 1000);
  }
  // Reading the defaults back on the bold span reports it.
  Call(hwp.get(), u"SelectText", {I4(0), I4(2), I4(0), I4(4)});
  DispatchPtr action = Call(hwp.get(), u"CreateAction", {Str(u"CharShape")}).value.object;
  DispatchPtr set = Call(action.get(), u"CreateSet").value.object;
  Call(action.get(), u"GetDefault", {Variant::Object(set)});
  EXPECT_EQ(Call(set.get(), u"Item", {Str(u"Bold")}).value.number, 1);
  EXPECT_EQ(Call(set.get(), u"Item", {Str(u"Height")}).value.number, 1400);
  Call(hwp.get(), u"Run", {Str(u"Cancel")});
  EXPECT_FALSE(IsTrue(Call(action.get(), u"Execute", {Variant::Object(set)}))) << "no selection";
}

TEST(CharShape, EveryItemReachesTheDefinition) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"abc"}));
  DispatchPtr hwp = host.HwpObject();
  Call(hwp.get(), u"SelectText", {I4(0), I4(0), I4(0), I4(3)});
  int32_t strike = static_cast<int32_t>(Call(hwp.get(), u"StrikeOutTypeValue", {Str(u"Solid")}).value.number);
  int32_t under = static_cast<int32_t>(Call(hwp.get(), u"UnderlineTypeValue", {Str(u"Bottom")}).value.number);
  int32_t red = static_cast<int32_t>(Call(hwp.get(), u"MakeRgbColor", {Variant::UI1(255), Variant::UI1(0), Variant::UI1(0)}).value.number);
  EXPECT_EQ(red, 0x0000FF);
  ASSERT_TRUE(IsTrue(RunAction(hwp.get(), u"CharShape",
                               {{u"Italic", I4(1)}, {u"UnderlineType", I4(under)}, {u"StrikeOutType", I4(strike)},
                                {u"StrikeOutShape", I4(1)}, {u"TextColor", Variant::UI4(red)},
                                {u"ShadeColor", Variant::UI4(0x00FF00)}, {u"SuperScript", I4(1)}})));
  CharShapeProps p = host.Doc().charShapes.Props(host.Doc().lists[0].paras[0].items[0].charShape);
  EXPECT_TRUE(p.italic);
  EXPECT_FALSE(p.bold);
  EXPECT_EQ(p.underlineType, kUnderlineBottom);
  EXPECT_EQ(p.strikeOutType, 1);
  EXPECT_EQ(p.strikeOutShape, kLineSolid);
  EXPECT_EQ(p.textColor, 0x0000FFu);
  EXPECT_EQ(p.shadeColor, 0x00FF00u);
  EXPECT_TRUE(p.superscript);
  EXPECT_FALSE(p.subscript);
}

TEST(Hyperlink, WrapsTheSelectionAndReportsItBack) {
  for (bool misspelled : {false, true}) {
    DocumentHost host;
    host.SetDocument(MakeDocument({u"visit our site now"}));
    Quirks q;
    q.noLinkMisspelled = misspelled;
    host.SetQuirks(q);
    DispatchPtr hwp = host.HwpObject();
    Call(hwp.get(), u"SelectText", {I4(0), I4(6), I4(0), I4(14)});
    DispatchPtr sets = Get(hwp.get(), u"HParameterSet").value.object;
    DispatchPtr link = Get(sets.get(), u"HHyperLink").value.object;
    DispatchPtr hset = Get(link.get(), u"HSet").value.object;
    DispatchPtr actions = Get(hwp.get(), u"HAction").value.object;
    Call(actions.get(), u"GetDefault", {Str(u"Hyperlink"), Variant::Object(hset)});
    EXPECT_EQ(Get(link.get(), u"Text").value.text, u"our site");
    EXPECT_EQ(Get(link.get(), u"NoLink").ok(), !misspelled);
    EXPECT_EQ(Get(link.get(), u"NoLInk").ok(), misspelled);
    Call(link.get(), u"Command", {Str(u"http\\://example.com;1;0;0;")}, InvokeKind::PropertyPut);
    Call(link.get(), misspelled ? u"NoLInk" : u"NoLink", {I4(0)}, InvokeKind::PropertyPut);
    ASSERT_TRUE(IsTrue(Call(actions.get(), u"Execute", {Str(u"Hyperlink"), Variant::Object(hset)})));
    EXPECT_EQ(WholeText(hwp.get()), u"visit our site now");

    Call(hwp.get(), u"InitHParameterSet");
    EXPECT_EQ(Get(link.get(), u"Command").value.type, VarType::Empty) << "sets are emptied";
    Call(hwp.get(), u"SelectText", {I4(0), I4(6), I4(0), I4(14)});
    Call(actions.get(), u"GetDefault", {Str(u"Hyperlink"), Variant::Object(hset)});
    EXPECT_EQ(Get(link.get(), u"Command").value.text, u"http\\://example.com;1;0;0;");
    EXPECT_EQ(Get(link.get(), misspelled ? u"NoLInk" : u"NoLink").value.number, 0);
    std::u16string xml = Call(hwp.get(), u"GetTextFile", {Str(u"HWPML2X"), Str(u"saveblock")}).value.text;
    EXPECT_NE(xml.find(u"<FIELDBEGIN Type=\"Hyperlink\""), std::u16string::npos);
    EXPECT_NE(xml.find(u"Command=\"http\\://example.com;1;0;0;\""), std::u16string::npos);
    EXPECT_NE(xml.find(u"<CHAR>our site</CHAR><FIELDEND"), std::u16string::npos);
  }
}

TEST(Hyperlink, InsertHyperlinkAndMarkPen) {
  DocumentHost host;
  host.SetDocument(MakeDocument({u"abc def"}));
  DispatchPtr hwp = host.HwpObject();
  Call(hwp.get(), u"SelectText", {I4(0), I4(0), I4(0), I4(3)});
  ASSERT_TRUE(IsTrue(RunAction(hwp.get(), u"InsertHyperlink", {{u"Source", Str(u"abc")}, {u"Target", Str(u"http://a.b;1;0;0;")}})));
  Call(hwp.get(), u"SelectText", {I4(0), I4(4), I4(0), I4(7)});
  ASSERT_TRUE(IsTrue(RunAction(hwp.get(), u"MarkPenShape", {{u"Color", Variant::UI4(65535)}})));
  std::u16string xml = Call(hwp.get(), u"GetTextFile", {Str(u"HWPML2X"), Str(u"")}).value.text;
  EXPECT_NE(xml.find(u"Command=\"http://a.b;1;0;0;\"/><CHAR>abc</CHAR><FIELDEND"), std::u16string::npos)
      << Utf16ToUtf8(xml);
  EXPECT_NE(xml.find(u"<CHAR> <MARKPENBEGIN Color=\"65535\"/>def<MARKPENEND/></CHAR>"), std::u16string::npos);
  Call(hwp.get(), u"Run", {Str(u"Cancel")});
  EXPECT_FALSE(IsTrue(RunAction(hwp.get(), u"MarkPenShape", {{u"Color", Variant::UI4(1)}}))) << "no selection";
}

TEST(Hyperlink, MarksOccupyingPositionsShiftTheText) {
  DocumentHost host;
  Document d = MakeDocument({u"go "});
  AppendLink(d.lists[0].paras[0], u"here", "x;1;0;0;");
  AppendText(d.lists[0].paras[0], u"!", 0);
  host.SetDocument(std::move(d));
  Quirks q;
  q.marksOccupyPosition = true;
  host.SetQuirks(q);
  DispatchPtr hwp = host.HwpObject();
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"SelectText", {I4(0), I4(4), I4(0), I4(8)})));
  EXPECT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"saveblock")}).value.text, u"here");
  EXPECT_TRUE(IsTrue(Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(10)})));
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(11)})));
}

TEST(TableToString, ConvertsAndUndoRestoresExactly) {
  DocumentHost host;
  Document d = MakeDocument({u"before", u"x"});
  AppendTable(d, 0, 1, {{u"a1", u"b1"}, {u"a2", u"b2"}});
  AppendText(d.lists[0].paras[1], u"y", 0);
  host.SetDocument(std::move(d));
  DispatchPtr hwp = host.HwpObject();
  std::string original = host.SaveXml();
  Call(hwp.get(), u"SetPos", {I4(2), I4(0), I4(1)});
  ASSERT_TRUE(IsTrue(RunAction(hwp.get(), u"TableTableToString", {{u"DelimiterType", I4(3)}, {u"UserDefine", Str(u"|")}})));
  EXPECT_EQ(Call(hwp.get(), u"GetTextFile", {Str(u"UNICODE"), Str(u"saveblock")}).value.text, u"a1|b1\r\na2|b2");
  EXPECT_EQ(WholeText(hwp.get()), u"before\r\nxa1|b1\r\na2|b2y");
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"IsActionAvailable", {Str(u"TableLowerCell")})));
  ASSERT_TRUE(IsTrue(Call(hwp.get(), u"Run", {Str(u"Undo")})));
  EXPECT_EQ(host.SaveXml(), original);
  EXPECT_EQ(CaretOf(hwp.get()), (Pos3{2, 0, 1}));
  EXPECT_TRUE(IsTrue(Call(hwp.get(), u"IsActionAvailable", {Str(u"TableLowerCell")})));
  EXPECT_FALSE(IsTrue(Call(hwp.get(), u"Run", {Str(u"Undo")}))) << "nothing left to undo";
  Call(hwp.get(), u"MovePos", {I4(2)});
  EXPECT_FALSE(IsTrue(RunAction(hwp.get(), u"TableTableToString", {{u"DelimiterType", I4(3)}, {u"UserDefine", Str(u"|")}})))
      << "no table at the caret or in a selection";
}

// Each row after the first becomes a new paragraph; the insertions move the
// paragraph list, and every new paragraph still takes the host paragraph's attributes.
TEST(TableToString, ManyRowsMoveTheParagraphList) {
  DocumentHost host;
  Document d = MakeDocument({u"x"});
  d.lists[0].paras[0].attrs = {{"ParaShape", "7"}};
  AppendTable(d, 0, 0, {{u"a1", u"b1"}, {u"a2", u"b2"}, {u"a3", u"b3"}, {u"a4", u"b4"}, {u"a5", u"b5"}});
  d.lists[0].paras.shrink_to_fit();
  host.SetDocument(std::move(d));
  DispatchPtr hwp = host.HwpObject();
  Call(hwp.get(), u"SetPos", {I4(1), I4(0), I4(1)});
  ASSERT_TRUE(IsTrue(RunAction(hwp.get(), u"TableTableToString", {{u"DelimiterType", I4(3)}, {u"UserDefine", Str(u"|")}})));
  EXPECT_EQ(WholeText(hwp.get()), u"xa1|b1\r\na2|b2\r\na3|b3\r\na4|b4\r\na5|b5");
  const std::string saved = host.SaveXml();
  size_t count = 0;
  for (size_t at = saved.find("ParaShape=\"7\""); at != std::string::npos; at = saved.find("ParaShape=\"7\"", at + 1)) ++count;
  EXPECT_EQ(count, 5u) << saved;
}

TEST(StalePositionSets, FailAfterAnEditOnlyWithTheQuirk) {
  for (bool stale : {false, true}) {
    DocumentHost host;
    host.SetDocument(MakeDocument({u"abc", u"def"}));
    Quirks q;
    q.stalePosSets = stale;
    host.SetQuirks(q);
    DispatchPtr hwp = host.HwpObject();
    Call(hwp.get(), u"SetPos", {I4(0), I4(1), I4(1)});
    DispatchPtr set = Call(hwp.get(), u"GetPosBySet").value.object;
    Call(hwp.get(), u"SetPos", {I4(0), I4(0), I4(0)});
    InsertGlobal(hwp.get(), u"z");
    EXPECT_EQ(IsTrue(Call(hwp.get(), u"SetPosBySet", {Variant::Object(set)})), !stale);
  }
}

}  // namespace
