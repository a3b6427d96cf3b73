// The handler of the action "Translate (Lumora)": the whole document, the lines a
// selection touches, or an exact short selection, translated in place.
#pragma once

#include "hwp/hwp_object.h"

// Runs one translation on the UI thread; returns 1 on every path (errors and Stop included).
int OnUserActionTranslate(CHwpObject& hwp);
