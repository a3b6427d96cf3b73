// The linear e-mail matcher gives the same matches as the ECMAScript pattern.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "common/text.h"
#include "settings/email_matcher.h"

namespace {

std::vector<EmailMatch> RegexMatches(const std::string& text) {
  static const std::regex pattern("[A-Z0-9._%+\\-]+@[A-Z0-9.\\-]+\\.[A-Z]{2,}",
                                  std::regex::ECMAScript | std::regex::icase);
  std::vector<EmailMatch> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
    out.push_back({static_cast<size_t>(it->position()), static_cast<size_t>(it->length())});
  }
  return out;
}

TEST(EmailMatcherTest, KnownCases) {
  struct Case {
    const char* text;
    std::vector<EmailMatch> matches;
  } cases[] = {
      {"mail a.b+c@ex-ample.co.uk now", {{5, 20}}},
      {"x@y.c", {}},
      {"x@y.cc.d1", {{0, 6}}},
      {"a@b@c.com", {{2, 7}}},
      {"one@a.io two@b.io", {{0, 8}, {9, 8}}},
      {"@a.com a@.com a@-.co", {{14, 6}}},
      {"A@B.COM", {{0, 7}}},
      {"a@b.c1de", {}},
      {"a@b.cdé", {{0, 6}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindAllEmails(Utf8ToUtf16(c.text)), c.matches) << c.text;
  }
}

TEST(EmailMatcherTest, AgreesWithThePatternOnGeneratedInputs) {
  // Pieces rather than single characters, so that addresses and near misses are common.
  const std::string pieces[] = {"a", "Zb", "0", ".", "_", "%", "+", "-", "@", "@q", ".co", ".c", ".De", "..",
                                " ", "{", "x9", "cd"};
  std::mt19937 rng(6);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1), len(0, 14);
  int withMatches = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (size_t n = len(rng); n > 0; --n) text += pieces[pick(rng)];
    const std::vector<EmailMatch> expected = RegexMatches(text);
    withMatches += !expected.empty();
    ASSERT_EQ(FindAllEmails(Widen(text)), expected) << "\"" << text << "\"";
  }
  EXPECT_GT(withMatches, 1000) << "the generator should produce matches often";
}

}  // namespace
