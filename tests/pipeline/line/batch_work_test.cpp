// One batch through up to three attempts: retries, guidance, partial results, errors.
#include <gtest/gtest.h>

#include <deque>

#include "pipeline/line/batch_work.h"

namespace {

enum class Reply { All, MissingLast, TimedOut, Error, Garbage };

struct RetryCase {
  const char* name;
  std::vector<Reply> replies;  // one per attempt made
  int calls;
  bool ok, bestEffort, empty, failed;
  size_t updates;
  bool guidanceOnSecond;  // the second prompt carries the retry block
};

OpenAIResponseResult Answer(Reply reply, const LineBatch& batch) {
  OpenAIResponseResult r;
  r.ok = reply == Reply::All || reply == Reply::MissingLast || reply == Reply::Garbage;
  r.timedOut = reply == Reply::TimedOut;
  if (reply == Reply::Error) r.error = u"HTTP 500: upstream broke";
  if (reply == Reply::Garbage) r.outputText = u"no records here";
  if (reply == Reply::All || reply == Reply::MissingLast) {
    for (const auto& [n, text] : batch.lines)
      if (reply == Reply::All || n != batch.lines.rbegin()->first) r.outputText += FormatLineRecord(n, u"T " + text);
  }
  return r;
}

class RetryTable : public testing::TestWithParam<RetryCase> {};

TEST_P(RetryTable, AttemptsAndOutcome) {
  const RetryCase& c = GetParam();
  const std::vector<NumberedLine> units{{1, u"a"}, {2, u"b"}, {3, u"c"}};
  const LineBatch batch = BuildLineBatches(units, u"", 25).front();
  std::deque<Reply> script(c.replies.begin(), c.replies.end());
  std::vector<std::u16string> prompts;
  BatchTaskContext context;
  context.prompt.basePrompt = u"BASE\r\n";
  context.translate = [&](std::u16string_view prompt) {
    prompts.emplace_back(prompt);
    const Reply next = script.front();
    script.pop_front();
    return Answer(next, batch);
  };
  const BatchWorkResult r = TranslateBatchWithRetry(context, batch, batch.lines);
  EXPECT_EQ(static_cast<int>(prompts.size()), c.calls);
  EXPECT_EQ(r.ok, c.ok);
  EXPECT_EQ(r.bestEffort, c.bestEffort);
  EXPECT_EQ(r.empty, c.empty);
  EXPECT_EQ(r.failed, c.failed);
  EXPECT_EQ(r.updates.size(), c.updates);
  if (c.failed) {
    EXPECT_EQ(r.error, u"HTTP 500: upstream broke");
  }
  if (r.ok && !r.bestEffort) {
    EXPECT_EQ(r.updates.at(2), u"T b");
  }
  EXPECT_EQ(prompts.front().find(u"RETRY GUIDANCE"), std::u16string::npos);
  if (prompts.size() > 1) {
    EXPECT_EQ(prompts[1].find(u"RETRY GUIDANCE FROM PRIOR ATTEMPT FAILURE:\r\n") != std::u16string::npos,
              c.guidanceOnSecond);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetryTable,
    testing::Values(RetryCase{"CompleteFirstTime", {Reply::All}, 1, true, false, false, false, 3, false},
                    RetryCase{"CompleteOnRetry", {Reply::MissingLast, Reply::All}, 2, true, false, false, false, 3, true},
                    RetryCase{"MissingThrice", {Reply::MissingLast, Reply::MissingLast, Reply::MissingLast}, 3, true,
                              true, false, false, 2, true},
                    RetryCase{"BestOfAttemptsKept", {Reply::MissingLast, Reply::Garbage, Reply::Garbage}, 3, true,
                              true, false, false, 2, true},
                    RetryCase{"TimedOutThrice", {Reply::TimedOut, Reply::TimedOut, Reply::TimedOut}, 3, false, false,
                              true, false, 0, true},
                    RetryCase{"TimedOutThenComplete", {Reply::TimedOut, Reply::All}, 2, true, false, false, false, 3,
                              true},
                    RetryCase{"ErrorEndsAtOnce", {Reply::Error}, 1, false, false, false, true, 0, false},
                    RetryCase{"ErrorAfterTimeOut", {Reply::TimedOut, Reply::Error}, 2, false, false, false, true, 0,
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchWork, TimeOutGuidanceNamesTheTimeOut) {
  const LineBatch batch = BuildLineBatches(std::vector<NumberedLine>{{4, u"x"}}, u"", 25).front();
  std::vector<std::u16string> prompts;
  BatchTaskContext context;
  context.prompt.basePrompt = u"BASE\r\n";
  context.translate = [&](std::u16string_view prompt) {
    prompts.emplace_back(prompt);
    return Answer(prompts.size() == 1 ? Reply::TimedOut : Reply::All, batch);
  };
  EXPECT_TRUE(TranslateBatchWithRetry(context, batch, batch.lines).ok);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_NE(prompts[1].find(u"Translation request timed out; retrying translation.\r\nRe-translate"),
            std::u16string::npos);
}

TEST(BatchWork, FakeModeAnswersWithoutTheService) {
  const LineBatch batch = BuildLineBatches(std::vector<NumberedLine>{{1, u"abc"}, {2, u"de"}}, u"", 25).front();
  BatchTaskContext context;
  context.fakeMode = true;
  context.fakePrefix = u"[FAKE] ";
  int calls = 0;
  context.translate = [&](std::u16string_view) { return ++calls, OpenAIResponseResult{}; };
  const BatchWorkResult r = TranslateBatchWithRetry(context, batch, batch.lines);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.updates, (LineTextMap{{1, u"[FAKE] abc"}, {2, u"[FAKE] de"}}));
}

TEST(BatchWork, EmptyLinesMapIsEmptyWithoutACall) {
  BatchTaskContext context;
  int calls = 0;
  context.translate = [&](std::u16string_view) { return ++calls, OpenAIResponseResult{}; };
  const BatchWorkResult r = TranslateBatchWithRetry(context, LineBatch{}, LineTextMap{});
  EXPECT_TRUE(r.empty);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(calls, 0);
}

TEST(BatchWork, ThrowingTransportBecomesAFailedResult) {
  const LineBatch batch = BuildLineBatches(std::vector<NumberedLine>{{1, u"a"}}, u"", 25).front();
  BatchTaskContext context;
  context.translate = [](std::u16string_view) -> OpenAIResponseResult { throw std::runtime_error("boom"); };
  const BatchWorkResult r = TranslateBatchWithRetry(context, batch, batch.lines);
  EXPECT_TRUE(r.failed);
  EXPECT_NE(r.error.find(u"boom"), std::u16string::npos);
}

}  // namespace
