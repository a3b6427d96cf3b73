// The two formatted-translation actions around the rich pipeline's driver: each
// sets TranslateMode for the driver's call and restores the previous value on
// every exit. The driver is passed in, so the mode handling stands on its own.
#pragma once

class CHwpObject;

using RichDriver = int (*)(CHwpObject&);

// "Translate2 (Lumora)": the driver in mode 0. Returns the driver's result (1).
int RunTranslate2Action(CHwpObject& hwp, RichDriver driver);
// "Vela Translate": the Vela pre-step, then, only when it agrees, the driver in
// mode 1. Returns 1 when the pre-step declines, else the driver's result.
int RunVelaTranslateAction(CHwpObject& hwp, RichDriver driver);
