// Whether a run translates without the service (the reply is the source with a prefix).
#pragma once

#include "settings/settings.h"

inline constexpr char16_t kFakeModelName[] = u"__fake__";
inline constexpr char16_t kFakeTranslationVariable[] = u"LUMORA_FAKE_TRANSLATION";

// True for the model "__fake__" (any case), else when LUMORA_FAKE_TRANSLATION is
// "1", "true", "yes" or "on" (trimmed, any case).
bool IsFakeTranslationEnabled(const OpenAISettings& settings);
