#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "hwpml_test_support.h"
#include "markup/link_trace.h"
#include "markup/semantic_spans.h"

using namespace markup_test;

namespace {

std::string Sem(std::vector<SemanticSpan> spans) {
  std::stable_sort(spans.begin(), spans.end(), [](const SemanticSpan& a, const SemanticSpan& b) {
    return std::tie(a.start, a.end, a.kind) < std::tie(b.start, b.end, b.kind);
  });
  return U8(SemanticSpanSummary(spans));
}

TEST(SemanticTokens, AppendMergesTouchingSpansOfAKind) {
  std::vector<SemanticSpan> s;
  AppendSemanticSpan(s, kSemanticLink, 0, 2, u"a");
  AppendSemanticSpan(s, kSemanticSup, 2, 3);
  AppendSemanticSpan(s, kSemanticLink, 2, 4, u"a");
  AppendSemanticSpan(s, kSemanticLink, 4, 5, u"b");
  AppendSemanticSpan(s, kSemanticSup, 5, 5);
  AppendSemanticSpan(s, kSemanticTab, 5, 5);
  EXPECT_EQ(U8(SemanticSpanSummary(s)), "LINK[0,4):a SUP[2,3) LINK[4,5):b TAB[5,5)");
}

TEST(SemanticTokens, TokenizeLinkCrossingSuperscript) {
  const std::u16string text = u"abcdefghijkl";
  const std::vector<SemanticSpan> spans = {{4, 8, kSemanticLink, u"http://x"}, {6, 10, kSemanticSup, u""}};
  std::u16string tokens, warning;
  ASSERT_TRUE(TokenizeSemanticSpans(text, spans, tokens, &warning));
  EXPECT_EQ(U8(tokens), "abcd[[LINK:http://x]]ef[[SUP:gh]][[/LINK]][[SUP:ij]]kl");
  InlineTokenParse p = ParseInlineTokens(tokens);
  EXPECT_EQ(p.visibleText, text);
  EXPECT_EQ(Sem(p.semanticSpans), "LINK[4,8):http://x SUP[6,10)");
}

TEST(SemanticTokens, TokenizeRejectsOutOfRange) {
  std::u16string tokens, warning;
  for (const SemanticSpan& bad : {SemanticSpan{-1, 2, kSemanticSup, u""}, SemanticSpan{3, 2, kSemanticSup, u""},
                                  SemanticSpan{0, 9, kSemanticLink, u"u"}}) {
    EXPECT_FALSE(TokenizeSemanticSpans(u"abc", {bad}, tokens, &warning));
    EXPECT_EQ(warning, u"semantic_span_out_of_range");
  }
  ASSERT_TRUE(TokenizeSemanticSpans(u"a\tb", {}, tokens, &warning));
  EXPECT_EQ(tokens, u"a\tb");
}

TEST(SemanticTokens, ParseCases) {
  struct Case { const char16_t* tokens; std::u16string visible; std::string spans; };
  const Case cases[] = {
      {u"a[[tab]]b[[TAB]]c[[Br]]d", u"a\tb\tc\nd", "TAB[1,2) TAB[3,4) BR[5,6)"},
      {u"x [[LINK:https://a]]rest of it", u"x rest of it", "LINK[2,12):https://a"},
      {u"[[/LINK]]a [[word]] b", u"a [[word]] b", ""},
      {u"[[LINK:u]]a[[sub:2]][[tab]][[/link]]b", u"a2\tb", "LINK[0,3):u SUB[1,2) TAB[2,3)"},
      {u"[[LINK:a]]x[[LINK:b]]y[[/LINK]]z[[/LINK]]", u"xyz", "LINK[0,1):a LINK[1,2):b LINK[2,3):a"},
      {u"open [[ only", u"open [[ only", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.tokens));
    InlineTokenParse p = ParseInlineTokens(c.tokens);
    EXPECT_EQ(U8(p.visibleText), U8(c.visible));
    EXPECT_EQ(Sem(p.semanticSpans), c.spans);
    ASSERT_EQ(p.styleSpans.size(), 1u);
    EXPECT_EQ(p.styleSpans[0].end, static_cast<int>(c.visible.size()));
  }
}

TEST(SemanticTokens, StyleSpansMapOntoVisibleText) {
  HtmlSpanStyle bold;
  bold.bold = 1;
  // "ab[[SUP:cd]]ef": the bold span covers the SUP token's brackets only.
  const std::u16string tokens = u"ab[[SUP:cd]]ef";
  InlineTokenParse p = ParseInlineTokens(tokens, {{0, 2, HtmlSpanStyle{}}, {2, 12, bold}, {12, 14, HtmlSpanStyle{}},
                                                  {5, 99, bold}, {-1, 2, bold}});
  EXPECT_EQ(U8(p.visibleText), "abcdef");
  EXPECT_EQ(U8(SpanListSummary(p.styleSpans)), "[0,2):{(none)} [2,4):{b} [4,6):{(none)}");
}

// Tokenising and parsing back gives the same text and spans, for spans of every
// combination the tokenizer writes.
TEST(SemanticTokens, RoundTrip) {
  struct Case { std::u16string text; std::vector<SemanticSpan> spans; };
  const Case cases[] = {
      {u"H2O and x2", {{1, 2, kSemanticSub, u""}, {9, 10, kSemanticSup, u""}}},
      {u"see the site now", {{4, 12, kSemanticLink, u"https://a.b/c?d=1"}}},
      {u"abcdefghijkl", {{0, 3, kSemanticLink, u"u1"}, {3, 6, kSemanticLink, u"u2"}, {2, 8, kSemanticSup, u""}}},
      {u"\U0001F600x\U0001F600", {{0, 2, kSemanticSup, u""}, {0, 5, kSemanticLink, u"mailto:a@b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.text));
    std::u16string tokens;
    ASSERT_TRUE(TokenizeSemanticSpans(c.text, c.spans, tokens));
    InlineTokenParse p = ParseInlineTokens(tokens);
    EXPECT_EQ(p.visibleText, c.text);
    EXPECT_EQ(Sem(p.semanticSpans), Sem(c.spans));
  }
}

TEST(SemanticTokens, BuildFromFragment) {
  CharPrMap defs;
  defs[1].superscript = true;
  defs[2].subscript = true;
  defs[3].superscript = true;
  HwpmlParseResult f;
  f.visibleText = u"abcdefgh";
  f.runRefs = {{0, 2, 0}, {2, 3, 1}, {3, 4, 3}, {4, 5, 2}, {5, 8, 7}};
  f.hyperlinkRuns = {{5, 6, u"u"}, {6, 8, u"u"}, {0, 1, u"v"}};
  EXPECT_EQ(U8(SemanticSpanSummary(BuildSemanticSpans(f, defs))), "LINK[0,1):v SUP[2,4) SUB[4,5) LINK[5,8):u");
}

TEST(SemanticTokens, ClipStylesAtLinksAndLinkSources) {
  HtmlSpanStyle bold, red;
  bold.bold = 1;
  red.hasTextColor = true;
  const std::vector<StyledSpan> styles = {{0, 4, bold}, {4, 10, red}};
  const std::vector<SemanticSpan> links = {{2, 5, kSemanticLink, u"a"}, {5, 6, kSemanticLink, u"b"},
                                           {8, 20, kSemanticLink, u"c"}, {1, 2, kSemanticSup, u""}};
  EXPECT_EQ(U8(SpanListSummary(ClipStyleSpansAtLinks(styles, links, 10))),
            "[0,2):{b} [6,8):{fg=#000000}");
  EXPECT_EQ(U8(SpanListSummary(ClipStyleSpansAtLinks(styles, {}, 10))), U8(SpanListSummary(styles)));
  const std::vector<HtmlSpanStyle> sources = LinkStyleSources(links, styles, 10);
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(U8(StyleSummary(sources[0])), "b");
  EXPECT_EQ(U8(StyleSummary(sources[1])), "fg=#000000");
  EXPECT_EQ(U8(StyleSummary(sources[2])), "fg=#000000");
  EXPECT_EQ(U8(StyleSummary(LinkStyleSources({{12, 14, kSemanticLink, u"x"}}, {{0, 3, bold}}, 3)[0])), "b");
  EXPECT_EQ(U8(StyleSummary(LinkStyleSources({{1, 2, kSemanticLink, u"x"}}, {{5, 6, bold}}, 9)[0])), "(none)");
}

TEST(LinkTrace, Summaries) {
  std::vector<HwpmlHyperlinkRun> runs;
  for (int i = 0; i < 9; ++i) runs.push_back({i, i + 1, u" https://x;1;0 "});
  const std::string list = U8(LinkListSummary(runs));
  EXPECT_EQ(list.substr(0, 30), "[0,1):https://x [1,2):https://");
  EXPECT_EQ(list.substr(list.size() - 4), " ...");
  runs.resize(8);
  EXPECT_EQ(U8(LinkListSummary(runs)).find("..."), std::string::npos);
  std::vector<SemanticSpan> spans(30, SemanticSpan{0, 1, 7, u""});
  spans[0] = {0, 2, kSemanticLink, u"u"};
  const std::string summary = U8(SemanticSpanSummary(spans));
  EXPECT_EQ(summary.substr(0, 19), "LINK[0,2):u ?[0,1) ");
  EXPECT_EQ(summary.substr(summary.size() - 8), " ...(+6)");
}

TEST(LinkTrace, Previews) {
  EXPECT_EQ(U8(LinkSectionPreview(u"a [[LINK:http://u]]text[[/LINK]] b [[LINK:v]]open")),
            "url=http://u text=text | url=v text=open");
  std::u16string seven;
  for (int i = 0; i < 7; ++i) seven += u"[[LINK:u]]t[[/LINK]]";
  const std::string sections = U8(LinkSectionPreview(seven));
  EXPECT_EQ(sections.substr(sections.size() - 6), " | ...");
  const std::u16string longText(100, u'x');
  EXPECT_EQ(U8(LinkSectionPreview(u"[[LINK:u]]" + longText + u"[[/LINK]]")),
            "url=u text=" + std::string(96, 'x') + "... [truncated 4 chars]");
  const std::u16string pad(60, u'p');
  EXPECT_EQ(U8(LinkContextPreview(pad + u"[[LINK:u]]t[[/LINK]]" + pad)),
            std::string(48, 'p') + "[[LINK:u]]t[[/LINK]]" + std::string(48, 'p'));
  EXPECT_EQ(U8(LinkContextPreview(u"ab[[LINK:u]]cd")), "ab[[LINK:u]]cd");
  EXPECT_EQ(LinkSectionPreview(u"no links"), u"");
}

class RecordingWriter : public UnitTraceWriter {
 public:
  bool capture = false;
  std::map<std::string, std::string> values;
  bool ContentCaptureOn() const override { return capture; }
  void WriteDword(std::u16string_view key, std::u16string_view name, uint32_t value) override {
    values[U8(std::u16string(key)) + "|" + U8(std::u16string(name))] = std::to_string(value);
  }
  void WriteText(std::u16string_view key, std::u16string_view name, std::u16string_view text) override {
    values[U8(std::u16string(key)) + "|" + U8(std::u16string(name))] = U8(std::u16string(text));
  }
};

TEST(LinkTrace, RecordLinkTokenStats) {
  RecordingWriter writer;
  RecordLinkTokenStats(writer, 3, u"", u"[[LINK:u]]x");
  EXPECT_TRUE(writer.values.empty());
  RecordLinkTokenStats(writer, 3, u"Pass1Input", u"[[LINK:u]]x[[/LINK]] [[LINK:v]]y");
  const std::map<std::string, std::string> expected = {
      {"LastRun\\Units\\Line-3|Pass1InputLinkTokenOpenCount", "2"},
      {"LastRun\\Units\\Line-3|Pass1InputLinkTokenCloseCount", "1"},
      {"LastRun\\Units\\Line-3|Pass1InputLinkTokenBalanced", "0"},
  };
  EXPECT_EQ(writer.values, expected);
  writer.capture = true;
  writer.values.clear();
  RecordLinkTokenStats(writer, 12, u"Pass2Formatted", u"[[LINK:u]]x[[/LINK]]");
  EXPECT_EQ(writer.values["LastRun\\Units\\Line-12|Pass2FormattedLinkTokenBalanced"], "1");
  EXPECT_EQ(writer.values["LastRun\\Units\\Line-12|Pass2FormattedLinkTokenPreview"], "url=u text=x");
}

}  // namespace
