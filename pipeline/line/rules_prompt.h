// The redaction rules of a translate run: the stored rules, or, when they cannot
// be read, none after the user agreed to reset them. Shared by every translate action.
#pragma once

#include "settings/redaction.h"

// False when the user declined the reset (or the reset failed): the run ends.
bool LoadRulesWithResetPrompt(RedactionRules& rules);
