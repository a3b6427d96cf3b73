// The prompt command: the prompt suffix of the settings record, shown, set, cleared
// or edited in the user's editor. Stored text has "\r\n" line pairs, as the
// Translation Prompt dialog stores what is typed into it.
#include <cstdio>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/text_editor.h"
#include "common/text.h"
#include "settings/settings.h"
#include "settings/text_util.h"

namespace {

constexpr char kPromptHelp[] =
    "Usage: lumora prompt show\n"
    "       lumora prompt edit\n"
    "       lumora prompt set TEXT\n"
    "       lumora prompt clear\n"
    "\n"
    "The translation prompt: instructions sent after the fixed direction header of\n"
    "every translation request. While it is set, 'lumora translate' uses it instead\n"
    "of the target-language direction.\n"
    "\n"
    "  show    print the prompt (nothing when none is set)\n"
    "  edit    open the prompt in $VISUAL, else $EDITOR, else vi; the saved text is\n"
    "          stored when the editor exits with status 0 (otherwise nothing is)\n"
    "  set     store TEXT as the prompt\n"
    "  clear   remove the prompt\n"
    "\n"
    "Put -- before a TEXT that begins with a dash.\n";

bool DecodeText(const std::string& utf8, std::u16string& text) {
  return DecodeUtf8Strict({reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()}, text);
}

// Stores the suffix alone; the other options are saved as they are now stored.
void StorePromptSuffix(const std::u16string& suffix) {
  OpenAISettings s = LoadSettings();
  s.promptSuffix = suffix;
  SaveTranslationOptions(s);
}

std::string StoredPromptForEditor() { return ToEditorLines(Utf16ToUtf8(LoadSettings().promptSuffix)); }

int ShowPrompt() {
  const std::string text = StoredPromptForEditor();
  if (text.empty()) {
    std::fprintf(stderr, "No prompt is set.\n");
    return kExitOk;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (text.back() != '\n') std::fputc('\n', stdout);
  return kExitOk;
}

int SetPrompt(const std::string& value) {
  std::u16string text;
  if (!DecodeText(FromEditorLines(value), text)) return UsageError("prompt", "TEXT is not valid UTF-8");
  StorePromptSuffix(text);
  std::printf("Prompt set.\n");
  return kExitOk;
}

int ClearPrompt() {
  StorePromptSuffix(u"");
  std::printf("Prompt cleared.\n");
  return kExitOk;
}

// The file ends with a line break as editors expect; one final break is removed
// again, so a prompt survives an edit that changes nothing else.
int EditPrompt() {
  const std::string stored = StoredPromptForEditor();
  const std::string file = stored.empty() ? stored : stored + "\n";
  const EditorResult edited = EditText(file, ".txt");
  if (!edited.ok) return RunError(edited.error + "; the prompt was not changed");
  if (edited.text == file) {
    std::printf("Prompt unchanged.\n");
    return kExitOk;
  }
  std::string text = edited.text;
  if (text.ends_with("\r\n")) text.resize(text.size() - 2);
  else if (text.ends_with('\n')) text.pop_back();
  std::u16string suffix;
  if (!DecodeText(FromEditorLines(text), suffix))
    return RunError("the edited text is not valid UTF-8; the prompt was not changed");
  StorePromptSuffix(suffix);
  std::printf(suffix.empty() ? "Prompt cleared.\n" : "Prompt saved.\n");
  return kExitOk;
}

}  // namespace

int RunPromptCommand(CommandArgs args) {
  const ParsedArgs parsed = ParseArgs(args, {});
  if (parsed.help) return PrintHelp(kPromptHelp);
  if (!parsed.error.empty()) return UsageError("prompt", parsed.error);
  const auto& words = parsed.positional;
  const std::string sub = words.empty() ? "" : words[0];
  if (sub == "set") {
    if (words.size() != 2) return UsageError("prompt", "expected: prompt set TEXT");
    return SetPrompt(words[1]);
  }
  if (sub == "show" || sub == "edit" || sub == "clear") {
    if (words.size() != 1) return UsageError("prompt", "unexpected operand '" + words[1] + "' after '" + sub + "'");
    return sub == "show" ? ShowPrompt() : sub == "edit" ? EditPrompt() : ClearPrompt();
  }
  return UsageError("prompt", sub.empty() ? "expected show, edit, set or clear" : "unknown subcommand '" + sub + "'");
}
