/*
 * Table-driven tests of the HWPML fragment parser, run once for each engine through a
 * parameterised suite. Engine-specific checks follow, along with agreement on real samples and
 * malformed input. Each case wraps its content in a document, parses it against an expected unit
 * text, and compares the visible text, run, pen and link summaries, and the warning code.
 * textMatchesUnit must hold exactly when the visible text equals the unit, and the warning
 * out-parameter must repeat the result's warning field.
 */
#include <gtest/gtest.h>

#include "hwpml_test_support.h"
#include "markup/hwpml_parse.h"

using namespace markup_test;

namespace {

// Runs are summarised as "[start,end):id", with -1 where no character shape applies. Pens carry
// their colour or "(markpen)", and links their target or "(hyperlink)". An empty warning means
// none was raised.
struct ParseCase {
  const char* name;
  std::string content;  // inside BODY > SECTION
  std::u16string expected;
  std::u16string visible;
  std::string runs, pens, links, warning;
};

// Leading and trailing spaces are trimmed. A visible text holding the unit once is cut down to it
// with hwpml_visible_superstring_trimmed, while two occurrences leave it whole with
// hwpml_visible_text_mismatch. Decimal pen colours are byte-swapped, so 16711680 prints as
// #0000FF. Table cells, definitions and text outside CHAR add no visible text. Line breaks become
// one space, and code points above U+10FFFF, zero codes and unpaired surrogate halves are dropped.
const ParseCase kParseCases[] = {
    {"trims_spaces_and_clips_runs", "<P><TEXT CharShape=\"1\"><CHAR>  Hello  </CHAR></TEXT></P>", u"Hello", u"Hello",
     "[0,5):1", "", "", ""},
    {"superstring_trimmed_to_single_occurrence",
     "<P><TEXT CharShape=\"1\"><CHAR>foo </CHAR></TEXT><TEXT CharShape=\"2\"><CHAR>Hello</CHAR></TEXT>"
     "<TEXT CharShape=\"1\"><CHAR> bar</CHAR></TEXT></P>",
     u"Hello", u"Hello", "[0,5):2", "", "", "hwpml_visible_superstring_trimmed"},
    {"double_occurrence_is_not_cut", "<P><TEXT><CHAR>Hello and Hello</CHAR></TEXT></P>", u"Hello",
     u"Hello and Hello", "[0,15):-1", "", "", "hwpml_visible_text_mismatch"},
    {"markpen_without_end", "<P><TEXT CharShape=\"0\"><CHAR>ab<MARKPENBEGIN Color=\"255\"/>cd</CHAR></TEXT></P>",
     u"abcd", u"abcd", "[0,4):0", "", "", "hwpml_markpen_stack_nonempty"},
    {"markpen_numeric_colour_red_first",
     "<P><TEXT CharShape=\"0\"><CHAR>ab<MARKPENBEGIN Color=\"16711680\"/>cd<MARKPENEND/>ef</CHAR></TEXT></P>", u"abcdef",
     u"abcdef", "[0,6):0", "[2,4):#0000FF", "", ""},
    {"markpen_none_colour", "<P><TEXT><CHAR><MARKPENBEGIN Color=\"none\"/>ab<MARKPENEND/></CHAR></TEXT></P>", u"ab",
     u"ab", "[0,2):-1", "[0,2):(markpen)", "", ""},
    {"self_scoped_markpen", "<P><TEXT><MARKPEN color=\"#00ff00\"><CHAR>hi</CHAR></MARKPEN><CHAR>!</CHAR></TEXT></P>",
     u"hi!", u"hi!", "[0,3):-1", "[0,2):#00FF00", "", ""},
    {"two_line_breaks_give_one_space", "<P><TEXT><CHAR>ab<LINEBREAK/><LINEBREAK/>cd</CHAR></TEXT></P>", u"ab cd",
     u"ab cd", "[0,5):-1", "", "", ""},
    {"leading_break_and_tab_suppressed", "<P><TEXT><CHAR><LINEBREAK/><TAB/>x<TAB/>y</CHAR></TEXT></P>", u"x\ty",
     u"x\ty", "[0,3):-1", "", "", ""},
    {"hyperlink_without_target",
     "<P><TEXT><CHAR>go </CHAR><FIELDBEGIN Type=\"Hyperlink\"/><CHAR>here</CHAR><FIELDEND Type=\"Hyperlink\"/></TEXT></P>",
     u"go here", u"go here", "[0,7):-1", "", "[3,7):(hyperlink)", ""},
    {"hyperlink_command_normalised",
     "<P><TEXT><FIELDBEGIN Type=\"Hyperlink\" Command=\"http\\://example.com;1;0;0;\"/><CHAR>site</CHAR>"
     "<FIELDEND Type=\"Hyperlink\"/></TEXT></P>",
     u"site", u"site", "[0,4):-1", "", "[0,4):http://example.com", ""},
    {"hyperlink_target_from_string_param",
     "<P><TEXT><FIELDBEGIN Type=\"HYPERLINK\"><STRINGPARAM Name=\"Path\" Value=\"https://a.b/c\"/></FIELDBEGIN>"
     "<CHAR>ab</CHAR><FIELDEND/></TEXT></P>",
     u"ab", u"ab", "[0,2):-1", "", "[0,2):https://a.b/c", ""},
    {"inner_field_does_not_end_link",
     "<P><TEXT><FIELDBEGIN Type=\"Hyperlink\" Command=\"mailto:a@b.c;1\"/><CHAR>a</CHAR><FIELDBEGIN Type=\"Date\"/>"
     "<CHAR>b</CHAR><FIELDEND Type=\"Date\"/><CHAR>c</CHAR><FIELDEND Type=\"Hyperlink\"/></TEXT></P>",
     u"abc", u"abc", "[0,3):-1", "", "[0,3):mailto:a@b.c;1", ""},
    {"hyperlink_left_open", "<P><TEXT><FIELDBEGIN Type=\"Hyperlink\" Command=\"x\"/><CHAR>ab</CHAR></TEXT></P>", u"ab",
     u"ab", "[0,2):-1", "", "", "hwpml_hyperlink_stack_nonempty"},
    {"runs_merge_and_split_by_id",
     "<P><TEXT CharShape=\"1\"><CHAR>a</CHAR></TEXT><TEXT CharShape=\"1\"><CHAR>b</CHAR></TEXT>"
     "<TEXT CharShape=\"2\"><CHAR>c</CHAR></TEXT></P>",
     u"abc", u"abc", "[0,2):1 [2,3):2", "", "", ""},
    {"id_inherited_from_paragraph", "<P CharShape=\"7\"><TEXT><CHAR>x</CHAR><T CharPrID=\"8\">y</T></TEXT></P>", u"xy",
     u"xy", "[0,1):7 [1,2):8", "", "", ""},
    {"code_point_above_bmp_is_a_pair", "<P><TEXT><CHAR>a</CHAR><CHAR Code=\"128512\"/><CHAR code=\"66\"></CHAR></TEXT></P>",
     u"a\U0001F600B", u"a\U0001F600B", "[0,4):-1", "", "", ""},
    {"code_point_beyond_unicode_dropped", "<P><TEXT><CHAR>a</CHAR><CHAR Code=\"1114112\"/></TEXT></P>", u"a", u"a",
     "[0,1):-1", "", "", ""},
    {"glyph_marks_render_as_the_host_shows_them",
     "<P><TEXT CharShape=\"1\"><CHAR>a<NBSPACE/>b<FWSPACE/>c<HYPEN/>d</CHAR></TEXT>"
     "<TEXT CharShape=\"2\"><CHAR><nbspace/>e</CHAR></TEXT></P>",
     u"a\u00A0b\u3000c-d\u00A0e", u"a\u00A0b\u3000c-d\u00A0e", "[0,7):1 [7,9):2", "", "", ""},
    {"glyph_inside_pen_and_link",
     "<P><TEXT><FIELDBEGIN Type=\"Hyperlink\" Command=\"https://x.y;1\"/><CHAR>a<MARKPENBEGIN Color=\"255\"/>"
     "<HYPEN/><MARKPENEND/>b</CHAR><FIELDEND Type=\"Hyperlink\"/></TEXT></P>",
     u"a-b", u"a-b", "[0,3):-1", "[1,2):#FF0000", "[0,3):https://x.y", ""},
    {"glyph_after_line_break_is_text",
     "<P><TEXT><CHAR>a<LINEBREAK/><HYPEN/>b</CHAR></TEXT></P>", u"a -b", u"a -b", "[0,4):-1", "", "", ""},
    // The host keeps a no-break space at a paragraph's end; the unit then has it.
    {"no_break_space_at_end_kept_when_the_unit_has_it",
     "<P><TEXT CharShape=\"3\"><CHAR> ab<NBSPACE/></CHAR></TEXT></P>", u"ab\u00A0", u"ab\u00A0", "[0,3):3", "",
     "", "hwpml_visible_superstring_trimmed"},
    {"no_break_space_at_start_kept_when_the_unit_has_it",
     "<P><TEXT CharShape=\"3\"><CHAR><NBSPACE/>ab</CHAR></TEXT></P>", u"\u00A0ab", u"\u00A0ab", "[0,3):3", "", "",
     ""},
    {"no_break_space_at_end_trimmed_when_the_unit_lacks_it",
     "<P><TEXT CharShape=\"3\"><CHAR>ab<NBSPACE/></CHAR></TEXT></P>", u"ab", u"ab", "[0,2):3", "", "", ""},
    {"surrogate_halves_over_two_codes_form_one_character",
     "<P><TEXT CharShape=\"1\"><CHAR>a</CHAR><CHAR Code=\"55357\"/></TEXT><TEXT CharShape=\"2\">"
     "<CHAR Code=\"56832\"/><CHAR>b</CHAR></TEXT></P>",
     u"a\U0001F600b", u"a\U0001F600b", "[0,3):1 [3,4):2", "", "", ""},
    {"lone_and_separated_surrogate_halves_dropped",
     "<P><TEXT><CHAR>a</CHAR><CHAR Code=\"56832\"/><CHAR Code=\"55357\"/><CHAR>b</CHAR><CHAR Code=\"56832\"/>"
     "<CHAR Code=\"55357\"/><CHAR Code=\"66\"/><CHAR Code=\"56832\"/><CHAR Code=\"55357\"/></TEXT></P>",
     u"abB", u"abB", "[0,3):-1", "", "", ""},
    {"code_zero_is_not_text", "<P><TEXT CharShape=\"4\"><CHAR>a</CHAR><CHAR Code=\"0\"/><CHAR>b</CHAR></TEXT></P>",
     u"ab", u"ab", "[0,2):4", "", "", ""},
    {"entities_and_cdata", "<P><TEXT><CHAR>a&amp;b&#x41;<![CDATA[<c>]]></CHAR></TEXT></P>", u"a&bA<c>", u"a&bA<c>",
     "[0,7):-1", "", "", ""},
    {"layout_white_space_is_not_text", "<P>\n  <TEXT CharShape=\"0\">\n    <CHAR>a b</CHAR>\n  </TEXT>\n</P>", u"a b",
     u"a b", "[0,3):0", "", "", ""},
    {"tables_and_definitions_are_not_rendered",
     "<P><TEXT><SECDEF><X><CHAR>no</CHAR></X></SECDEF><CHAR>a</CHAR><TABLE><ROW><CELL><PARALIST><P><TEXT>"
     "<CHAR>cell</CHAR></TEXT></P></PARALIST></CELL></ROW></TABLE><CHAR>b</CHAR></TEXT></P>",
     u"ab", u"ab", "[0,2):-1", "", "", ""},
    {"text_outside_char_is_ignored", "<P><TEXT>stray<CHAR>kept</CHAR></TEXT></P>", u"kept", u"kept", "[0,4):-1", "",
     "", ""},
};

// The parameter selects the engine, so every case must give identical results from both engines.
class HwpmlParseTest : public testing::TestWithParam<HwpmlEngine> {};

// An ASSERT failure inside the loop stops the remaining cases; SCOPED_TRACE names the case that
// failed.
TEST_P(HwpmlParseTest, Cases) {
  for (const ParseCase& c : kParseCases) {
    SCOPED_TRACE(c.name);
    HwpmlParseResult r;
    std::u16string warning;
    ASSERT_TRUE(ParseHwpmlFragment(GetParam(), Doc(c.content), c.expected, r, &warning));
    EXPECT_TRUE(r.parseOk);
    EXPECT_EQ(U8(r.visibleText), U8(c.visible));
    // Derived from the table, so no case needs a separate flag.
    EXPECT_EQ(r.textMatchesUnit, c.visible == c.expected);
    EXPECT_EQ(RunsText(r), c.runs);
    EXPECT_EQ(PensText(r), c.pens);
    EXPECT_EQ(LinksText(r), c.links);
    EXPECT_EQ(U8(r.warning), c.warning);
    EXPECT_EQ(warning, r.warning);
  }
}

// Empty input fails with hwpml_parse_empty and leaves parseOk false in either engine.
TEST_P(HwpmlParseTest, EmptyInputFails) {
  HwpmlParseResult r;
  std::u16string warning;
  EXPECT_FALSE(ParseHwpmlFragment(GetParam(), u"", u"x", r, &warning));
  EXPECT_EQ(warning, u"hwpml_parse_empty");
  EXPECT_FALSE(r.parseOk);
}

// Each id is collected once. A TEXT without a CharShape adds nothing to the set, so no -1 appears.
TEST_P(HwpmlParseTest, DistinctIdsSkipMissingIds) {
  HwpmlParseResult r;
  ASSERT_TRUE(ParseHwpmlFragment(GetParam(),
                                 Doc("<P><TEXT CharShape=\"3\"><CHAR>a</CHAR></TEXT><TEXT><CHAR>b</CHAR></TEXT>"
                                     "<TEXT CharShape=\"1\"><CHAR>c</CHAR></TEXT><TEXT CharShape=\"3\"><CHAR>d</CHAR></TEXT></P>"),
                                 u"abcd", r));
  EXPECT_EQ(r.distinctCharPrIds, (std::set<int>{1, 3}));
}

// The name generator gives the two instantiations readable suffixes, Dom and Scanner.
INSTANTIATE_TEST_SUITE_P(Engines, HwpmlParseTest, testing::Values(HwpmlEngine::kScanner, HwpmlEngine::kDom),
                         [](const auto& info) { return info.param == HwpmlEngine::kDom ? "Dom" : "Scanner"; });

// The CHAR is closed by </TEXT>, which the DOM engine rejects with hwpml_dom_parse_failed.
TEST(HwpmlDomEngine, MalformedXmlIsAParseError) {
  HwpmlParseResult r;
  std::u16string warning;
  EXPECT_FALSE(ParseHwpmlFragmentDom(Doc("<P><TEXT><CHAR>a</TEXT></P>"), u"a", r, &warning));
  EXPECT_EQ(warning, u"hwpml_dom_parse_failed");
}

// The counter behind context.domParseCount goes up once per DOM parse and is shared by every call
// that uses the same context. The warning pointer may be null here.
TEST(HwpmlDomEngine, CountsDocumentParses) {
  int parses = 0;
  HwpmlParseContext context;
  context.domParseCount = &parses;
  HwpmlParseResult r;
  ASSERT_TRUE(ParseHwpmlFragmentDom(Doc("<P><TEXT><CHAR>a</CHAR></TEXT></P>"), u"a", r, nullptr, &context));
  ASSERT_TRUE(ParseHwpmlFragmentDom(Doc("<P><TEXT><CHAR>b</CHAR></TEXT></P>"), u"b", r, nullptr, &context));
  EXPECT_EQ(parses, 2);
}

// The first tag with many attributes makes the scanner's attribute list grow
// while an earlier value is held in decoded form (an entity reference, short
// enough to sit inside the string object): the value must survive the growth.
TEST(HwpmlScannerEngine, DecodedAttributeSurvivesAttributeListGrowth) {
  // &#49; decodes to '1', so the colour is 16711680 and the pen prints as #0000FF over [2,4). The
  // six extra attributes make the list grow after that value is stored.
  const std::u16string raw = Doc(
      "<P><TEXT><CHAR>ab<MARKPENBEGIN Color=\"&#49;6711680\" a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\"/>"
      "cd<MARKPENEND/></CHAR></TEXT></P>");
  HwpmlParseResult scanned, walked;
  ASSERT_TRUE(ParseHwpmlFragmentScanner(raw, u"", scanned));
  ASSERT_TRUE(ParseHwpmlFragmentDom(raw, u"", walked));
  EXPECT_EQ(PensText(scanned), "[2,4):#0000FF");
  EXPECT_EQ(scanned, walked);
}

TEST(HwpmlEngines, RealSamplesGiveTheSameParse) {
  struct Sample { const char* file; const char16_t* contains; };
  // Each sample must contain a known string and at least one run, so an agreement of two empty
  // parses cannot pass.
  for (const Sample& s : {Sample{"osk_filter-hml.hml", u"123"}, Sample{"osk_filter-privacy.hml", u"word1 word2"}}) {
    SCOPED_TRACE(s.file);
    const std::u16string raw = ReadSample(s.file);
    ASSERT_FALSE(raw.empty()) << "sample missing from tests/fixtures/real";
    HwpmlParseResult scanned, walked;
    ASSERT_TRUE(ParseHwpmlFragmentScanner(raw, u"", scanned));
    ASSERT_TRUE(ParseHwpmlFragmentDom(raw, u"", walked));
    EXPECT_EQ(scanned, walked);
    EXPECT_NE(walked.visibleText.find(s.contains), std::u16string::npos) << U8(walked.visibleText);
    EXPECT_FALSE(walked.runRefs.empty());
  }
}

// Inputs of every malformed kind: the DOM engine either rejects them with its
// parse code or both engines agree; neither may crash.
TEST(HwpmlEngines, MalformedInputNeverCrashes) {
  // Twenty thousand paragraph tags that are never closed test nesting depth.
  const std::u16string deep = [] {
    std::u16string s;
    for (int i = 0; i < 20000; ++i) s += u"<P>";
    return s + u"<CHAR>x</CHAR>";
  }();
  std::u16string lone = Doc("<P><TEXT><CHAR>a</CHAR></TEXT></P>");
  // A lone high surrogate is placed just before the 'a'.
  lone.insert(lone.find(u"a</CHAR>"), 1, char16_t(0xD800));
  // A colour value of 1<<20 digits, 1048576 sevens, is far larger than any number the colour parse
  // can hold.
  const std::u16string huge = Doc("<P><TEXT><MARKPENBEGIN Color=\"" + std::string(1 << 20, '7') +
                                  "\"/><CHAR>a</CHAR><MARKPENEND/></TEXT></P>");
  // Truncated tags, an unclosed attribute quote, out-of-range and broken references, unterminated
  // CDATA, a DOCTYPE with an internal subset, a byte-order mark with comments and a processing
  // instruction, and bare end tags. The NUL case is built with an explicit length of 44 so the NUL
  // and the text after it are kept.
  const std::u16string cases[] = {
      u"<",
      u"<HWPML><BODY><P><TEXT><CHAR>abc",
      u"<HWPML><CHAR>a</CHAR",
      u"<HWPML><CHAR a=\"1>x</CHAR></HWPML>",
      u"<HWPML><CHAR>&#xFFFFFFFF;&#0;&#xD800;&#55296;&#;&am&lt</CHAR></HWPML>",
      u"<HWPML><CHAR><![CDATA[unterminated</CHAR></HWPML>",
      u"<!DOCTYPE x [<!ELEMENT a (b)> <![IGNORE[ x ]]> ]><HWPML><CHAR>d</CHAR></HWPML>",
      std::u16string(u"<HWPML><CHAR>a</CHAR></HWPML>\0<CHAR>b</CHAR>", 44),
      u"\uFEFF<HWPML><!-- c --><?pi x?><CHAR>a<!--x-->b</CHAR></HWPML>",
      u"</CHAR></CHAR><MARKPENEND/><FIELDEND/>",
      deep, lone, huge,
  };
  for (const std::u16string& raw : cases) {
    SCOPED_TRACE(U8(raw.substr(0, 60)));
    HwpmlParseResult scanned, walked;
    std::u16string domWarning;
    // The scanner must accept every input. The DOM engine either matches it or fails with its
    // parse code.
    EXPECT_TRUE(ParseHwpmlFragmentScanner(raw, u"", scanned));
    if (ParseHwpmlFragmentDom(raw, u"", walked, &domWarning)) {
      EXPECT_EQ(scanned, walked);
    } else {
      EXPECT_EQ(domWarning, u"hwpml_dom_parse_failed");
    }
  }
}

}  // namespace
