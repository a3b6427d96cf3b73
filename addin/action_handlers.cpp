// Handlers whose work is not in the module yet answer the host with 1 and leave
// the document alone, so every table entry is callable. The others live with
// their subsystem (line pipeline, font scaling, host command registration) or,
// for the dialogs, open them through the UI seam.
#include "addin/action_handlers.h"

#include "addin/rich_action_handlers.h"
#include "pipeline/rich/rich_driver.h"

#include "fontscale/font_scaling_action.h"
#include "addin/runtime_stamp.h"
#include "hwp/hwp_object.h"
#include "settings/settings.h"
#include "ui/ui.h"

int OnUserActionNoOp(CHwpObject&) { return 1; }

int OnUserActionTranslate2(CHwpObject& hwp) { return RunTranslate2Action(hwp, OnUserActionTranslate23Core); }
int OnUserActionVelaTranslate(CHwpObject& hwp) { return RunVelaTranslateAction(hwp, OnUserActionTranslate23Core); }
int OnUserActionFontSizeUp(CHwpObject& hwp) { return FontSizeUp(hwp); }
int OnUserActionFontSizeDown(CHwpObject& hwp) { return FontSizeDown(hwp); }

int OnUserActionSettings(CHwpObject&) {
  LogRuntimeStampOnce();
  OpenAISettings settings = LoadSettings();
  // Sign in and Log out save as they act; OK saves the rest.
  if (Ui().RunSettingsDialog(settings)) SaveSettings(settings);
  return 1;
}

int OnUserActionPrompt(CHwpObject&) {
  LogRuntimeStampOnce();
  OpenAISettings settings = LoadSettings();
  std::u16string working = settings.promptSuffix;
  if (Ui().RunPromptDialog(working)) {
    settings.promptSuffix = working;
    SaveSettings(settings);
  }
  return 1;
}
