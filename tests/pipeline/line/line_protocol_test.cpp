#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/line/line_protocol.h"
#include "support/test_environment.h"

namespace {

std::vector<NumberedLine> MakeUnits(int first, int count) {
  std::vector<NumberedLine> units;
  for (int i = 0; i < count; ++i) units.push_back({first + i, u"t" + std::u16string(1, u'a' + i % 26)});
  return units;
}

struct RecordCase {
  std::u16string line;
  bool ok;
  int number;
  std::u16string text;
};

TEST(ParseLineRecord, AcceptsNumberedHeadsAndRejectsTheRest) {
  const RecordCase cases[] = {
      {u"Line-12: hello", true, 12, u"hello"},
      {u"line 12: hello", true, 12, u"hello"},
      {u"- Line-12 : hello", true, 12, u"hello"},
      {u"* LINE-12 : hello", true, 12, u"hello"},
      {u"12: hello", true, 12, u"hello"},
      {u"\uFEFF\u200BLine-3:\u00A0\u2060 text  ", true, 3, u"text"},
      {u"  Line-3: a: b", true, 3, u"a: b"},
      {u"Line-4:", true, 4, u""},
      {u"Line-12a: x", false, 0, u""},
      {u"Line-0: x", false, 0, u""},
      {u"Line 1 2: x", false, 0, u""},
      {u"Line-7 no colon", false, 0, u""},
      {u"[Page 1]", false, 0, u""},
      {u"   ", false, 0, u""},
      {u": x", false, 0, u""},
      {u"Line--3: x", false, 0, u""},
      {u"Line-99999999999: x", false, 0, u""},  // does not fit an int
  };
  for (const RecordCase& c : cases) {
    int number = -1;
    std::u16string text = u"unchanged";
    const bool ok = ParseLineRecord(c.line, number, text);
    SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
    ASSERT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(number, c.number);
      EXPECT_EQ(text, c.text);
    } else {
      EXPECT_EQ(number, -1);
      EXPECT_EQ(text, u"unchanged");
    }
  }
}

struct ReplyCase {
  const char* name;
  std::u16string reply;
  LineTextMap expected;
};

TEST(ParseLineReply, JoinsContinuationsAndKeepsTheLastRecord) {
  const ReplyCase cases[] = {
      {"continuation", u"Line-1: Hello\r\nworld\r\nLine-2: Two", {{1, u"Hello world"}, {2, u"Two"}}},
      {"preamble dropped", u"Sure, here you go:\nLine-5: five", {{5, u"five"}}},
      {"colon in text", u"Line-3: a: b: c", {{3, u"a: b: c"}}},
      {"last wins", u"Line-4: first\nLine-4: second", {{4, u"second"}}},
      {"header ignored", u"Line-1: a\n[Page 2]\ncont\nLine-2: b", {{1, u"a cont"}, {2, u"b"}}},
      {"bom before record", u"\uFEFFLine-1: x\r\n", {{1, u"x"}}},
      {"no final newline", u"Line-9: end", {{9, u"end"}}},
      {"empty record then text", u"Line-1:\nmore", {{1, u"more"}}},
      {"blank lines skipped", u"Line-1: a\n\n  \nb", {{1, u"a b"}}},
      {"trimmed on close", u"Line-2:   spaced   \r\n", {{2, u"spaced"}}},
      {"nothing", u"", {}},
  };
  for (const ReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ParseLineReply(c.reply), c.expected);
  }
}

TEST(BuildLineBatches, RendersHeaderAndRecords) {
  const std::vector<NumberedLine> units{{7, u"a"}, {8, u"b"}, {9, u"c"}};
  const auto batches =
      BuildLineBatches(units, u"[Page 1]\r\nLine-7: a\r\nLine-8: b\r\nLine-9: c\r\n", 25);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].blockText, u"[Page 1]\r\nLine-7: a\r\nLine-8: b\r\nLine-9: c\r\n");
  EXPECT_EQ(batches[0].lineCount, 3);
  EXPECT_EQ(batches[0].lines, (LineTextMap{{7, u"a"}, {8, u"b"}, {9, u"c"}}));
}

TEST(BuildLineBatches, CutsRunsOfTheBatchSize) {
  struct Case {
    int units, batchSize;
    std::vector<int> sizes;
  };
  const Case cases[] = {
      {60, 25, {25, 25, 10}}, {60, 0, {25, 25, 10}}, {3, -4, {3}}, {4, 2, {2, 2}}, {0, 25, {}}, {5, 1, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.units << " by " << c.batchSize);
    const auto units = MakeUnits(1, c.units);
    const auto batches = BuildLineBatches(units, u"", c.batchSize);
    std::vector<int> sizes;
    int next = 1;
    for (const LineBatch& b : batches) {
      sizes.push_back(b.lineCount);
      EXPECT_EQ(static_cast<int>(b.lines.size()), b.lineCount);
      EXPECT_EQ(b.lines.begin()->first, next);
      next += b.lineCount;
    }
    EXPECT_EQ(sizes, c.sizes);
  }
}

TEST(BuildLineBatches, EachBatchTakesTheHeaderOfItsFirstLine) {
  const std::u16string document =
      u"[Page 1]\r\nLine-1: a\r\nLine-2: b\r\n  [Page 2]\r\n\uFEFFLine-3: c\r\nLine-4: d\r\n";
  const std::vector<NumberedLine> units{{1, u"a"}, {2, u"b"}, {3, u"c"}, {4, u"d"}};
  struct Case {
    int batchSize;
    std::vector<std::u16string> blocks;
  };
  const Case cases[] = {
      {2, {u"[Page 1]\r\nLine-1: a\r\nLine-2: b\r\n", u"[Page 2]\r\nLine-3: c\r\nLine-4: d\r\n"}},
      {3, {u"[Page 1]\r\nLine-1: a\r\nLine-2: b\r\nLine-3: c\r\n", u"[Page 2]\r\nLine-4: d\r\n"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> blocks;
    for (const LineBatch& b : BuildLineBatches(units, document, c.batchSize)) blocks.push_back(b.blockText);
    EXPECT_EQ(blocks, c.blocks) << c.batchSize;
  }
  // Lines before any header, or missing from the document text, get no header.
  const auto bare = BuildLineBatches(units, u"Line-1: a\r\n", 25);
  EXPECT_EQ(bare[0].blockText, u"Line-1: a\r\nLine-2: b\r\nLine-3: c\r\nLine-4: d\r\n");
}

constexpr char16_t kCustomBase[] =
    u"Translate the provided Line-N entries according to the prompt instructions below.\r\n"
    u"Output a Line-N record for EVERY input Line-N (if unchanged, output it unchanged).\r\n"
    u"Output ONLY Line-N lines in the exact form: Line-<number>: <text>.\r\n"
    u"Do not change line numbers.\r\n"
    u"Preserve symbols/bullets as literal characters; do not output unicode escape sequences like "
    u"\\\\uXXXX or uXXXX.\r\n"
    u"Do not add any extra commentary, code blocks, or JSON.\r\n\r\n";

TEST(BuildBasePrompt, ChoosesBySuffixThenLanguage) {
  std::u16string korean = kCustomBase;
  korean.replace(0, korean.find(u".\r\n"), u"Translate the provided Line-N entries into Korean");
  EXPECT_EQ(BuildBasePrompt(u"  Be formal. ", u"Korean"), kCustomBase);
  EXPECT_EQ(BuildBasePrompt(u" \t\r\n", u"  Korean "), korean);
  EXPECT_EQ(BuildBasePrompt(u"", u"   "), u"");
  EXPECT_NE(korean.find(u"like \\\\uXXXX or uXXXX"), std::u16string::npos);
}

TEST(BuildBatchPrompt, AssemblesThePartsInOrder) {
  LineBatch batch;
  batch.blockText = u"Line-1: a\r\n";
  const std::u16string rule =
      u"Do not translate, reformat, split, or alter placeholders like {{REDACTED_1}} / "
      u"{{REDACTED_EMAIL_1}}. Keep them EXACTLY unchanged.\r\n";
  const std::u16string retryTail =
      u"Re-translate the same Line-N entries now.\r\nFix the issue above while preserving exact Line-N "
      u"mapping.\r\n\r\n";
  struct Case {
    const char* name;
    BatchPromptContext context;
    std::u16string guidance;
    std::u16string expected;
  };
  const Case cases[] = {
      {"base only", {u"B\r\n", false, u""}, u"", u"B\r\nLine-1: a\r\n"},
      {"placeholder rule", {u"B\r\n", true, u""}, u"", u"B\r\n" + rule + u"Line-1: a\r\n"},
      {"suffix without crlf", {u"B\r\n", false, u"Be brief"}, u"", u"B\r\nBe brief\r\n\r\nLine-1: a\r\n"},
      {"suffix with crlf", {u"B\r\n", false, u"Be brief\r\n"}, u"", u"B\r\nBe brief\r\n\r\nLine-1: a\r\n"},
      {"suffix untrimmed", {u"B\r\n", false, u"  "}, u"", u"B\r\n  \r\n\r\nLine-1: a\r\n"},
      {"retry",
       {u"B\r\n", false, u""},
       u"Missing Line-N updates; retrying translation.",
       u"B\r\nRETRY GUIDANCE FROM PRIOR ATTEMPT FAILURE:\r\nMissing Line-N updates; retrying translation.\r\n" +
           retryTail + u"Line-1: a\r\n"},
      {"everything",
       {u"B\r\n", true, u"S"},
       u"G",
       u"B\r\n" + rule + u"S\r\n\r\nRETRY GUIDANCE FROM PRIOR ATTEMPT FAILURE:\r\nG\r\n" + retryTail +
           u"Line-1: a\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildBatchPrompt(c.context, batch, c.guidance), c.expected);
  }
}

TEST(BuildRetryGuidance, FlattensTrimsAndCuts) {
  struct Case {
    std::u16string reason;
    std::u16string expected;
  };
  const Case cases[] = {
      {kRetryReasonTimedOut, kRetryReasonTimedOut},
      {u"\uFEFF  a\r\nb\rc\nd  \r\n", u"a b c d"},
      {u"a\r\n\r\nb", u"a  b"},
      {std::u16string(700, u'x'), std::u16string(700, u'x')},
      {std::u16string(701, u'x'), std::u16string(700, u'x')},
      {std::u16string(1000, u'y'), std::u16string(700, u'y')},
      {std::u16string(699, u'z') + u"\U0001F600tail", std::u16string(699, u'z')},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildRetryGuidance(c.reason), c.expected) << c.reason.size();
}

TEST(FakeReply, PrefixesEverySourceLine) {
  lumora_test::ScopedEnvironment scoped;
  LineBatch batch;
  batch.lines = {{2, u"abc"}, {1, u"한글"}};
  EXPECT_EQ(BuildFakeReply(batch, FakeReplyPrefix()), u"Line-1: [FAKE] 한글\r\nLine-2: [FAKE] abc\r\n");
  scoped.env().variables[u"LUMORA_FAKE_PREFIX"] = u"";
  EXPECT_EQ(FakeReplyPrefix(), u"[FAKE] ");
  scoped.env().variables[u"LUMORA_FAKE_PREFIX"] = u" <T> ";
  EXPECT_EQ(FakeReplyPrefix(), u" <T> ");
  // The fake reply parses back to every line of its batch.
  const BatchReplyMatch match = MatchReplyToBatch(batch.lines, ParseLineReply(BuildFakeReply(batch, u"~")));
  EXPECT_TRUE(match.complete);
  EXPECT_EQ(match.updates, (LineTextMap{{1, u"~한글"}, {2, u"~abc"}}));
}

// A NUL inside a line is text like any other: the record and the fake reply keep
// what follows it, and the reply parses back to the whole line.
TEST(FormatLineRecord, KeepsTextAfterANul) {
  using namespace std::string_literals;
  const std::u16string text = u"ab\0cd"s;
  EXPECT_EQ(FormatLineRecord(7, text), u"Line-7: ab\0cd\r\n"s);
  LineBatch batch;
  batch.lines = {{7, text}};
  EXPECT_EQ(BuildFakeReply(batch, u"~"), u"Line-7: ~ab\0cd\r\n"s);
  EXPECT_EQ(ParseLineReply(FormatLineRecord(7, text)), (LineTextMap{{7, text}}));
}

TEST(MatchReplyToBatch, CompleteOnlyWhenEveryLineIsCovered) {
  const LineTextMap batch{{3, u"a"}, {4, u"b"}};
  struct Case {
    LineTextMap reply;
    bool complete;
    size_t updates;
  };
  const Case cases[] = {
      {{{3, u"A"}, {4, u"B"}}, true, 2},
      {{{3, u"A"}, {4, u""}}, true, 2},
      {{{3, u"A"}, {9, u"X"}}, false, 1},
      {{}, false, 0},
  };
  for (const Case& c : cases) {
    const BatchReplyMatch match = MatchReplyToBatch(batch, c.reply);
    EXPECT_EQ(match.complete, c.complete);
    EXPECT_EQ(match.updates.size(), c.updates);
    EXPECT_EQ(match.updates.count(9), 0u);
  }
}

}  // namespace
