// Handlers whose work is not in the module yet answer the host with 1 and leave
// the document alone, so every table entry is callable from the first build.
// Each body is replaced where its feature lands.
#include "addin/action_handlers.h"

#include "hwp/hwp_object.h"

int OnUserActionNoOp(CHwpObject&) { return 1; }

int RegisterHostCommands(CHwpObject&) { return 1; }
int OnUserActionTranslate(CHwpObject&) { return 1; }
int OnUserActionTranslate2(CHwpObject&) { return 1; }
int OnUserActionVelaTranslate(CHwpObject&) { return 1; }
int OnUserActionFontSizeUp(CHwpObject&) { return 1; }
int OnUserActionFontSizeDown(CHwpObject&) { return 1; }
int OnUserActionSettings(CHwpObject&) { return 1; }
int OnUserActionPrompt(CHwpObject&) { return 1; }
