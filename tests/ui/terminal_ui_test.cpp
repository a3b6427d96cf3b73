#include <gtest/gtest.h>
#include <signal.h>

#include <deque>
#include <string>

#include "ui/terminal_ui.h"

namespace {

struct FakeTerminal {
  std::string written;
  std::deque<std::string> input;

  TerminalIo Io(bool terminal, bool interactive) {
    TerminalIo io;
    io.writeError = [this](std::string_view bytes) { written += bytes; };
    io.readLine = [this]() -> std::optional<std::string> {
      if (input.empty()) return std::nullopt;
      std::string line = input.front();
      input.pop_front();
      return line;
    };
    io.errorIsTerminal = terminal;
    io.interactive = interactive;
    io.columns = 80;
    return io;
  }
};

TEST(TerminalUi, MessageBoxesPrintTitleAndTextAndAskOnlyWhenInteractive) {
  struct Case {
    const char* name;
    MessageButtons buttons;
    bool interactive;
    std::deque<std::string> input;
    MessageAnswer answer;
    std::string written;
  };
  const Case cases[] = {
      {"ok", MessageButtons::Ok, true, {}, MessageAnswer::Ok, "Lumora: one\ntwo\n"},
      {"yes", MessageButtons::YesNo, true, {" y"}, MessageAnswer::Yes, "Lumora: one\ntwo [y/N] "},
      {"yes word", MessageButtons::YesNo, true, {"Yes"}, MessageAnswer::Yes, "Lumora: one\ntwo [y/N] "},
      {"no", MessageButtons::YesNo, true, {"n"}, MessageAnswer::No, "Lumora: one\ntwo [y/N] "},
      {"empty means no", MessageButtons::YesNo, true, {""}, MessageAnswer::No, "Lumora: one\ntwo [y/N] "},
      {"end of input", MessageButtons::YesNo, true, {}, MessageAnswer::No, "Lumora: one\ntwo [y/N] "},
      {"not interactive", MessageButtons::YesNo, false, {"y"}, MessageAnswer::No, "Lumora: one\ntwo\n"},
      {"ok cancel", MessageButtons::OkCancel, false, {}, MessageAnswer::Cancel, "Lumora: one\ntwo\n"},
      {"ok cancel yes", MessageButtons::OkCancel, true, {"y"}, MessageAnswer::Ok, "Lumora: one\ntwo [y/N] "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    terminal.input = c.input;
    TerminalUi ui(terminal.Io(false, c.interactive));
    EXPECT_EQ(ui.ShowMessage(u"Lumora", u"one\r\ntwo", MessageIcon::Error, c.buttons), c.answer);
    EXPECT_EQ(terminal.written, c.written);
  }
}

TEST(TerminalUi, PlainProgressPrintsEachNewStatusOnce) {
  FakeTerminal terminal;
  TerminalUi ui(terminal.Io(false, false));
  auto dialog = ui.NewProgressDialog();
  dialog->SetProgress(1, 3, u"before creation");
  ASSERT_TRUE(dialog->CreateAndShow(nullptr));
  dialog->SetProgress(0, 3, u"Collecting");
  dialog->SetProgress(0, 3, u"Collecting");
  dialog->SetProgress(7, 0, u"Applying");
  dialog->RequestStop();
  dialog->RequestStop();
  EXPECT_TRUE(dialog->IsStopRequested());
  dialog->Close();
  EXPECT_EQ(terminal.written,
            "Preparing...\nCollecting  (0/3)\nApplying  (1/1)\nStopping after current step...\n");
  EXPECT_FALSE(dialog->IsStopRequested());
  EXPECT_EQ(dialog->Handle(), nullptr);
}

TEST(TerminalUi, TerminalProgressRedrawsOneLine) {
  FakeTerminal terminal;
  TerminalUi ui(terminal.Io(true, false));
  auto dialog = ui.NewProgressDialog();
  ASSERT_TRUE(dialog->CreateAndShow(nullptr));
  terminal.written.clear();
  dialog->SetProgress(1, 2, u"Processing batches");
  EXPECT_EQ(terminal.written, "\r\x1b[K[" + std::string(15, '#') + std::string(15, '.') + "] Processing batches  (1/2)");
  dialog->Close();
  EXPECT_EQ(terminal.written.back(), '\n');
}

TEST(TerminalUi, CtrlCRequestsStopWhileTheDialogIsOpen) {
  FakeTerminal terminal;
  TerminalUi ui(terminal.Io(false, false));
  auto dialog = ui.NewProgressDialog();
  ASSERT_TRUE(dialog->CreateAndShow(nullptr));
  ASSERT_EQ(raise(SIGINT), 0);
  EXPECT_EQ(PendingInterruptsForTesting(), 1);
  ui.PumpMessages();
  EXPECT_TRUE(dialog->IsStopRequested());
  EXPECT_NE(terminal.written.find("Stopping after current step...\n"), std::string::npos);
  dialog->Close();
  // The previous disposition is back once the dialog is gone.
  struct sigaction current{};
  ASSERT_EQ(sigaction(SIGINT, nullptr, &current), 0);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
  EXPECT_EQ(PendingInterruptsForTesting(), 0);
}

TEST(TerminalUi, ClipboardHoldsTheLastText) {
  FakeTerminal terminal;
  TerminalUi ui(terminal.Io(false, false));
  EXPECT_EQ(ui.ClipboardText(), std::nullopt);
  EXPECT_TRUE(ui.SetClipboardText(u"셀\t값"));
  EXPECT_EQ(ui.ClipboardText(), u"셀\t값");
}

}  // namespace
