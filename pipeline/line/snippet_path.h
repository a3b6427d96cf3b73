// The exact-selection path: a short selection inside one paragraph translated as
// one snippet and written over the selection, or by line when that fails.
#pragma once

#include <string>
#include <string_view>

#include "pipeline/line/line_run.h"

inline constexpr int kSnippetAttempts = 3;

// Runs after the session check with the progress dialog open; ends with it closed.
void TranslateSnippet(LineRun& run);
// The snippet prompt: target-language form when the trimmed suffix is empty, else
// the instruction form with the suffix; the placeholder sentence when `redacted`.
std::u16string BuildSnippetPrompt(std::u16string_view targetLanguage, std::u16string_view promptSuffix,
                                  bool redacted, std::u16string_view selectedText);
// The reply itself, or the first non-empty Line-N record text when it carries one.
std::u16string SnippetTranslationFromReply(std::u16string_view outputText);
// Writes the translation into the document line the selection maps to; false with
// the reason when that cannot be done.
bool ReplaceSnippetByLine(LineRun& run, std::u16string_view selectedText, std::u16string_view translation,
                          std::u16string& reason);
