// Caret helpers: the forms of the scan-position move and the position capture.
#include <gtest/gtest.h>

#include "hwp/hwp_actions.h"
#include "support/scripted_host.h"

namespace {

using lumora_test::ScriptedHost;
using lumora_test::ScriptedPosSet;

TEST(MoveToScanPos, TriesFourFormsBeforeGivingUp) {
  for (int failures = 0; failures <= 4; ++failures) {
    auto host = MakeRef<ScriptedHost>();
    host->scanPos = HwpPos{0, 3, 7};
    host->moveScanFailures = failures;
    CHwpObject hwp(host.get());
    EXPECT_EQ(MoveToScanPos(hwp), failures < 4) << failures;
    EXPECT_EQ(host->caret == (HwpPos{0, 3, 7}), failures < 4);
  }
}

struct CaptureCase {
  bool noPosSet, cloneFails;
  const char16_t* log;
};

TEST(CapturePosSet, HandsOutACloneAndReleasesTheHostsSet) {
  const CaptureCase cases[] = {
      {false, false, u""},
      {true, false, u"    GetPosBySet returned null\r\n"},
      {false, true, u"    GetPosBySet.Clone() failed\r\n"},
  };
  for (const CaptureCase& c : cases) {
    auto host = MakeRef<ScriptedHost>();
    host->noPosSet = c.noPosSet;
    host->cloneFails = c.cloneFails;
    CHwpObject hwp(host.get());
    std::u16string log;
    DispatchPtr set = CapturePosSet(hwp, log);
    EXPECT_EQ(static_cast<bool>(set), !c.noPosSet && !c.cloneFails);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(ScriptedPosSet::live, set ? 1 : 0) << "only the clone stays alive";
  }
}

TEST(MoveToDocumentStart, FallsBackToRunActionsWhenTheMovesFail) {
  for (const bool fail : {false, true}) {
    auto host = MakeRef<ScriptedHost>();
    host->fixedMovesFail = fail;
    CHwpObject hwp(host.get());
    MoveToDocumentStart(hwp);
    const std::vector<std::u16string> expected =
        fail ? std::vector<std::u16string>{u"Cancel", u"MoveRootList", u"MoveDocBegin"}
             : std::vector<std::u16string>{u"Cancel"};
    EXPECT_EQ(host->runs, expected);
  }
}

}  // namespace
