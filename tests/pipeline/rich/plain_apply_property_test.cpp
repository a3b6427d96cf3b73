// Over a fixed list of seeds: a generated document (tables, text boxes, links,
// highlights, duplicate paragraphs, a paragraph that opens with a link) on a host
// with random quirks, pseudo-translated plans, sometimes a bulk apply that writes
// nothing; after the apply, verification, repair and rebind every unit's paragraph
// holds its plan's text, every unit is bound to it, and nothing else changed.
// LUMORA_SOAK=1 (or a seed count) widens the run; LUMORA_SEED=n replays one seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "common/text.h"
#include "dochost/doc_builder.h"
#include "dochost/doc_generator.h"
#include "dochost/document_host.h"
#include "hwp/hwp_object.h"
#include "markup/semantic_spans.h"
#include "support/plain_apply_check.h"
#include "support/test_environment.h"

namespace {

constexpr int kNormalSeeds = 60;
constexpr int kSoakSeeds = 2000;

int SeedCount() {
  const char* soak = std::getenv("LUMORA_SOAK");
  if (!soak || !*soak || std::string(soak) == "0") return kNormalSeeds;
  const int asked = std::atoi(soak);
  return asked > 1 ? asked : kSoakSeeds;
}

int Roll(std::mt19937& rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

dochost::Quirks RandomQuirks(std::mt19937& rng, uint32_t seed) {
  dochost::Quirks q;
  q.seed = seed;
  q.setPosStrayPercent = Roll(rng, 2) ? 30 : 0;
  q.globalExecuteReportsFailure = Roll(rng, 2);
  q.insertNbspPercent = Roll(rng, 2) ? 40 : 0;
  q.dropSpaceAfterLink = Roll(rng, 2);
  q.marksOccupyPosition = Roll(rng, 3) == 0;
  q.stalePosSets = Roll(rng, 2);
  q.findWraps = Roll(rng, 2);
  q.noGetSelectedPos = Roll(rng, 3) == 0;
  return q;
}

dochost::Document SeedDocument(std::mt19937& rng, uint32_t seed) {
  dochost::GeneratorOptions o;
  o.seed = seed;
  o.paragraphs = 4 + Roll(rng, 10);
  dochost::Document doc = dochost::GenerateDocument(o);
  dochost::AddParagraph(doc, 0, u"twin words twin");
  const int32_t p = dochost::AddParagraph(doc, 0);
  dochost::AppendLink(doc.lists[0].paras[p], u"Click here", "https\\://example.com/x;1;0;0;");
  dochost::AppendText(doc.lists[0].paras[p], u" to read on", 0);
  dochost::AddParagraph(doc, 0, u"twin words twin");
  return doc;
}

UnitPlan Plan(const LineUnit& unit) {
  UnitPlan plan;
  plan.finalVisibleText = lumora_test::PseudoTranslate(unit.text);
  if (unit.text.rfind(u"Click here", 0) == 0)
    plan.semanticSpans = {SemanticSpan{0, 10, kSemanticLink, u"https://example.com/x"}};
  return plan;
}

TEST(PlainApplyProperty, EveryPlanEndsInItsOwnParagraphOnQuirkyHosts) {
  lumora_test::ScopedRegistry registry;
  const char* only = std::getenv("LUMORA_SEED");
  const int first = only ? std::atoi(only) : 1;
  const int last = only ? first : SeedCount();
  int failures = 0, units = 0, repairedRuns = 0;
  for (int seed = first; seed <= last && failures < 5; ++seed) {
    std::mt19937 rng(static_cast<uint32_t>(seed));
    dochost::DocumentHost host;
    host.SetDocument(SeedDocument(rng, static_cast<uint32_t>(seed)));
    host.SetQuirks(RandomQuirks(rng, static_cast<uint32_t>(seed)));
    DispatchPtr object = host.HwpObject();
    CHwpObject hwp(object.get());
    const lumora_test::ParagraphExport before = lumora_test::ExportParagraphs(host);
    RichRun run(hwp, seed % 2);
    run.units = lumora_test::PlanDocument(hwp, Plan);
    // Now and then the snapshots' texts no longer match: the bulk apply writes
    // nothing and every unit goes through repair.
    const bool refused = Roll(rng, 4) == 0;
    if (refused) {
      for (RichUnit& u : run.units) u.unit.text += u" *";
      ++repairedRuns;
    }
    const lumora_test::PlainApplyOutcome out = lumora_test::RunPlainApply(run);
    if (refused)
      for (RichUnit& u : run.units) u.unit.text.resize(u.unit.text.size() - 2);
    units += static_cast<int>(run.units.size());
    std::string fault;
    if (!out.applyResult.Ok()) fault = "apply failed: " + Utf16ToUtf8(out.applyResult.message);
    else if (!out.collected) fault = "the document could not be collected again";
    else fault = lumora_test::CheckAppliedDocument(host, before, run, out.rebound, true);
    if (refused && fault.empty() && run.appliedLineCount != 0) fault = "the refused bulk apply wrote lines";
    if (fault.empty()) continue;
    ++failures;
    ADD_FAILURE() << "seed " << seed << ": " << fault;
  }
  printf("plain apply property: seeds %d..%d, %d units, %d runs through repair, %d failing\n", first, last, units,
         repairedRuns, failures);
}

}  // namespace
