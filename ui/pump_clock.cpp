#include "ui/pump_clock.h"

#include "platform/env.h"
#include "ui/ui.h"

namespace {
constexpr uint32_t kPumpSleepMs = 10;
}

void PumpForOnEnvironmentClock(UserInterface& ui, uint32_t ms) {
  Environment& env = Env();
  // A 32-bit tick count compared by difference, so that a wrap does not matter.
  const auto start = static_cast<uint32_t>(env.TickCount64());
  ui.PumpMessages();
  while (static_cast<uint32_t>(env.TickCount64()) - start < ms) {
    env.SleepMs(kPumpSleepMs);
    ui.PumpMessages();
  }
}
