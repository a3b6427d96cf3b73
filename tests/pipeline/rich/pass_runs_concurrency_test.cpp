// Both passes with five requests in flight against a service whose latency is
// random (drawn per request from a fixed seed): the first five requests are held
// together at a gate until all five wait there, and the first unit's request is
// held until every other one has arrived, so it finishes out of order for certain.
// Every outcome must still land on its own unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_run_fixture.h"

namespace pass_run_test {
namespace {

using lumora_test::ArmFault;
using lumora_test::Control;
using lumora_test::HeldAt;
using lumora_test::ReleaseGate;
using lumora_test::RequestCount;

// Holds the first request (the one holding `firstMarker`) at "last" and the next
// four at "wave"; releases "wave" once five wait at once and "last" once `total`
// requests have arrived. The pump of the run drives it.
class OutOfOrderService {
 public:
  OutOfOrderService(std::u16string path, std::u16string_view firstMarker, int total)
      : path_(std::move(path)), total_(total) {
    Control(u"latency", Format16(uR"({"random_ms":[0,40],"seed":7,"per_request":true,"paths":["%s"]})",
                                 path_.c_str()));
    ArmFault(Format16(uR"({"path":"%s","kind":"hold","gate":"last","match":"%s"})", path_.c_str(),
                      std::u16string(firstMarker).c_str()));
    ArmFault(Format16(uR"({"path":"%s","kind":"hold","gate":"wave","times":4})", path_.c_str()));
  }

  void OnPump() {
    if (!waveReleased_ && HeldAt(u"wave") == 4 && HeldAt(u"last") == 1) {
      fiveHeldAtOnce = true;
      ReleaseGate(u"wave");
      waveReleased_ = true;
    }
    if (waveReleased_ && !lastReleased_ && RequestCount(path_) == total_) {
      ReleaseGate(u"last");
      lastReleased_ = true;
    }
  }

  int MostInFlight() const {
    const std::string figure = NarrowAscii(JsonGetString(Control(u"in_flight?path=" + path_), u"max"));
    return figure.empty() ? -1 : std::stoi(figure);
  }

  bool fiveHeldAtOnce = false;

 private:
  std::u16string path_;
  int total_;
  bool waveReleased_ = false;
  bool lastReleased_ = false;
};

TEST_F(PassRunTest, Pass1BatchesLandByIndexWhateverTheirOrder) {
  std::vector<RichUnit> units = PlainUnits(250);
  units[0].pass1InputText = u"FirstBatchMarker opens the document";
  const std::vector<RichUnit> before = units;
  OutOfOrderService service(kPass1Path, u"FirstBatchMarker", 10);
  RichRun& run = NewRun(kLm2, std::move(units));
  ui_.onPump = [&] { service.OnPump(); };
  ASSERT_TRUE(RunPass1(run).Ok());
  ui_.onPump = nullptr;

  EXPECT_TRUE(service.fiveHeldAtOnce);
  EXPECT_EQ(service.MostInFlight(), 5);
  EXPECT_EQ(RequestCount(kPass1Path), 10);
  for (size_t i = 0; i < run.units.size(); ++i)
    ASSERT_EQ(run.units[i].lockedTranslation, Translated(before[i].pass1InputText)) << i;
}

TEST_F(PassRunTest, Pass2OutcomesLandOnTheirUnitsWhateverTheirOrder) {
  std::vector<RichUnit> units;
  for (int i = 0; i < 14; ++i) units.push_back(BoldFirstWordUnit(i + 1, Format16(u"Marker%d carries line %d", i, i)));
  units.push_back(PlainUnit(15, u"Plain line stays"));
  for (RichUnit& u : units) u.lockedTranslation = Translated(u.pass1InputText);
  OutOfOrderService service(kPass2Path, Translated(u"Marker0 "), 14);
  RichRun& run = NewRun(kLm2, std::move(units));
  ui_.onPump = [&] { service.OnPump(); };
  ASSERT_TRUE(RunPass2(run).Ok());
  ui_.onPump = nullptr;

  EXPECT_TRUE(service.fiveHeldAtOnce);
  EXPECT_EQ(service.MostInFlight(), 5);
  EXPECT_EQ(run.pass2ExecutedCount, 14u);
  EXPECT_EQ(run.pass2RejectCount, 0u);
  for (int i = 0; i < 14; ++i) {
    const RichUnit& u = run.units[static_cast<size_t>(i)];
    EXPECT_TRUE(u.pass2Accepted) << i;
    EXPECT_EQ(u.pass3SourceText,
              u"<b>" + Translated(Format16(u"Marker%d", i)) + u"</b>" + Translated(Format16(u" carries line %d", i)))
        << i;
  }
  EXPECT_EQ(run.units[14].pass3SourceText, run.units[14].lockedTranslation);
}

}  // namespace
}  // namespace pass_run_test
