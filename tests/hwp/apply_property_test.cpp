// The applier never writes over the wrong text and never appends: against seeded
// documents on the document host with random quirks, every paragraph ends up as
// its original text or exactly its prepared replacement, and the applied count is
// the number of paragraphs that changed. It also does its work: without quirks
// every line whose replacement differs is written; with quirks at least the floor
// below is. LUMORA_SOAK=1 runs thousands of seeds; LUMORA_SEED=n replays one seed
// and LUMORA_TRIAL_TRACE=1 prints the trace of a failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <sstream>

#include "common/text.h"
#include "diag/apply_trace.h"
#include "diag/debuglog.h"
#include "dochost/doc_builder.h"
#include "dochost/document_host.h"
#include "hwp/doc_scan.h"
#include "hwp/text_applier.h"
#include "support/test_environment.h"

namespace {

using dochost::Document;
using ParaKey = std::pair<int32_t, int32_t>;  // list, para
using Snapshot = std::map<ParaKey, std::u16string>;

constexpr int kNormalSeeds = 300;
constexpr int kSoakSeeds = 5000;
// With quirks, lines are refused rather than risked (a find that cannot be checked,
// an insert that fakes success); of the lines that should change, at least this
// share is written over all seeds. Measured: 2112 of 2114 over the 300 seeds,
// 20763 of 20770 over 3000.
constexpr double kQuirkAppliedFloor = 0.995;

const std::u16string kFragments[] = {
    u"alpha beta",  u"Same text",      u"Same text",  u"gamma",        u"\uD55C\uAD6D\uC5B4 \uBB38\uC7A5",
    u"Lorem ipsum", u"\U0001D400 math", u"dolor sit",  u"\u2022 bullet", u"x-ray 2",
};
const std::u16string kTokens[] = {u"12", u"(1)", u"-", u"3.14", u"a", u"ab", u"\uAC00", u"2026", u"(iv)"};

template <class T, size_t N>
const T& Pick(std::mt19937& rng, const T (&pool)[N]) {
  return pool[std::uniform_int_distribution<size_t>(0, N - 1)(rng)];
}
int Roll(std::mt19937& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

std::u16string Sentence(std::mt19937& rng) {
  std::u16string s = Pick(rng, kFragments);
  for (int i = Roll(rng, 3); i > 0; --i) s += u" " + Pick(rng, kFragments);
  return s;
}

// A root paragraph of one kind; controls sit in paragraphs of their own so that
// every paragraph holds at most one line.
void AddRandomParagraph(Document& doc, std::mt19937& rng) {
  const int kind = Roll(rng, 12);
  if (kind == 0) { dochost::AddParagraph(doc, 0, Roll(rng, 2) ? u"" : u"  "); return; }
  if (kind == 1) { dochost::AddParagraph(doc, 0, Pick(rng, kTokens)); return; }
  if (kind == 2) {
    const int32_t para = dochost::AddParagraph(doc, 0);
    std::vector<std::vector<std::u16string>> cells(1 + Roll(rng, 2));
    for (auto& row : cells)
      for (int c = 0; c < 2; ++c) row.push_back(Roll(rng, 4) == 0 ? u"" : Roll(rng, 2) ? Pick(rng, kTokens) : Sentence(rng));
    dochost::AppendTable(doc, 0, para, cells);
    return;
  }
  if (kind == 3) {
    const int32_t para = dochost::AddParagraph(doc, 0);
    dochost::AppendTextBox(doc, 0, para, {Sentence(rng), Pick(rng, kTokens)});
    return;
  }
  const int32_t para = dochost::AddParagraph(doc, 0, kind == 4 ? u"Same text" : Sentence(rng));
  dochost::Paragraph& p = doc.lists[0].paras[para];
  if (kind == 5) dochost::AppendLink(p, u" see " + Pick(rng, kTokens), "http\\://example.com;1;0;0;");
  if (kind == 6) dochost::AppendMarkPen(p, u" marked", 0x00FFFF);
  if (kind == 7) { dochost::AppendTab(p); dochost::AppendText(p, Pick(rng, kTokens), 0); }
  if (kind == 8) { dochost::AppendLineBreak(p); dochost::AppendText(p, u"next", 0); }
}

Document MakeTrialDocument(std::mt19937& rng) {
  Document doc = dochost::MakeDocument({Sentence(rng)});
  for (int i = 2 + Roll(rng, 20); i > 0; --i) AddRandomParagraph(doc, rng);
  return doc;
}

dochost::Quirks RandomQuirks(std::mt19937& rng, uint32_t seed) {
  dochost::Quirks q;
  q.seed = seed;
  const int insert = Roll(rng, 4);
  q.globalExecuteReportsFailure = insert == 1;
  q.globalExecuteFakesSuccess = insert == 2;
  q.noGetSelectedPos = Roll(rng, 3) == 0;
  q.movePosScanFailPercent = Roll(rng, 3) == 0 ? 1 + Roll(rng, 40) : 0;
  q.marksOccupyPosition = Roll(rng, 2) == 0;
  q.findWraps = Roll(rng, 2) == 0;
  q.stalePosSets = Roll(rng, 2) == 0;
  q.scanErrorAfter = Roll(rng, 4) == 0 ? Roll(rng, 40) : -1;
  return q;
}

std::u16string RandomTranslation(std::mt19937& rng, const std::u16string& original) {
  switch (Roll(rng, 8)) {
    case 0: return original;
    case 1: return u"";
    case 2: return u"caf\\u00e9 " + original;
    case 3: return u"two\r\nlines " + Pick(rng, kTokens);
    case 4: return Pick(rng, kTokens);
    case 5: return u"Same text";
    default: return u"T:" + Sentence(rng);
  }
}

Snapshot TakeSnapshot(const dochost::DocumentHost& host) {
  Snapshot s;
  const Document& doc = host.Doc();
  const dochost::Layout layout{};
  for (size_t l = 0; l < doc.lists.size(); ++l) {
    if (!doc.lists[l].attached) continue;
    for (size_t p = 0; p < doc.lists[l].paras.size(); ++p)
      s[{static_cast<int32_t>(l), static_cast<int32_t>(p)}] = dochost::MakeParaText(doc.lists[l].paras[p], layout).text;
  }
  return s;
}

std::string Show(const std::u16string& s) { return "\"" + Utf16ToUtf8(s) + "\""; }

struct TrialResult {
  std::string fault;  // empty when the property held
  int applied = 0;
  int expected = 0;  // lines whose prepared replacement differs from their text
};

// Runs one seed, with the seed's random quirks or without any.
TrialResult RunTrial(uint32_t seed, bool withQuirks) {
  TrialResult result;
  std::mt19937 rng(seed);
  dochost::DocumentHost host;
  host.SetDocument(MakeTrialDocument(rng));
  DispatchPtr object = host.HwpObject();
  CHwpObject hwp(object.get());

  // Where each line truly is: the map taken without quirks.
  const LineMap truth = BuildLineMap(hwp);
  std::map<ParaKey, const LineUnit*> lineAt;
  for (const LineUnit& u : truth.units)
    if (!lineAt.emplace(ParaKey{u.list, u.para}, &u).second) return {"two lines in one paragraph"};

  dochost::Quirks quirks = RandomQuirks(rng, seed);
  if (!withQuirks) quirks = dochost::Quirks{};
  dochost::Quirks collectQuirks = quirks;
  collectQuirks.movePosScanFailPercent = 0;  // keeps the numbering of the collected map exact
  collectQuirks.scanErrorAfter = -1;
  host.SetQuirks(collectQuirks);
  const LineMap collected = BuildLineMap(hwp);
  if (collected.text != truth.text) return {"collected map differs from the map without quirks"};

  LineTextMap updates;
  for (const LineUnit& u : collected.units)
    if (Roll(rng, 3) != 0) {
      updates[u.line] = RandomTranslation(rng, u.text);
      const std::u16string prepared = PrepareReplacement(updates[u.line], u.text);
      if (!prepared.empty() && prepared != u.text) ++result.expected;
    }
  if (Roll(rng, 4) == 0) updates[static_cast<int32_t>(collected.units.size()) + 1] = u"beyond the last line";

  const Snapshot before = TakeSnapshot(host);
  host.SetQuirks(quirks);
  const int32_t applied = HwpTextApplier::Apply(hwp, updates, collected.units);
  const Snapshot after = TakeSnapshot(host);

  std::ostringstream fault;
  if (after.size() != before.size()) fault << "paragraph count " << before.size() << " -> " << after.size() << "; ";
  int changed = 0;
  for (const auto& [key, original] : before) {
    const auto now = after.find(key);
    if (now == after.end()) continue;
    if (now->second == original) continue;
    ++changed;
    std::u16string expected;
    const auto line = lineAt.find(key);
    if (line != lineAt.end()) {
      const auto update = updates.find(line->second->line);
      if (update != updates.end()) expected = PrepareReplacement(update->second, line->second->text);
    }
    if (expected.empty() || now->second != expected)
      fault << "paragraph (" << key.first << "," << key.second << ") " << Show(original) << " became "
            << Show(now->second) << " expected " << (expected.empty() ? "no change" : Show(expected)) << "; ";
  }
  if (applied != changed) fault << "applied=" << applied << " changed=" << changed << "; ";
  if (!fault.str().empty() && std::getenv("LUMORA_TRIAL_TRACE"))
    printf("%s\n", Utf16ToUtf8(ReadApplyChunked(kApplyLastRun, u"Trace")).c_str());
  result.fault = fault.str();
  result.applied = applied;
  return result;
}

// LUMORA_SOAK=1 runs the soak; a larger number is taken as the seed count.
int SeedCount() {
  const char* soak = std::getenv("LUMORA_SOAK");
  if (!soak || !*soak || std::string(soak) == "0") return kNormalSeeds;
  const int asked = std::atoi(soak);
  return asked > 1 ? asked : kSoakSeeds;
}

struct SeedRun {
  int failures = 0;
  long applied = 0;
  long expected = 0;
};

// Runs the seeds (or the one of LUMORA_SEED); `check` adds a fault of its own.
template <class Check>
SeedRun RunSeeds(bool withQuirks, Check check) {
  lumora_test::ScopedRegistry registry;
  if (std::getenv("LUMORA_TRIAL_TRACE")) registry.store().SetValue(kDebugSwitchKey, u"EnableDebug", RegDword(1));
  ResetDebugLogSwitchForTesting();
  SeedRun run;
  const char* only = std::getenv("LUMORA_SEED");
  const int first = only ? std::atoi(only) : 1;
  const int last = only ? first : SeedCount();
  for (int seed = first; seed <= last && run.failures < 5; ++seed) {
    TrialResult trial = RunTrial(static_cast<uint32_t>(seed), withQuirks);
    if (trial.fault.empty()) trial.fault = check(trial);
    run.applied += trial.applied;
    run.expected += trial.expected;
    if (!trial.fault.empty()) {
      ++run.failures;
      ADD_FAILURE() << "seed " << seed << ": " << trial.fault;
    }
  }
  ResetDebugLogSwitchForTesting();
  return run;
}

TEST(ApplyProperty, NeverWritesOverOtherTextOrAppends) {
  const SeedRun run = RunSeeds(true, [](const TrialResult&) { return std::string(); });
  const double share = run.expected ? static_cast<double>(run.applied) / run.expected : 1.0;
  printf("apply property: %d seeds, %d failing, applied %ld of %ld lines (%.3f)\n", SeedCount(), run.failures,
         run.applied, run.expected, share);
  if (!std::getenv("LUMORA_SEED")) {  // one seed is too few for a share
    EXPECT_GE(share, kQuirkAppliedFloor);
  }
}

TEST(ApplyProperty, WithoutQuirksEveryChangedLineIsWritten) {
  const SeedRun run = RunSeeds(false, [](const TrialResult& t) {
    if (t.applied == t.expected) return std::string();
    return "applied " + std::to_string(t.applied) + " of " + std::to_string(t.expected) + " lines";
  });
  EXPECT_GT(run.expected, 0);
  EXPECT_EQ(run.applied, run.expected);
}

}  // namespace
