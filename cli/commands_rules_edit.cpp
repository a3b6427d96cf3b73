// "lumora rules edit": the redaction rules as .env text in the user's editor. A text
// that does not import is opened again with the error on top; the rules are stored
// only when the text imports cleanly.
#include <cstdio>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/text_editor.h"
#include "common/text.h"
#include "settings/redaction_rules.h"
#include "settings/text_util.h"

namespace {

// The first line of a file opened again after a failed import.
constexpr char kErrorMarker[] = "# lumora: ";

// `text` without the error lines this command put on top of it.
std::string WithoutErrorLines(std::string text) {
  while (text.starts_with(kErrorMarker)) {
    const size_t end = text.find('\n');
    text.erase(0, end == std::string::npos ? text.size() : end + 1);
  }
  return text;
}

std::string WithErrorLine(const std::string& text, const std::string& error) {
  return std::string(kErrorMarker) + error + " Fix the rules and save, or quit without saving to keep the stored rules.\n" +
         WithoutErrorLines(text);
}

// Imports the saved file as it stands (comment lines are skipped), so the line
// numbers of an error are the lines the user saw.
bool ImportEditedRules(const std::string& utf8, RedactionRules& rules, std::string& error) {
  std::u16string text, importError;
  if (!DecodeUtf8Strict({reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()}, text)) {
    error = "The text is not valid UTF-8.";
    return false;
  }
  if (ImportRulesEnv(text, rules, importError)) return true;
  error = Utf16ToUtf8(importError);
  return false;
}

int StoreRules(const RedactionRules& rules) {
  std::u16string error;
  if (!SaveRedactionRules(rules, error)) return RunError(Utf16ToUtf8(error) + "; the rules were not changed");
  std::printf("Saved %zu rule(s); e-mail detection %s.\n", rules.rules.size(), rules.autoRedactEmail ? "on" : "off");
  return kExitOk;
}

}  // namespace

int RunRulesEdit() {
  RedactionRules rules;
  std::u16string loadError;
  if (!LoadRedactionRules(rules, loadError))
    return RunError(Utf16ToUtf8(loadError) + " ('lumora rules reset' deletes the stored rules)");
  std::string file = ToEditorLines(Utf16ToUtf8(ExportRulesEnv(rules)));
  std::string lastError;
  for (;;) {
    const EditorResult edited = EditText(file, ".env");
    if (!edited.ok) return RunError(edited.error + "; the rules were not changed");
    if (edited.text == file) {
      if (lastError.empty()) {
        std::printf("Rules unchanged.\n");
        return kExitOk;
      }
      return RunError("import failed: " + lastError + " The rules were not changed.");
    }
    if (ImportEditedRules(edited.text, rules, lastError)) return StoreRules(rules);
    std::fprintf(stderr, "lumora: import failed: %s Opening the editor again.\n", lastError.c_str());
    file = WithErrorLine(edited.text, lastError);
  }
}
