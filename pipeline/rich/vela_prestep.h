// The step before a "Vela Translate" run: the account must be usable, and the
// target language is confirmed once per document while the module is loaded.
#pragma once

#include <string>
#include <string_view>

#include "hwp/hwp_object.h"

// True when the run may start. Asks for sign-in (settings dialog) or reports an
// unreachable service, finds the active document's key and, for a document not
// confirmed before, asks for the target language and saves the choice.
bool RunVelaPreStep(CHwpObject& hwp);

// The active document's key: its id, else its name, else the file-name part of its
// path, each trimmed; empty when there is no document or nothing names it.
std::u16string ActiveDocumentKey(CHwpObject& hwp);

// The process-wide set of documents whose target language was confirmed; keys
// compare ignoring case and the set only grows while the module is loaded.
bool IsConfirmedDocument(std::u16string_view key);
void AddConfirmedDocument(std::u16string_view key);
// Empties the set (tests only).
void ResetConfirmedDocumentsForTesting();
