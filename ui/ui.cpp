#include "ui/ui.h"

#include <atomic>

namespace {
std::atomic<UserInterface*> g_override{nullptr};
}

UserInterface& Ui() {
  if (UserInterface* o = g_override.load()) return *o;
  static std::unique_ptr<UserInterface> platform = MakePlatformUi();
  return *platform;
}

UserInterface* SetUiOverride(UserInterface* ui) { return g_override.exchange(ui); }

MessageAnswer ShowMessageBox(std::u16string_view title, std::u16string_view text, MessageIcon icon,
                             MessageButtons buttons) {
  return Ui().ShowMessage(title, text, icon, buttons);
}

bool PumpMessages() { return Ui().PumpMessages(); }

void PumpMessagesFor(uint32_t ms) { Ui().PumpMessagesFor(ms); }
