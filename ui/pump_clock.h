// PumpMessagesFor for front ends without a native clock: the environment's tick
// count and sleep (Env()).
#pragma once

#include <cstdint>

class UserInterface;

// Pumps once, then sleeps 10 ms and pumps again until `ms` milliseconds have passed.
void PumpForOnEnvironmentClock(UserInterface& ui, uint32_t ms);
