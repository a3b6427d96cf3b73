/*
 * Unit tests for the HTML side of the markup layer: entity encoding and decoding, colour parsing,
 * style summaries, and the mapping of character shape definitions to span styles. They also cover
 * merging runs and markpens into style spans, picking a dominant style, and building and reparsing
 * line HTML. Styles and span lists are compared through their text summaries, so one string checks
 * ranges and every style field together. Colours are held as 0xBBGGRR: "#ff0000" parses to
 * 0x0000FF, and the summary prints that back as fg=#FF0000.
 */
#include <gtest/gtest.h>

#include "hwpml_test_support.h"
#include "markup/charpr_reader.h"
#include "markup/html_entities.h"
#include "markup/hwpml_parse.h"
#include "markup/line_html.h"
#include "markup/style_spans.h"

using namespace markup_test;

namespace {

// Only bold is set, so its summary is just "b".
HtmlSpanStyle Bold() { HtmlSpanStyle s; s.bold = 1; return s; }
// 0x0000FF is red in the byte-swapped layout, summarised as fg=#FF0000, together with sz=12pt.
HtmlSpanStyle Red12() {
  HtmlSpanStyle s;
  s.hasTextColor = true;
  s.textColor = 0x0000FF;
  s.hasFontSize = true;
  s.fontSizePt = 12;
  return s;
}

std::string Spans(const std::vector<StyledSpan>& spans) { return U8(SpanListSummary(spans)); }

TEST(HtmlEntities, EncodeAndDecode) {
  // Only &, < and > are escaped; both quote characters are left as they are.
  EXPECT_EQ(HtmlEncodeText(u"a&b<c>\"d'"), u"a&amp;b&lt;c&gt;\"d'");
  struct Case { const char16_t* in; const char16_t* basic; const char16_t* full; };
  const Case cases[] = {
      {u"&amp;&lt;&gt;", u"&<>", u"&<>"},
      {u"&AMP;&quot;&apos;", u"&AMP;&quot;&apos;", u"&AMP;\"'"},
      {u"a&nbsp;b&#65;&#x42;&#X43;", u"a&nbsp;b&#65;&#x42;&#X43;", u"a bABC"},
      {u"&#128512;", u"&#128512;", u"\U0001F600"},
      {u"&#0;&#1114112;&#x1G;&#;&#55296;", u"&#0;&#1114112;&#x1G;&#;&#55296;", u"&#0;&#1114112;&#x1G;&#;&#55296;"},
      // A character written as the two halves of its surrogate pair.
      {u"a&#55357;&#56832;b&#xD83D;&#xde00;", u"a&#55357;&#56832;b&#xD83D;&#xde00;", u"a\U0001F600b\U0001F600"},
      // Lone, reversed or separated halves are no character and stay as written.
      {u"&#56832;&#55357;|&#55357; &#56832;|&#55357;&#65;", u"&#56832;&#55357;|&#55357; &#56832;|&#55357;&#65;",
       u"&#56832;&#55357;|&#55357; &#56832;|&#55357;A"},
  };
  // The basic decoder handles only lower-case &amp;, &lt; and &gt;. The full one adds &quot;,
  // &apos;, &nbsp; and decimal or hex references with x or X. Names are case-sensitive in both, so
  // &AMP; stays as written. References to zero, to values above U+10FFFF, with bad digits, with no
  // digits, or to lone surrogate halves are left untouched. Two references forming a high-then-low
  // pair combine into one character.
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.in));
    EXPECT_EQ(HtmlDecodeBasic(c.in), c.basic);
    EXPECT_EQ(HtmlDecodeEntities(c.in), c.full);
  }
}

// The hex form needs a '#' and six digits, with surrounding spaces allowed; "#f00" fails.
// ParseColorValue also takes decimal numbers up to 4294967295, which reads as 0xFFFFFF. 4294967296
// no longer fits 32 bits and fails. "none" and the empty string fail for both parsers.
TEST(HtmlStyle, ColoursAndSummaries) {
  struct Case { const char16_t* text; bool hex, value; uint32_t color; };
  const Case cases[] = {
      {u" #ff0000 ", true, true, 0x0000FF}, {u"#00FF00", true, true, 0x00FF00}, {u"#f00", false, false, 0},
      {u"255", false, true, 0x0000FF},      {u"4294967295", false, true, 0xFFFFFF}, {u"4294967296", false, false, 0},
      {u"none", false, false, 0},            {u"", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    uint32_t color = 0;
    EXPECT_EQ(ParseHexColor(c.text, color), c.hex);
    // The colour is reset so a failed second parse cannot pass on the value left by the first.
    color = 0;
    EXPECT_EQ(ParseColorValue(c.text, color), c.value);
    if (c.value) {
      EXPECT_EQ(color, c.color);
    }
  }
  EXPECT_EQ(U8(StyleSummary(HtmlSpanStyle{})), "(none)");
  HtmlSpanStyle all = Red12();
  all.bold = all.italic = all.underline = all.strike = 1;
  all.hasBackColor = true;
  all.backColor = 0xFF0000;
  // Fields are always summarised in the order b,i,u,s,sz,fg,bg. backColor 0xFF0000 prints as
  // bg=#0000FF, which shows the byte swap.
  EXPECT_EQ(U8(StyleSummary(all)), "b,i,u,s,sz=12pt,fg=#FF0000,bg=#0000FF");
  std::vector<StyledSpan> many;
  // Twenty-six one-character spans alternate between no style and bold. The summary writes out the
  // first 24 and ends with " ...(+2)" for the remaining two.
  for (int i = 0; i < 26; ++i) many.push_back({i, i + 1, i % 2 ? Bold() : HtmlSpanStyle{}});
  const std::string summary = Spans(many);
  EXPECT_EQ(summary.substr(0, 27), "[0,1):{(none)} [1,2):{b} [2");
  EXPECT_EQ(summary.substr(summary.size() - 8), " ...(+2)");
}

TEST(StyleSpans, CharPrToStyleRounding) {
  struct Case { int height; bool has; int pt; };
  // Height is in hundredths of a point, rounded half up: 1050 is 10.5 and gives 11, 1049 gives 10.
  // A zero or negative height gives no font size.
  for (const Case& c : {Case{1050, true, 11}, Case{1049, true, 10}, Case{0, false, 0}, Case{-5, false, 0}}) {
    CharPrDef def;
    def.height = c.height;
    HtmlSpanStyle s = CharPrToStyle(def);
    EXPECT_EQ(s.hasFontSize, c.has) << c.height;
    if (c.has) {
      EXPECT_EQ(s.fontSizePt, c.pt) << c.height;
    }
  }
  CharPrDef def;
  // An underline type of "None" gives no underline, and a strikeout shape of "Dash" sets strike. A
  // text colour of "none" gives no foreground. The decimal shade 65280 is 0x00FF00.
  def.underlineType = u"None";
  def.strikeoutShape = u"Dash";
  def.textColor = u"none";
  def.shadeColor = u"65280";
  HtmlSpanStyle s = CharPrToStyle(def);
  EXPECT_FALSE(s.underline);
  EXPECT_TRUE(s.strike);
  EXPECT_FALSE(s.hasTextColor);
  EXPECT_TRUE(s.hasBackColor);
  EXPECT_EQ(s.backColor, 0x00FF00u);
}

// 4294967295 is the host's "no colour": the shade of nearly every character
// shape. It must give no colour, never white.
TEST(StyleSpans, CharPrToStyleReadsNoColourAsNone) {
  // Both fields are trimmed, and "NONE" in any case means no colour. "0" is a real black. The
  // shade 65535 is 0x00FFFF and prints as bg=#FFFF00. 16777215 is a real white and is kept. An
  // empty shade gives nothing, and a hex text colour is read as well as a decimal one.
  struct Case { const char16_t* text; const char16_t* shade; std::string style; };
  const Case cases[] = {
      {u"4294967295", u"4294967295", "(none)"},
      {u" 4294967295 ", u"NONE", "(none)"},
      {u"0", u"4294967295", "fg=#000000"},
      {u"4294967295", u"65535", "bg=#FFFF00"},
      {u"16777215", u"16777215", "fg=#FFFFFF,bg=#FFFFFF"},  // a real white stays white
      {u"#00ff00", u"", "fg=#00FF00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text) + " / " + U8(c.shade));
    CharPrDef def;
    def.textColor = c.text;
    def.shadeColor = c.shade;
    EXPECT_EQ(U8(StyleSummary(CharPrToStyle(def))), c.style);
  }
}

// The word processor's own files: no span, base style or line HTML gets a shade.
TEST(StyleSpans, RealSamplesCarryNoShade) {
  for (const char* file : {"osk_filter-hml.hml", "osk_filter-privacy.hml"}) {
    SCOPED_TRACE(file);
    // An empty read means the fixture file could not be loaded, and the test stops there.
    const std::u16string raw = ReadSample(file);
    ASSERT_FALSE(raw.empty()) << "sample missing from tests/fixtures/real";
    CharPrMap defs;
    ASSERT_TRUE(ReadCharPrDefs(raw, defs));
    ASSERT_TRUE(defs.count(5));
    // Shape 5 carries the no-colour shade in both samples, so the spans, the dominant base and the
    // HTML must all come out without a background.
    EXPECT_EQ(defs[5].shadeColor, u"4294967295");
    EXPECT_EQ(U8(StyleSummary(CharPrToStyle(defs[5]))), "sz=16pt,fg=#B5742E");
    HwpmlParseResult parse;
    ASSERT_TRUE(ParseHwpmlFragmentDom(raw, u"", parse));
    const std::vector<StyledSpan> spans = BuildStyleSpans(parse, defs);
    ASSERT_FALSE(spans.empty());
    for (const StyledSpan& span : spans) EXPECT_FALSE(span.style.hasBackColor) << Spans({span});
    const DominantStyle base = DominantSpanStyle(spans);
    EXPECT_FALSE(base.style.hasBackColor);
    const std::u16string html = BuildLineHtml(parse.visibleText, spans, base.style);
    EXPECT_EQ(html.find(u"background-color"), std::u16string::npos);
  }
}

// Runs with ids 1 and 2 are both bold, so they merge into [0,4). Id 9 has no definition and gives
// no style. Id 3's shade of 255 gives bg=#FF0000.
TEST(StyleSpans, BuildMergesRunsAndOverlaysPens) {
  CharPrMap defs;
  defs[1].bold = true;
  defs[2].bold = true;
  defs[3].shadeColor = u"255";
  HwpmlParseResult f;
  f.visibleText = u"abcdefgh";
  f.runRefs = {{0, 2, 1}, {2, 4, 2}, {4, 6, 9}, {6, 8, 3}};
  EXPECT_EQ(Spans(BuildStyleSpans(f, defs)), "[0,4):{b} [4,6):{(none)} [6,8):{bg=#FF0000}");
  // A pen with a colour overlays its background on the spans beneath it and splits the bold span
  // at 1 and 4. A "(markpen)" pen with no colour adds nothing over [5,6).
  f.markpenRuns = {{1, 5, u"#00FF00"}, {5, 6, u"(markpen)"}};
  EXPECT_EQ(Spans(BuildStyleSpans(f, defs)),
            "[0,1):{b} [1,4):{b,bg=#00FF00} [4,5):{bg=#00FF00} [5,6):{(none)} [6,8):{bg=#FF0000}");
  HwpmlParseResult plain;
  plain.visibleText = u"xyz";
  // With no runs, the whole text becomes one unstyled span.
  EXPECT_EQ(Spans(BuildStyleSpans(plain, defs)), "[0,3):{(none)}");
}

// With the third argument false, a pen left open across the whole text colours all of it. With
// true and the stack-nonempty warning, the pen is replaced by ranges rebuilt from the runs, which
// here leaves the background on [2,5) only.
TEST(StyleSpans, ThirdModeRebuildsLostPenEnds) {
  CharPrMap defs;
  defs[3].shadeColor = u"255";
  HwpmlParseResult f;
  f.visibleText = u"abcdefgh";
  f.runRefs = {{0, 2, 0}, {2, 5, 3}, {5, 8, 0}};
  f.markpenRuns = {{0, 8, u"#FF0000"}};
  f.warning = u"hwpml_markpen_stack_nonempty";
  EXPECT_EQ(Spans(BuildStyleSpans(f, defs, false)), "[0,8):{bg=#FF0000}");
  EXPECT_EQ(Spans(BuildStyleSpans(f, defs, true)), "[0,2):{(none)} [2,5):{bg=#FF0000} [5,8):{(none)}");
  f.warning.clear();
  // The warning can also be passed in explicitly, and it matches regardless of case.
  EXPECT_EQ(Spans(BuildStyleSpans(f, defs, true, u"HWPML_MARKPEN_STACK_NONEMPTY")),
            "[0,2):{(none)} [2,5):{bg=#FF0000} [5,8):{(none)}");
  // With an empty definition map, no shape has a shade, and nothing is rebuilt.
  EXPECT_TRUE(RebuildMarkPenRanges(f.runRefs, CharPrMap{}, f.markpenRuns, 8).empty());
}

// The longest span sets the dominant style, and the first one wins a tie. A colour survives only
// if no later span has another colour or none at all. An uncoloured span before the colour does
// not clear it. An empty list reports found false.
TEST(StyleSpans, DominantStyleAndMarkupNeed) {
  HtmlSpanStyle red = Red12(), blue = Red12();
  blue.textColor = 0xFF0000;
  struct Case { const char* name; std::vector<StyledSpan> spans; bool found; std::string style; };
  const Case cases[] = {
      {"empty", {}, false, "(none)"},
      {"longest_wins_first_on_tie", {{0, 2, Bold()}, {2, 4, HtmlSpanStyle{}}}, true, "b"},
      {"same_colour_kept", {{0, 3, red}, {3, 4, red}}, true, "sz=12pt,fg=#FF0000"},
      {"other_colour_cleared", {{0, 3, red}, {3, 4, blue}}, true, "sz=12pt"},
      {"uncoloured_after_colour_cleared", {{0, 3, red}, {3, 4, HtmlSpanStyle{}}}, true, "sz=12pt"},
      {"uncoloured_before_colour_kept", {{0, 1, HtmlSpanStyle{}}, {1, 4, red}}, true, "sz=12pt,fg=#FF0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DominantStyle d = DominantSpanStyle(c.spans);
    EXPECT_EQ(d.found, c.found);
    EXPECT_EQ(U8(StyleSummary(d.style)), c.style);
  }
  // Markup is needed only when some span has a feature the base lacks. An unstyled span over a red
  // base needs none; a bold span over the same base does.
  EXPECT_FALSE(SpansNeedMarkup({}, HtmlSpanStyle{}));
  EXPECT_FALSE(SpansNeedMarkup({{0, 2, red}}, red));
  EXPECT_TRUE(SpansNeedMarkup({{0, 2, red}}, HtmlSpanStyle{}));
  EXPECT_FALSE(SpansNeedMarkup({{0, 2, HtmlSpanStyle{}}}, red));
  EXPECT_TRUE(SpansNeedMarkup({{0, 2, Bold()}}, red));
}

// Tags are written only for features the style has and the base lacks, nested as b, i, u, s, then
// one span carrying colour and size. The text is escaped. A style equal to the base, or one with
// fewer features, gives plain text, and empty text gives an empty string.
TEST(LineHtml, BuildFragments) {
  HtmlSpanStyle all = Red12();
  all.bold = all.italic = all.underline = all.strike = 1;
  EXPECT_EQ(U8(BuildStyledFragment(HtmlSpanStyle{}, all, u"a<b")),
            "<b><i><u><s><span style=\"color:#FF0000; font-size:12pt;\">a&lt;b</span></s></u></i></b>");
  EXPECT_EQ(U8(BuildStyledFragment(all, all, u"x")), "x");
  EXPECT_EQ(U8(BuildStyledFragment(Bold(), HtmlSpanStyle{}, u"x")), "x");
  EXPECT_EQ(U8(BuildStyledFragment(HtmlSpanStyle{}, Bold(), u"")), "");
  EXPECT_EQ(U8(BuildLineHtml(u"ab&c", {}, HtmlSpanStyle{})), "ab&amp;c");
  // Even with a span running past the text and another overlapping it, only "ab" comes out bold.
  EXPECT_EQ(U8(BuildLineHtml(u"abcd", {{0, 2, Bold()}, {2, 9, Bold()}, {2, 4, HtmlSpanStyle{}}}, HtmlSpanStyle{})),
            "<b>ab</b>cd");
}

TEST(LineHtml, ParseFormattedHtml) {
  // Tags are dropped from the plain text and entities are decoded. The spans cover the whole text
  // as consecutive ranges, with the 12pt red span starting at 9.
  ParsedHtml p = ParseFormattedHtml(
      u"A <b>bold</b> &amp; <span style=\"color:#ff0000; font-size:12pt\">red</span>");
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(p.hasTags);
  EXPECT_EQ(U8(p.plainText), "A bold & red");
  EXPECT_EQ(Spans(p.spans), "[0,2):{(none)} [2,6):{b} [6,9):{(none)} [9,12):{sz=12pt,fg=#FF0000}");

  // A stray close tag is ignored. An open tag never closed styles text to the end. A trailing '<'
  // fails with html_unclosed_tag. Pixel sizes and three-digit colours are ignored. Tag names
  // ignore case, <DS> gives strike, a self-closing <I/> opens nothing, and <br> adds no text.
  struct Case { const char16_t* html; bool ok; std::string text, spans, error; };
  const Case cases[] = {
      {u"a</b>b", true, "ab", "[0,2):{(none)}", ""},
      {u"a<b>bc", true, "abc", "[0,1):{(none)} [1,3):{b}", ""},
      {u"ab<", false, "ab", "", "html_unclosed_tag"},
      {u"<span style='font-size:12px'>x</span><span style='color:#f00'>y</span>", true, "xy", "[0,2):{(none)}", ""},
      {u"<DS>x</ds><I/>y<br>z", true, "xyz", "[0,1):{s} [1,3):{(none)}", ""},
      {u"", true, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.html));
    ParsedHtml r = ParseFormattedHtml(c.html);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(U8(r.error), c.error);
    if (c.ok) {
      EXPECT_EQ(U8(r.plainText), c.text);
      EXPECT_EQ(Spans(r.spans), c.spans);
    }
  }
}

// The stripped and decoded HTML must equal the expected text. Only the basic entities are decoded,
// so &quot; does not match a quote and the reason is strip_html_decode_mismatch.
TEST(LineHtml, VerifyAndDetect) {
  std::u16string reason;
  EXPECT_TRUE(VerifyStrippedHtml(u"<b>a</b>&lt;", u"a<", &reason));
  EXPECT_FALSE(VerifyStrippedHtml(u"say &quot;hi&quot;", u"say \"hi\"", &reason));
  EXPECT_EQ(reason, u"strip_html_decode_mismatch");
  EXPECT_FALSE(VerifyStrippedHtml(u"a<b", u"a", &reason));
  EXPECT_EQ(reason, u"html_unclosed_tag");
  // Span and DS tags count as formatting in either case, while br and p do not.
  EXPECT_TRUE(HasFormattingMarkup(u"x <SPAN style=''>"));
  EXPECT_TRUE(HasFormattingMarkup(u"</DS>"));
  EXPECT_FALSE(HasFormattingMarkup(u"<br> <p>"));
  // "data-style" is not taken for "style". Spaces around '=' and single quotes are allowed, and
  // entities in the value are decoded. An unquoted value gives an empty result.
  EXPECT_EQ(GetTagAttribute(u"span data-style=\"x\" style = 'color:#010203;&quot;'", u"style"), u"color:#010203;\"");
  EXPECT_EQ(GetTagAttribute(u"span style=x", u"style"), u"");
  // A letter of any script before the name makes it part of another name.
  struct Case { const char16_t* tag; const char16_t* value; };
  // A letter of any script before the name joins it to another name, as do '-', '_' and digits. A
  // supplementary ideograph counts as a letter; an emoji does not. An ideographic space and a
  // no-break space separate names.
  const Case cases[] = {
      {u"span \u00E9style=\"a\" style=\"b\"", u"b"},
      {u"span \uD55Cstyle=\"a\"", u""},
      {u"span \u0436style='a' x-style='c' _style='d' 9style='e'", u""},
      {u"span \U00020000style=\"a\" \U0001F600style=\"b\"", u"b"},  // a CJK ideograph, then an emoji
      {u"span \u3000style=\"a\"", u"a"},
      {u"span \u00A0style=\"a\"", u"a"},
  };
  for (const Case& c : cases) EXPECT_EQ(U8(GetTagAttribute(c.tag, u"style")), U8(c.value)) << U8(c.tag);
  HtmlSpanStyle s;
  // Property names ignore case, a size of 0pt is skipped, the later font-size wins, "PT" in upper
  // case is read, and an unknown declaration is ignored.
  ParseCssStyle(u" COLOR : #0a0B0c ; background-color:#112233; font-size: 0pt; font-size:9PT; bogus", s);
  EXPECT_EQ(U8(StyleSummary(s)), "sz=9pt,fg=#0A0B0C,bg=#112233");
}

// BuildLineHtml followed by ParseFormattedHtml gives back the text and the spans
// that differ from the base, expressed over the base.
TEST(LineHtml, RoundTrip) {
  const HtmlSpanStyle base = Bold();
  HtmlSpanStyle italic = Bold();
  italic.italic = 1;
  HtmlSpanStyle coloured = Red12();
  coloured.bold = 1;
  const std::u16string text = u"one <two> & three";
  const std::vector<StyledSpan> spans = {{0, 4, base}, {4, 9, italic}, {9, 12, base}, {12, 17, coloured}};
  ParsedHtml p = ParseFormattedHtml(BuildLineHtml(text, spans, base));
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.plainText, text);
  // The base's own bold is not written, so the parse sees the spans relative to it.
  EXPECT_EQ(Spans(p.spans), "[0,4):{(none)} [4,9):{i} [9,12):{(none)} [12,17):{sz=12pt,fg=#FF0000}");
}

}  // namespace
