// The rich appliers put exactly what was asked on exactly the asked characters:
// generated documents (tables, links, highlights, existing formatting, duplicate
// paragraphs, text outside the basic plane) get random style, script and link
// requests; the exported document, parsed with our own parser, must show them on
// those characters and nothing else changed, with and without host quirks.
// LUMORA_SOAK=1 (or a seed count) widens the run; LUMORA_SEED=n replays one seed
// and LUMORA_TRIAL_TRACE=1 prints the appliers' diagnostics of a failing trial.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/rich_apply_trial.h"

namespace {

constexpr int kNormalSeeds = 150;
constexpr int kSoakSeeds = 3000;

int SeedCount() {
  const char* soak = std::getenv("LUMORA_SOAK");
  if (!soak || !*soak || std::string(soak) == "0") return kNormalSeeds;
  const int asked = std::atoi(soak);
  return asked > 1 ? asked : kSoakSeeds;
}

void RunSeeds(bool withQuirks) {
  const char* only = std::getenv("LUMORA_SEED");
  const int first = only ? std::atoi(only) : 1;
  const int last = only ? first : SeedCount();
  int failures = 0, operations = 0, refused = 0;
  for (int seed = first; seed <= last && failures < 5; ++seed) {
    const lumora_test::RichTrialResult r = lumora_test::RunRichApplyTrial(static_cast<uint32_t>(seed), withQuirks);
    operations += r.operations;
    refused += r.refused;
    if (!withQuirks && r.refused > 0 && r.fault.empty())
      ADD_FAILURE() << "seed " << seed << ": " << r.refused << " request(s) refused on a host without quirks";
    if (r.fault.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << (withQuirks ? " (quirks)" : "") << ": " << r.fault;
    if (std::getenv("LUMORA_TRIAL_TRACE")) printf("%s\n", r.log.c_str());
  }
  printf("rich apply property%s: seeds %d..%d, %d requests, %d refused, %d failing\n",
         withQuirks ? " with quirks" : "", first, last, operations, refused, failures);
}

TEST(RichApplyProperty, RequestedCharactersCarryExactlyTheRequest) { RunSeeds(false); }

TEST(RichApplyProperty, HoldsOnQuirkyHosts) { RunSeeds(true); }

// Seeds the soak once found failing, kept in the everyday run whatever the seed count.
struct FixedSeed {
  uint32_t seed;
  bool withQuirks;
  const char* fault;
};

TEST(RichApplyProperty, HoldsOnSeedsThatOnceFailed) {
  const FixedSeed seeds[] = {
      {1080, true, "a one-letter link next to the same letter, marks taking positions: linked one off"},
      {1530, true, "a one-letter link next to the same letter inside a marker pen, marks taking positions"},
  };
  for (const FixedSeed& s : seeds) {
    const lumora_test::RichTrialResult r = lumora_test::RunRichApplyTrial(s.seed, s.withQuirks);
    EXPECT_GT(r.operations, 0) << "seed " << s.seed;
    EXPECT_EQ(r.fault, "") << "seed " << s.seed << " (" << s.fault << ")";
  }
}

}  // namespace
