// The edge cases of character formatting, offset selection, find and hyperlink
// application on the document host: what is put, what is accepted, what is refused.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "common/text.h"
#include "diag/run_trace_sink.h"
#include "dochost/doc_builder.h"
#include "hwp/char_shape_apply.h"
#include "hwp/doc_scan.h"
#include "hwp/hwp_actions.h"
#include "hwp/hyperlink_apply.h"
#include "hwp/hyperlink_forms.h"
#include "hwp/offset_select.h"
#include "hwp/style_apply.h"
#include "hwp/unit_match.h"
#include "host_fixture.h"

namespace {

using lumora_test::Contains;
using lumora_test::HostDoc;

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

LineUnit FirstUnit(HostDoc& doc, size_t index = 0) {
  const LineMap map = BuildLineMap(doc.hwp);
  return index < map.units.size() ? map.units[index] : LineUnit{};
}

// The char-shape properties of the character at `pos` of root paragraph `para`.
dochost::CharShapeProps PropsAt(HostDoc& doc, int32_t para, int32_t pos) {
  const dochost::Paragraph& p = doc.host.Doc().lists[0].paras[para];
  int32_t at = 0;
  for (const dochost::Item& it : p.items) {
    const int32_t width = static_cast<int32_t>(dochost::ItemChars(it).size());
    if (pos < at + width) return doc.host.Doc().charShapes.Props(it.charShape);
    at += width;
  }
  return {};
}

bool Select(HostDoc& doc, int32_t para, int32_t from, int32_t to) {
  return doc.hwp.SetPos(0, para, from) && doc.hwp.SelectText(para, from, para, to);
}

// ---- character shape ---------------------------------------------------------

struct ShapeCase {
  const char* name;
  HtmlSpanStyle style;
  int64_t heightPuts;   // how often "Height" reaches the host
  int32_t height;       // afterwards
  bool bold;
};

TEST(ApplyCharShape, PutsEveryFlagOnOrOffAndSizeOnlyWhenPositive) {
  HtmlSpanStyle boldOff;
  HtmlSpanStyle sizeZero;
  sizeZero.hasFontSize = true;
  HtmlSpanStyle size11 = sizeZero;
  size11.fontSizePt = 11;
  size11.bold = 1;
  const ShapeCase cases[] = {
      {"bold off on bold text", boldOff, 0, 1000, false},
      {"size 0", sizeZero, 0, 1000, false},
      {"size 11", size11, 1, 1100, true},
  };
  for (const ShapeCase& c : cases) {
    HostDoc doc({u"bold words here"});
    dochost::CharShapeChange bold;
    bold.bold = true;
    doc.host.Doc().lists[0].paras[0].items[0].charShape = doc.host.Doc().charShapes.Derive(0, bold);
    ASSERT_TRUE(Select(doc, 0, 0, 4));
    doc.host.Recorder().Reset();
    std::u16string diag;
    EXPECT_TRUE(ApplyCharShape(doc.hwp, c.style, false, false, false, &diag, true)) << c.name << U8(diag);
    EXPECT_TRUE(Contains(diag, u"put[b=1,i=1,u=1,st=1,ss=0,bg=0]")) << c.name << U8(diag);
    EXPECT_EQ(doc.host.Recorder().Count("Height"), c.heightPuts) << c.name;
    EXPECT_EQ(PropsAt(doc, 0, 0).height, c.height) << c.name;
    EXPECT_EQ(PropsAt(doc, 0, 0).bold, c.bold) << c.name;
    EXPECT_TRUE(PropsAt(doc, 0, 5).bold) << c.name << ": outside the selection nothing changes";
    EXPECT_FALSE(doc.HasSelection()) << "the caret ends without a selection";
  }
}

TEST(ApplyCharShape, AcceptsAReportedFailureWithDefaultAndSelectionWithoutTheFallback) {
  HostDoc doc({u"plain text"});
  dochost::Quirks q;
  q.globalExecuteReportsFailure = true;
  doc.host.SetQuirks(q);
  ASSERT_TRUE(Select(doc, 0, 0, 5));
  doc.host.Recorder().Reset();
  HtmlSpanStyle italic;
  italic.italic = 1;
  std::u16string diag;
  EXPECT_TRUE(ApplyCharShape(doc.hwp, italic, false, false, false, &diag, true));
  EXPECT_TRUE(Contains(diag, u" | exec=0 execRaw=0 | accepted_via_defaultOk_hadSelection")) << U8(diag);
  EXPECT_FALSE(Contains(diag, u"fallbackSelMode"));
  EXPECT_EQ(doc.host.Recorder().Count("Action.Execute"), 0);
  EXPECT_TRUE(PropsAt(doc, 0, 0).italic);
}

TEST(ApplyCharShape, FallsBackToAFreshActionWithoutSelectionOrDefault) {
  HostDoc doc({u"plain text"});
  dochost::Quirks q;
  q.globalExecuteReportsFailure = true;
  doc.host.SetQuirks(q);
  doc.hwp.SetPos(0, 0, 0);  // no selection: nothing to accept, and the fresh action has nothing to change
  std::u16string diag;
  EXPECT_FALSE(ApplyCharShape(doc.hwp, HtmlSpanStyle{}, false, false, false, &diag, true));
  EXPECT_TRUE(Contains(diag, u" | fallbackSelMode=0 fallbackDefault=1 fallbackPut[b=1,i=1,u=1,st=1,ss=0,tc=0,bg=0"))
      << U8(diag);
}

TEST(ApplyCharShape, BackgroundGoesToShadeAndToAMarkerPenWhereAllowed) {
  for (bool allowPen : {true, false}) {
    HostDoc doc({u"highlight me"});
    ASSERT_TRUE(Select(doc, 0, 0, 9));
    HtmlSpanStyle bg;
    bg.hasBackColor = true;
    bg.backColor = 0x00FFFF;  // yellow, red in the low byte
    std::u16string diag;
    EXPECT_TRUE(ApplyCharShape(doc.hwp, bg, false, false, false, &diag, allowPen));
    EXPECT_EQ(PropsAt(doc, 0, 0).shadeColor, 0x00FFFFu);
    int pens = 0;
    for (const dochost::Item& it : doc.host.Doc().lists[0].paras[0].items)
      pens += it.kind == dochost::ItemKind::MarkPenBegin;
    EXPECT_EQ(pens, allowPen ? 1 : 0);
    EXPECT_TRUE(Contains(diag, allowPen ? u" | markpen=1 selMode=1 {MarkPen reqBg=#FFFF00 defaultOk=1 putColor=1 exec=1"
                                        : u" | markpen_skipped_for_span"))
        << U8(diag);
  }
}

TEST(ApplyMarkPen, ANewPenReplacesTheOldOneOnlyWhereApplied) {
  HostDoc doc({u""});
  dochost::Paragraph& p = doc.host.Doc().lists[0].paras[0];
  p.items.clear();
  dochost::AppendMarkPen(p, u"abcdefgh", 0x0000FF);
  doc.host.Edited();
  ASSERT_TRUE(Select(doc, 0, 2, 5));
  std::u16string diag;
  ASSERT_TRUE(ApplyMarkPen(doc.hwp, 0x00FF00, diag)) << U8(diag);
  std::u16string colors;  // the innermost open pen of each character
  std::vector<std::string> open;
  for (const dochost::Item& it : p.items) {
    if (it.kind == dochost::ItemKind::MarkPenBegin) open.push_back(*dochost::FindAttr(it.attrs, "Color"));
    if (it.kind == dochost::ItemKind::MarkPenEnd) open.pop_back();
    for (size_t i = 0; i < dochost::ItemChars(it).size(); ++i) colors += open.size() == 1 ? (open[0] == "255" ? u'r' : u'g') : u'?';
  }
  EXPECT_EQ(colors, u"rrgggrrr");
}

TEST(ProbeStrikeOutType, ChoosesTheFirstNameThatDiffersFromNoneAndRemembersIt) {
  ResetStrikeOutProbeForTesting();
  HostDoc doc({u"x"});
  int32_t value = 0;
  std::u16string diag;
  ASSERT_TRUE(ProbeStrikeOutType(doc.hwp, &value, &diag));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(diag, u"strikeTypeProbe:Solid=1,Single=ole(0x80070057),SingleLine=ole(0x80070057),"
                  u"Line=ole(0x80070057),Normal=ole(0x80070057);chosen=Solid=1");
  HostDoc throwing({u"x"});
  dochost::Quirks q;
  q.strikeOutNamesThrow = true;
  throwing.host.SetQuirks(q);
  std::u16string again;
  ASSERT_TRUE(ProbeStrikeOutType(throwing.hwp, &value, &again));
  EXPECT_EQ(again, diag) << "probed once per process";
  ResetStrikeOutProbeForTesting();
  ASSERT_TRUE(ProbeStrikeOutType(throwing.hwp, &value, &again));
  EXPECT_EQ(value, 1);
  EXPECT_EQ(again, u"strikeTypeProbe:Solid=ole_dispatch(0x80020009),Single=ole_dispatch(0x80020009),"
                   u"SingleLine=ole_dispatch(0x80020009),Line=ole_dispatch(0x80020009),"
                   u"Normal=ole_dispatch(0x80020009);chosen=manual1");
  ResetStrikeOutProbeForTesting();
}

// ---- offsets and find ------------------------------------------------------------

TEST(SpanAppliers, AnEmptyRangeIsInvalidToSelectButNothingToDoForTheAppliers) {
  HostDoc doc({u"alpha beta"});
  const LineUnit unit = FirstUnit(doc);
  std::u16string log;
  EXPECT_FALSE(SelectOffsets(doc.hwp, unit, 0, 0, u"", &log));
  EXPECT_EQ(log, u"SelectOffsets invalid range start=0 end=0\r\n");
  EXPECT_FALSE(SelectOffsets(doc.hwp, unit, -1, 3, u"", nullptr));
  doc.host.Recorder().Reset();
  EXPECT_TRUE(ApplyStyleSpan(doc.hwp, unit, 0, 0, u"", HtmlSpanStyle{}, true, log));
  EXPECT_TRUE(ApplyScriptSpan(doc.hwp, unit, 3, 3, kScriptSuper, log));
  EXPECT_EQ(doc.host.Recorder().Total(), 0) << "nothing reaches the host";
}

struct OffsetCase {
  const char* name;
  std::u16string paragraph;  // the document now
  int32_t start, end;
  std::u16string expected;
  bool selected;
  std::u16string selectedText;
  const char16_t* logPart;
};

TEST(SelectOffsets, SelectsVerifiesAndFallsBackToFind) {
  const OffsetCase cases[] = {
      {"exact", u"alpha beta gamma", 6, 10, u"beta", true, u"beta", nullptr},
      {"expected with spaces the document lacks", u"alpha beta gamma", 6, 10, u"  beta", true, u"beta", nullptr},
      {"unit moved: text inserted before it", u"XX alpha beta gamma", 6, 10, u"beta", true, u"beta",
       u"SelectOffsets fallback Find ok (len=4)"},
      {"unit moved and expected with spaces the document lacks", u"XX alpha beta gamma", 6, 10, u"  beta", true,
       u"beta", u"SelectOffsets fallback Find ok (trimmed len=4)"},
      {"text gone", u"alpha delta gamma", 6, 10, u"beta", false, u"", u"SelectOffsets fallback Find failed (len=4)"},
      {"no expected text", u"alpha beta", 0, 5, u"", true, u"alpha", nullptr},
      {"beyond the paragraph", u"alpha", 2, 40, u"", false, u"", u"SelectOffsets SelectText failed"},
  };
  for (const OffsetCase& c : cases) {
    HostDoc doc({u"alpha beta gamma"});
    const LineUnit unit = FirstUnit(doc);
    doc.host.SetDocument(dochost::MakeDocument({c.paragraph}));
    std::u16string log;
    EXPECT_EQ(SelectOffsets(doc.hwp, unit, c.start, c.end, c.expected, &log), c.selected) << c.name << U8(log);
    std::u16string selected;
    GetSelectedText(doc.hwp, &selected);
    EXPECT_EQ(selected, c.selectedText) << c.name << U8(log);
    if (c.logPart) {
      EXPECT_TRUE(Contains(log, c.logPart)) << c.name << U8(log);
    }
  }
}

struct FindCase {
  const char* name;
  int32_t caretPara, caretPos;
  const char16_t* action;
  std::u16string text;
  bool found;
  std::u16string selectedText;  // what stays selected afterwards
  const char16_t* logPart;
};

TEST(Find, KeepsOnlyAHitInTheUnitsParagraph) {
  const FindCase cases[] = {
      {"forward from the unit's start", 0, 0, kForwardFindAction, u"beta", true, u"beta",
       u"Find(ForwardFind): execOk=1 selMode=1 findLen=4\r\nFind(ForwardFind): selected=\"beta\"\r\n"},
      {"backward from the unit's end", 0, 10, kBackwardFindAction, u"alpha", true, u"alpha",
       u"Find(BackwardFind): selected=\"alpha\"\r\n"},
      {"only in the next paragraph", 1, 0, kForwardFindAction, u"words", false, u"",
       u"Find(ForwardFind): cursor mismatch cur=(0,1,16) expected=(0,0,*)\r\n"},
      {"another letter case: found, and said so", 0, 0, kForwardFindAction, u"ALPHA", true, u"alpha",
       u"Find(ForwardFind): selected differs from find string\r\n"},
      {"not in the document", 0, 0, kForwardFindAction, u"gamma", false, u"", u"selMode=0 findLen=5\r\n"},
  };
  for (const FindCase& c : cases) {
    HostDoc doc({u"alpha beta", u"other Beta words"});
    const LineUnit unit = FirstUnit(doc);
    ASSERT_TRUE(doc.hwp.SetPos(0, c.caretPara, c.caretPos)) << c.name;
    std::u16string log;
    EXPECT_EQ(Find(doc.hwp, c.action, c.text, unit, &log), c.found) << c.name << U8(log);
    std::u16string selected;
    GetSelectedText(doc.hwp, &selected);
    EXPECT_EQ(selected, c.selectedText) << c.name << U8(log);
    EXPECT_TRUE(Contains(log, c.logPart)) << c.name << U8(log);
  }
  HostDoc doc({u"alpha beta", u"other Beta words"});
  const LineUnit unit = FirstUnit(doc);
  doc.hwp.SetPos(0, 0, 0);
  EXPECT_FALSE(FindExactInUnit(doc.hwp, u"ALPHA", unit, nullptr)) << "a hit in another case is not the text";
  EXPECT_FALSE(doc.HasSelection());
}

TEST(SelectOffsets, ASetPosThatStraysIsMendedThroughAPositionSet) {
  HostDoc doc({u"first line", u"second line"});
  const LineUnit unit = FirstUnit(doc);
  dochost::Quirks q;
  q.setPosStrayPercent = 100;
  doc.host.SetQuirks(q);
  std::u16string log;
  EXPECT_TRUE(SelectOffsets(doc.hwp, unit, 6, 10, u"line", &log)) << U8(log);
  std::u16string selected;
  GetSelectedText(doc.hwp, &selected);
  EXPECT_EQ(selected, u"line");
}

TEST(ApplyStyleSpan, StylesTheSpansOwnOccurrenceOfARepeatedWord) {
  HostDoc doc({u"twin and twin and twin"});
  const LineUnit unit = FirstUnit(doc);
  HtmlSpanStyle bold;
  bold.bold = 1;
  std::u16string log;
  ASSERT_TRUE(ApplyStyleSpan(doc.hwp, unit, 9, 13, u"twin", bold, false, log)) << U8(log);
  for (int32_t pos : {0, 5, 14, 18}) EXPECT_FALSE(PropsAt(doc, 0, pos).bold) << pos;
  for (int32_t pos : {9, 12}) EXPECT_TRUE(PropsAt(doc, 0, pos).bold) << pos;
  EXPECT_TRUE(Contains(log, u"StyleSpan Find ok (len=4)")) << U8(log);
}

TEST(ApplyStyleSpan, AUnitThatMovedIsStyledWhereItsTextIsFound) {
  HostDoc doc({u"header", u"alpha beta gamma"});
  const LineUnit unit = FirstUnit(doc, 1);
  doc.host.SetDocument(dochost::MakeDocument({u"header", u"new text alpha beta gamma"}));
  HtmlSpanStyle italic;
  italic.italic = 1;
  std::u16string log;
  ASSERT_TRUE(ApplyStyleSpan(doc.hwp, unit, 6, 10, u"beta", italic, false, log)) << U8(log);
  EXPECT_TRUE(PropsAt(doc, 1, 15).italic);
  EXPECT_FALSE(PropsAt(doc, 1, 6).italic);
}

TEST(ApplyScriptSpan, PutsTheScriptWithTheFlagsItIsGiven) {
  HostDoc doc({u"H2O water"});
  const LineUnit unit = FirstUnit(doc);
  std::u16string log;
  ASSERT_TRUE(ApplyScriptSpan(doc.hwp, unit, 1, 2, kScriptSub, log)) << U8(log);
  EXPECT_TRUE(PropsAt(doc, 0, 1).subscript);
  EXPECT_FALSE(PropsAt(doc, 0, 1).superscript);
  EXPECT_FALSE(PropsAt(doc, 0, 0).subscript);
  HtmlSpanStyle boldItalic;
  boldItalic.bold = boldItalic.italic = 1;
  ASSERT_TRUE(ApplyScriptSpan(doc.hwp, unit, 4, 5, kScriptSuper, log, boldItalic)) << U8(log);
  EXPECT_TRUE(PropsAt(doc, 0, 4).superscript);
  EXPECT_TRUE(PropsAt(doc, 0, 4).bold) << "the range's own flags are put again with the script";
  EXPECT_TRUE(PropsAt(doc, 0, 4).italic);
  EXPECT_EQ(PropsAt(doc, 0, 4).underlineType, dochost::kUnderlineNone);
  doc.host.Recorder().Reset();
  EXPECT_TRUE(ApplyScriptSpan(doc.hwp, unit, 3, 5, 7, log)) << "an unknown kind changes nothing";
  EXPECT_EQ(doc.host.Recorder().Count("HAction.Execute"), 0);
}

TEST(SelectWholeUnit, SelectsTheUnitOrFindsItWhereItMoved) {
  HostDoc doc({u"one two", u"three four"});
  const LineUnit unit = FirstUnit(doc, 1);
  std::u16string log;
  ASSERT_TRUE(SelectWholeUnit(doc.hwp, unit, log)) << U8(log);
  std::u16string selected;
  GetSelectedText(doc.hwp, &selected);
  EXPECT_EQ(selected, u"three four");
  doc.host.SetDocument(dochost::MakeDocument({u"one two", u"so three four"}));
  log.clear();
  ASSERT_TRUE(SelectWholeUnit(doc.hwp, unit, log)) << U8(log);
  GetSelectedText(doc.hwp, &selected);
  EXPECT_EQ(selected, u"three four");
}

// ---- choosing units --------------------------------------------------------------

TEST(MatchUnitText, KindsInOrder) {
  struct Case {
    std::u16string unitText, expected;
    bool match;
    const char16_t* kind;
    int32_t offset;
  } const cases[] = {
      {u"Same text", u"Same text", true, kMatchExact, 0},
      {u"Same\u00A0 text", u"Same text ", true, kMatchNorm, 0},
      {u"say Same text", u"Same text", true, kMatchSubstring, 4},
      {u"Same text", u"", false, kMatchNone, 0},
      {u"Other", u"Same", false, kMatchNone, 0},
  };
  for (const Case& c : cases) {
    LineUnit u;
    u.text = c.unitText;
    int32_t offset = -1;
    std::u16string kind;
    EXPECT_EQ(MatchUnitText(u, c.expected, &offset, &kind), c.match) << U8(c.unitText);
    EXPECT_EQ(kind, c.kind) << U8(c.unitText);
    EXPECT_EQ(offset, c.offset) << U8(c.unitText);
  }
}

TEST(ChooseUnitForText, TwoIdenticalParagraphsAreTakenInTurnThroughTheUsedSet) {
  HostDoc doc({u"intro", u"Same text", u"Same text", u"a Same text b"});
  const LineMap map = BuildLineMap(doc.hwp);
  std::set<size_t> used;
  UnitChoice choice;
  std::u16string diag;
  ASSERT_TRUE(ChooseUnitForText(map.units, used, u"Same text", &choice, &diag));
  EXPECT_EQ(choice.unit.para, 1);
  EXPECT_EQ(diag, u"expectedLen=9 exact=2 norm=0 substring=1 chosenIdx=1 chosenLine=2 chosenPara=1 chosenOff=0 "
                  u"chosenLen=9");
  used.insert(choice.index);
  ASSERT_TRUE(ChooseUnitForText(map.units, used, u"Same text", &choice, &diag));
  EXPECT_EQ(choice.unit.para, 2);
  used.insert(choice.index);
  ASSERT_TRUE(ChooseUnitForText(map.units, used, u"Same text", &choice, &diag));
  EXPECT_EQ(choice.kind, kMatchSubstring);
  EXPECT_EQ(choice.offset, 2);
  used.insert(choice.index);
  EXPECT_FALSE(ChooseUnitForText(map.units, used, u"Same text", &choice, &diag));
  EXPECT_EQ(diag, u"expectedLen=9 exact=0 norm=0 substring=0 chosen=(none)");
}

TEST(AggregateParagraphUnits, JoinsTheUnitsOfThePlanParagraph) {
  auto unit = [](int32_t para, int32_t pos, std::u16string text) {
    LineUnit u;
    u.list = 0, u.para = para, u.pos = pos, u.endPos = pos + static_cast<int32_t>(text.size());
    u.text = std::move(text);
    return u;
  };
  const std::vector<LineUnit> units{unit(0, 0, u"before"), unit(1, 0, u"Hello "), unit(1, 6, u"world"),
                                    unit(2, 0, u"after")};
  std::set<size_t> used;
  UnitChoice choice;
  std::u16string diag;
  ASSERT_TRUE(AggregateParagraphUnits(units, 0, 1, u"Hello world", used, &choice, &diag));
  EXPECT_EQ(diag, u"paraAgg expectedLen=11 matches=1 chosenRange=1..2 para=(0,1) kind=exact off=0 aggLen=11");
  EXPECT_EQ(used, (std::set<size_t>{1, 2}));
  EXPECT_EQ(choice.unit.endPos, 11);
  EXPECT_FALSE(AggregateParagraphUnits(units, 0, 2, u"Hello", used, &choice, &diag));
  EXPECT_EQ(diag, u"paraAgg expectedLen=5 planPara=(0,2) matches=0");
  EXPECT_FALSE(AggregateParagraphUnits(units, 0, 1, u"", used, &choice, &diag));
  EXPECT_EQ(diag, u"paraAgg expected=(empty)");
}

// ---- hyperlinks ------------------------------------------------------------------

TEST(HostLinkCommand, SchemeColonEscapedAndDefaultTailOnce) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"http://a.example/x", u"http\\://a.example/x;1;0;0;"},
      {u"  https://a.example  ", u"https\\://a.example;1;0;0;"},
      {u"http\\://a.example;1;0;0;", u"http\\://a.example;1;0;0;"},
      {u"http://a.example;1;0;0", u"http\\://a.example;1;0;0;"},
      {u"http://a.example;2;1;0;", u"http\\://a.example;2;1;0;"},
      {u"://nothing-before", u"://nothing-before;1;0;0;"},
      {u"a://b?next=http://c", u"a\\://b?next=http\\://c;1;0;0;"},
      {u"mailto:x@y.example", u"mailto:x@y.example;1;0;0;"},
      {u"  ", u""},
  };
  for (const auto& [target, command] : cases) EXPECT_EQ(HostLinkCommand(target), command) << U8(target);
  EXPECT_EQ(LinkTargetCompareForm(u" http\\://a.example;1;0;0; "), u"http://a.example");
  EXPECT_EQ(LinkTargetCompareForm(u"mailto:x;y"), u"mailto:x;y");
  EXPECT_EQ(CutExcerpt(std::u16string(130, u'x'), 128), std::u16string(128, u'x') + u"... [truncated 2 chars]");
}

// Keeps what the appliers write to the run trace.
class RecordingTrace : public RunTraceSink {
 public:
  void UnitString(int32_t line, std::u16string_view name, std::u16string_view text, bool) override {
    strings[{line, std::u16string(name)}] = std::u16string(text);
  }
  void UnitNumber(int32_t line, std::u16string_view name, uint32_t value) override {
    numbers[{line, std::u16string(name)}] = value;
  }
  std::map<std::pair<int32_t, std::u16string>, std::u16string> strings;
  std::map<std::pair<int32_t, std::u16string>, uint32_t> numbers;
};

// The link fields of root paragraph `para` as "[from,to)=command".
std::vector<std::string> Links(HostDoc& doc, int32_t para) {
  std::vector<std::string> out;
  int32_t pos = 0, from = 0;
  std::string command;
  for (const dochost::Item& it : doc.host.Doc().lists[0].paras[para].items) {
    if (it.kind == dochost::ItemKind::FieldBegin) from = pos, command = *dochost::FindAttr(it.attrs, "Command");
    if (it.kind == dochost::ItemKind::FieldEnd) out.push_back("[" + std::to_string(from) + "," + std::to_string(pos) + ")=" + command);
    pos += static_cast<int32_t>(dochost::ItemChars(it).size());
  }
  return out;
}

TEST(SelectHyperlink, LinksTheSpanOnceAndRecordsTheSelection) {
  HostDoc doc({u"see the docs here"});
  const LineUnit unit = FirstUnit(doc);
  RecordingTrace trace;
  ScopedRunTraceSink scoped(&trace);
  std::u16string diag;
  ASSERT_TRUE(SelectHyperlink(doc.hwp, unit, 1, LinkRange{8, 12}, u"docs", u"https://docs.example/a", false, diag))
      << U8(diag);
  EXPECT_EQ(Links(doc, 0), (std::vector<std::string>{"[8,12)=https\\://docs.example/a;1;0;0;"}));
  auto number = [&](const char16_t* name) { return trace.numbers[std::make_pair(1, std::u16string(name))]; };
  EXPECT_EQ(trace.strings[std::make_pair(1, std::u16string(u"Pass3HyperlinkExactSelUnicode"))], u"docs");
  EXPECT_EQ(number(u"Pass3HyperlinkExactSelHwpmlOk"), 1u);
  EXPECT_EQ(number(u"Pass3HyperlinkExactSelLinkRunCount"), 0u);
  EXPECT_EQ(number(u"Pass3HyperlinkWholeUnitLinkRunCount"), 1u) << "the post-check sees the link";
  EXPECT_TRUE(Contains(diag, u"postcheck_whole_unit_verified")) << U8(diag);

  std::u16string again;
  ASSERT_TRUE(SelectHyperlink(doc.hwp, unit, 1, LinkRange{8, 12}, u"docs", u"https://docs.example/a", true, again));
  EXPECT_TRUE(Contains(again, u"whole_unit_preflight:existing_link skip idx=0 hr=[8,12) sem=[8,12) exact=1")) << U8(again);
  EXPECT_EQ(Links(doc, 0).size(), 1u) << "the same link twice makes one link";
  EXPECT_FALSE(doc.HasSelection());
}

struct LinkQuirkCase {
  const char* name;
  dochost::Quirks quirks;
  const char16_t* diagPart;
};

TEST(ApplyHyperlink, EveryHostPathEndsInOneVerifiedLink) {
  dochost::Quirks misspelled, reportsFailure, fakes;
  misspelled.noLinkMisspelled = true;
  reportsFailure.globalExecuteReportsFailure = true;
  fakes.globalExecuteFakesSuccess = true;
  const LinkQuirkCase cases[] = {
      {"plain host", {}, u"execHyperlink=1 verify=1"},
      {"host knows only NoLInk", misspelled, u"setNoLink=1 setShape=1"},
      {"global execute answers false but links", reportsFailure, u"execHyperlink=0 verify=1"},
      {"global execute answers true and does nothing", fakes, u" | createActionInsert setSource=1 setTarget=1 execInsertHyperlink=1 verify=1"},
  };
  for (const LinkQuirkCase& c : cases) {
    HostDoc doc({u"a link inside"});
    doc.host.SetQuirks(c.quirks);
    ASSERT_TRUE(Select(doc, 0, 2, 6));
    std::u16string diag;
    bool already = true;
    EXPECT_TRUE(ApplyHyperlink(doc.hwp, u"link", u"http://x.example", diag, already)) << c.name << U8(diag);
    EXPECT_FALSE(already) << c.name;
    EXPECT_TRUE(Contains(diag, c.diagPart)) << c.name << U8(diag);
    EXPECT_EQ(Links(doc, 0), (std::vector<std::string>{"[2,6)=http\\://x.example;1;0;0;"})) << c.name;
    EXPECT_EQ(doc.Para(0, 0), u"a link inside") << c.name;
  }
}

TEST(ApplyHyperlink, ALinkInsideAnotherSplitsItAndAnExistingOneIsKept) {
  HostDoc doc({u""});
  dochost::Paragraph& p = doc.host.Doc().lists[0].paras[0];
  p.items.clear();
  dochost::AppendLink(p, u"one two three", "http\\://old.example;1;0;0;");
  doc.host.Edited();
  ASSERT_TRUE(Select(doc, 0, 4, 7));
  std::u16string diag;
  bool already = false;
  ASSERT_TRUE(ApplyHyperlink(doc.hwp, u"two", u"http://new.example", diag, already)) << U8(diag);
  EXPECT_EQ(Links(doc, 0), (std::vector<std::string>{"[0,4)=http\\://old.example;1;0;0;",
                                                     "[4,7)=http\\://new.example;1;0;0;",
                                                     "[7,13)=http\\://old.example;1;0;0;"}));
  ASSERT_TRUE(Select(doc, 0, 0, 3));
  ASSERT_TRUE(ApplyHyperlink(doc.hwp, u"one", u"http://old.example", diag, already)) << U8(diag);
  EXPECT_TRUE(already);
  EXPECT_EQ(Links(doc, 0).size(), 3u);
}

struct PreflightCase {
  const char* name;
  int32_t from, to;
  std::u16string visible, target;
  bool found;
  const char16_t* diagPart;
};

TEST(PreflightExistingLink, TellsALinkOfTheSameTargetFromOthers) {
  const PreflightCase cases[] = {
      {"plain text", 0, 5, u"plain", u"http://x.example", false,
       u"preflight:no_link visible=plain parsedLen=5 runRefs=1 links=0 rawHasFieldBegin=0 rawHasHyperlink=0"},
      {"the same link", 6, 10, u"link", u"http://x.example", true, u"matched=1 hasLink=1 urlMatch=1 textMatch=1"},
      {"another target", 6, 10, u"link", u"http://y.example", false, u"preflight:link_present_but_no_match count=1"},
      {"part of the text only", 4, 10, u"n link", u"http://x.example", false,
       u"preflight:link_present_but_no_match count=1"},
  };
  for (const PreflightCase& c : cases) {
    HostDoc doc({u""});
    dochost::Paragraph& p = doc.host.Doc().lists[0].paras[0];
    p.items.clear();
    dochost::AppendText(p, u"plain ", 0);
    dochost::AppendLink(p, u"link", "http\\://x.example;1;0;0;");
    doc.host.Edited();
    ASSERT_TRUE(Select(doc, 0, c.from, c.to)) << c.name;
    std::u16string diag;
    EXPECT_EQ(PreflightExistingLink(doc.hwp, c.visible, c.target, diag), c.found) << c.name << U8(diag);
    EXPECT_TRUE(Contains(diag, c.diagPart)) << c.name << U8(diag);
  }
}

TEST(ApplyHyperlink, RefusesAnEmptyTarget) {
  HostDoc doc({u"text"});
  ASSERT_TRUE(Select(doc, 0, 0, 4));
  std::u16string diag;
  bool already = false;
  EXPECT_FALSE(ApplyHyperlink(doc.hwp, u"text", u"  ", diag, already));
  EXPECT_EQ(diag, u"command_empty");
  EXPECT_FALSE(doc.HasSelection());
}

TEST(SelectHyperlink, RefusesEmptyRequestsAndRangesOutsideTheUnit) {
  HostDoc doc({u"short"});
  const LineUnit unit = FirstUnit(doc);
  std::u16string diag;
  EXPECT_FALSE(SelectHyperlink(doc.hwp, unit, 1, LinkRange{0, 5}, u"short", u"", false, diag));
  EXPECT_EQ(diag, u"not_link_or_empty");
  EXPECT_FALSE(SelectHyperlink(doc.hwp, unit, 1, LinkRange{2, 9}, u"ort", u"http://x", false, diag));
  EXPECT_EQ(diag, u"semantic_range_out_of_bounds");
  EXPECT_TRUE(Links(doc, 0).empty());
}

}  // namespace
