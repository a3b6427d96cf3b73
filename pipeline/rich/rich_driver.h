// The driver of the two formatted-translation actions ("Translate2 (Lumora)" and
// "Vela Translate", chosen by TranslateMode): it sequences the stages of
// rich_stages.h over one run, moves the progress between them, writes the
// run-level trace values, shows the run's messages and finishes the trace.
#pragma once

#include "hwp/hwp_object.h"

// Runs one formatted translation in the current mode on the UI thread; returns 1
// on every path (errors and Stop included).
int OnUserActionTranslate23Core(CHwpObject& hwp);
