// Handlers whose work is not in the module yet answer the host with 1 and leave
// the document alone, so every table entry is callable. The others live with
// their subsystem (line pipeline, font scaling, host command registration).
#include "addin/action_handlers.h"

#include "addin/rich_action_handlers.h"
#include "pipeline/rich/rich_driver.h"

#include "fontscale/font_scaling_action.h"
#include "hwp/hwp_object.h"

int OnUserActionNoOp(CHwpObject&) { return 1; }

int OnUserActionTranslate2(CHwpObject& hwp) { return RunTranslate2Action(hwp, OnUserActionTranslate23Core); }
int OnUserActionVelaTranslate(CHwpObject& hwp) { return RunVelaTranslateAction(hwp, OnUserActionTranslate23Core); }
int OnUserActionFontSizeUp(CHwpObject& hwp) { return FontSizeUp(hwp); }
int OnUserActionFontSizeDown(CHwpObject& hwp) { return FontSizeDown(hwp); }
int OnUserActionSettings(CHwpObject&) { return 1; }
int OnUserActionPrompt(CHwpObject&) { return 1; }
