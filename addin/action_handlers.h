// The perform handlers of the action table. Each runs to completion on the host's
// UI thread and returns the value the host receives (1 on every path).
#pragma once

class CHwpObject;

// Entry 0: the host probes the module with it; nothing happens.
int OnUserActionNoOp(CHwpObject& hwp);
// Entry 1: registers the module's toolbar and command-bar entries with the host.
int RegisterHostCommands(CHwpObject& hwp);
// Entries 2, 3: the line translation pipeline (pipeline/line/translate_action.h).
int OnUserActionTranslate(CHwpObject& hwp);
// Entries 4, 5: the rich-format pipeline as "Translate2 (Lumora)".
int OnUserActionTranslate2(CHwpObject& hwp);
// Entries 6, 7: the rich-format pipeline as "Vela Translate".
int OnUserActionVelaTranslate(CHwpObject& hwp);
// Entries 8 to 11: every character size of the document one step up or down.
int OnUserActionFontSizeUp(CHwpObject& hwp);
int OnUserActionFontSizeDown(CHwpObject& hwp);
// Entries 12 to 15: the settings and translation prompt dialogs.
int OnUserActionSettings(CHwpObject& hwp);
int OnUserActionPrompt(CHwpObject& hwp);
