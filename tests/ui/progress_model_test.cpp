#include <gtest/gtest.h>

#include <climits>

#include "support/scripted_ui.h"
#include "support/test_environment.h"
#include "ui/progress_model.h"
#include "ui/pump_clock.h"
#include "ui/sheen_geometry.h"

namespace {

TEST(ProgressModel, SetProgressClampsPositionAndTotal) {
  struct Case {
    int position, total;
    ProgressStep expected;
    std::u16string status;
  };
  const Case cases[] = {
      {5, 0, {1, 1}, u"Stage  (1/1)"},
      {-3, 9, {0, 9}, u"Stage  (0/9)"},
      {4, 9, {4, 9}, u"Stage  (4/9)"},
      {12, 9, {9, 9}, u"Stage  (9/9)"},
      {0, -5, {0, 1}, u"Stage  (0/1)"},
      {INT_MAX, INT_MIN, {1, 1}, u"Stage  (1/1)"},
  };
  for (const Case& c : cases) {
    const ProgressStep step = ClampProgress(c.position, c.total);
    EXPECT_EQ(step, c.expected) << c.position << "/" << c.total;
    EXPECT_EQ(FormatProgressStatus(u"Stage", step), c.status);
  }
}

TEST(ProgressModel, StopRequestKeepsAnExistingStoppingText) {
  EXPECT_EQ(StatusAfterStopRequest(u"Processing batches  (2/9)"), u"Stopping after current step...");
  EXPECT_EQ(StatusAfterStopRequest(u"Stopping after current step..."), u"Stopping after current step...");
  EXPECT_EQ(StatusAfterStopRequest(u"Stopping: applying  (3/9)"), u"Stopping: applying  (3/9)");
}

TEST(SheenGeometry, SweepsDuring44Of210Ticks) {
  // A bar 300 pixels wide at x = 14: the sheen is 30 pixels and runs from just
  // left of the bar to just right of it.
  struct Case {
    int tick;
    SheenState expected;
  };
  const Case cases[] = {
      {0, {true, 14 - 15}},           {1, {true, 14 + 330 * 1 / 43 - 15}}, {43, {true, 14 + 330 - 15}},
      {44, {false, 14 + 330 - 15}},   {209, {false, 14 + 330 - 15}},       {210, {true, 14 - 15}},
      {210 + 22, {true, 14 + 330 * 22 / 43 - 15}},
  };
  SheenState state;
  int visibleTicks = 0;
  for (int tick = 0; tick < 2 * kSheenCycleTicks; ++tick) {
    state = SheenAtTick(tick, 14, 300, state);
    visibleTicks += state.visible ? 1 : 0;
    for (const Case& c : cases) {
      if (c.tick == tick) {
        EXPECT_EQ(state, c.expected) << tick;
      }
    }
  }
  EXPECT_EQ(visibleTicks, 2 * 44);
  EXPECT_EQ(SheenWidth(300), 30);
}

TEST(SheenGeometry, WidthFillBandAndOverlap) {
  struct WidthCase {
    int width, sheen;
  };
  for (const WidthCase& c : {WidthCase{300, 30}, {100, 24}, {239, 24}, {250, 25}, {0, 24}})
    EXPECT_EQ(SheenWidth(c.width), c.sheen) << c.width;

  struct FillCase {
    int width, position, range, filled;
  };
  for (const FillCase& c : {FillCase{300, 0, 9, 0}, {300, 3, 9, 100}, {300, 9, 9, 300}, {300, 1, 0, 300},
                            {520, 1999999, 2000000, 519}, {300, 20, 9, 300}})
    EXPECT_EQ(FilledWidth(c.width, c.position, c.range), c.filled) << c.position << "/" << c.range;

  struct BandCase {
    int height, band;
  };
  for (const BandCase& c : {BandCase{28, 9}, {6, 2}, {3, 2}, {0, 2}}) EXPECT_EQ(HighlightBandHeight(c.height), c.band);

  struct OverlapCase {
    SheenState sheen;
    int filled;
    HorizontalSpan span;
  };
  const OverlapCase overlaps[] = {
      {{true, 100}, 300, {85, 115}},  // inside the fill
      {{true, 100}, 90, {85, 90}},    // cut at the fill's end
      {{true, -1}, 300, {0, 14}},     // cut at the bar's left edge
      {{true, 200}, 90, {}},          // beyond the fill
      {{false, 100}, 300, {}},        // hidden
      {{true, 100}, 0, {}},           // nothing filled
  };
  for (const OverlapCase& c : overlaps) EXPECT_EQ(SheenOverFill(c.sheen, 0, 300, c.filled), c.span) << c.sheen.centerX;
}

TEST(ScriptedUi, AnswersAsToldAndRecordsEverything) {
  lumora_test::ScopedUi scoped;
  lumora_test::ScriptedUi& ui = scoped.ui();
  ui.answers = {MessageAnswer::Yes};
  EXPECT_EQ(ShowMessageBox(u"Redaction Rules", u"Reset?", MessageIcon::Warning, MessageButtons::YesNo),
            MessageAnswer::Yes);
  EXPECT_EQ(ShowMessageBox(u"Redaction Rules", u"Again?", MessageIcon::Warning, MessageButtons::YesNo),
            MessageAnswer::No);
  EXPECT_EQ(ShowMessageBox(u"Lumora", u"Done", MessageIcon::Information), MessageAnswer::Ok);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[1].text, u"Again?");
  EXPECT_EQ(ui.messages[2].icon, MessageIcon::Information);

  ui.stopAtPump = 2;
  auto dialog = Ui().NewProgressDialog();
  dialog->SetProgress(1, 2, u"ignored before creation");
  ASSERT_TRUE(dialog->CreateAndShow(Ui().MainWindow()));
  dialog->SetProgress(5, 0, u"Collecting");
  PumpMessages();
  EXPECT_FALSE(dialog->IsStopRequested());
  PumpMessagesFor(60);
  EXPECT_TRUE(dialog->IsStopRequested());
  dialog->Close();
  EXPECT_FALSE(dialog->IsStopRequested());
  ASSERT_EQ(ui.progress.size(), 4u);
  EXPECT_EQ(ui.progress[1].status, u"Collecting  (1/1)");
  EXPECT_EQ(ui.progress[2].kind, lumora_test::ProgressEventKind::Stop);
  EXPECT_EQ(ui.progress[3].kind, lumora_test::ProgressEventKind::Close);
  EXPECT_EQ(ui.pumpWaits, std::vector<uint32_t>{60});
}

TEST(PumpClock, PumpsUntilTheTimeHasPassed) {
  lumora_test::ScopedEnvironment clock;
  struct Case {
    uint64_t startTicks;
    uint32_t ms;
    int pumps;
  };
  // The start sits just below a 32-bit wrap in the last case.
  for (const Case& c : {Case{1000, 0, 1}, {1000, 60, 7}, {1000, 5, 2}, {0xFFFFFFF0ull, 30, 4}}) {
    lumora_test::ScriptedUi ui;
    clock.env().ticks = c.startTicks;
    PumpForOnEnvironmentClock(ui, c.ms);
    EXPECT_EQ(ui.pumpCount, c.pumps) << c.ms;
  }
}

}  // namespace
