// The rich appliers over genuine COM: the Windows build of the document code
// styles and links spans of generated documents on the document host exposed as a
// real IDispatch, and the exported document shows exactly what was asked.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>

#include "dochost/com_server_win32.h"
#include "hwp/com_dispatch_win32.h"
#include "support/rich_apply_trial.h"

namespace {

constexpr int kSeeds = 40;
// Seeds the native soak once found failing on quirky hosts (marks taking positions).
constexpr uint32_t kQuirkRegressionSeeds[] = {1080, 1530};

DispatchPtr OverCom(DispatchPtr object) {
  IDispatch* exported = dochost::ExportAsComDispatch(object.get());
  if (!exported) return nullptr;
  DispatchPtr com = WrapComDispatch(exported, ComOwnership::kRetain);
  exported->Release();
  return com;
}

TEST(RichApplyOverCom, PropertyHoldsForFixedSeeds) {
  int operations = 0, refused = 0;
  for (bool quirks : {false, true}) {
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
      const lumora_test::RichTrialResult r = lumora_test::RunRichApplyTrial(seed, quirks, OverCom);
      EXPECT_TRUE(r.fault.empty()) << "seed " << seed << (quirks ? " (quirks)" : "") << ": " << r.fault;
      if (!quirks) {
        EXPECT_EQ(r.refused, 0) << "seed " << seed;
      }
      operations += r.operations;
      refused += r.refused;
    }
  }
  for (uint32_t seed : kQuirkRegressionSeeds) {
    const lumora_test::RichTrialResult r = lumora_test::RunRichApplyTrial(seed, true, OverCom);
    EXPECT_TRUE(r.fault.empty()) << "seed " << seed << " (quirks): " << r.fault;
    operations += r.operations;
    refused += r.refused;
  }
  EXPECT_GT(operations, kSeeds * 2);
  printf("rich apply over COM: %d seeds twice and %d regression seeds, %d requests, %d refused\n", kSeeds,
         static_cast<int>(std::size(kQuirkRegressionSeeds)), operations, refused);
}

}  // namespace
