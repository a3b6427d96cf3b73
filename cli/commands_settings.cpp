// The settings commands: config (the translation options of the settings record),
// rules (the stored redaction rules in their .env form) and actions (the table).
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "addin/action_table.h"
#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/text_editor.h"
#include "common/byte_text.h"
#include "common/text.h"
#include "service/http.h"
#include "settings/redaction_rules.h"
#include "settings/settings.h"
#include "settings/text_util.h"
#include "ui/language_list.h"

namespace {

// Printed on stdout by 'lumora config --help'. The key names listed here are the exact strings
// SetConfig compares against, so renaming a key means changing both. The range 1 to 1000 is
// written out here and in SetConfig's error message; it is not taken from kMaxBatchSize.
constexpr char kConfigHelp[] =
    "Usage: lumora config show\n"
    "       lumora config set KEY VALUE\n"
    "       lumora config languages     (the target languages, one a line)\n"
    "\n"
    "Shows or changes the translation settings kept for this user.\n"
    "\n"
    "Keys:\n"
    "  target-language   language the text is translated into (default English):\n"
    "                    one of the 28 names of 'lumora config languages', in any\n"
    "                    letter case, or Chinese, Simplified Chinese, Traditional\n"
    "                    Chinese, Portuguese\n"
    "  batch-size        lines per request, 1 to 1000 (default 25)\n"
    "  model             model name the service uses (__fake__: translate offline)\n"
    "  api-base-url      service address, http:// or https:// (empty: the default;\n"
    "                    LUMORA_API_BASE_URL applies while none is set)\n"
    "  prompt-suffix     extra instruction sent with every request (see also\n"
    "                    'lumora prompt')\n";

// The subcommand names and operand counts shown here match the word-count checks in
// RunRulesCommand.
constexpr char kRulesHelp[] =
    "Usage: lumora rules show\n"
    "       lumora rules edit\n"
    "       lumora rules import FILE     (FILE may be - for stdin)\n"
    "       lumora rules export [FILE]   (default: stdout)\n"
    "       lumora rules reset\n"
    "\n"
    "Redaction rules replace sensitive text by placeholders before anything is sent\n"
    "and put it back in the result. The text form has one line\n"
    "AUTO_REDACT_EMAIL=true|false, then one match=replacement line per rule\n"
    "(\\= \\n \\r \\\\ escape those characters); lines starting with # are\n"
    "comments. Import replaces every rule.\n"
    "\n"
    "edit opens that text in $VISUAL, else $EDITOR, else vi. The rules are stored\n"
    "when the saved text imports cleanly; when it does not, the editor opens again\n"
    "with the error on the first line. Quitting without saving, or an editor that\n"
    "exits with a non-zero status, stores nothing.\n";

// The count of actions is written out in this text, while RunActionsCommand prints
// kUserActionCount rows.
constexpr char kActionsHelp[] =
    "Usage: lumora actions\n"
    "\n"
    "Lists the sixteen actions of the add-in as the word processor sees them: table\n"
    "entry, identifier, image cell and what the action does.\n";

// What each table entry does, in table order.
constexpr const char* kActionNames[kUserActionCount] = {
    "no-op: the word processor's probe; does nothing",
    "register: adds the Lumora toolbar and command-bar buttons to the word processor",
    "Translate (Lumora): the document or selection translated line by line (lumora translate)",
    "Translate (Lumora): the document or selection translated line by line (lumora translate)",
    "Translate2 (Lumora): translated keeping bold, colours, links, scripts and marker pens (lumora translate2)",
    "Translate2 (Lumora): translated keeping bold, colours, links, scripts and marker pens (lumora translate2)",
    "Vela Translate: target language confirmed once per document, then translated keeping the formatting "
    "(lumora vela-translate)",
    "Vela Translate: target language confirmed once per document, then translated keeping the formatting "
    "(lumora vela-translate)",
    "Font Size Up: every character size one step larger (lumora font-size up)",
    "Font Size Up: every character size one step larger (lumora font-size up)",
    "Font Size Down: every character size one step smaller (lumora font-size down)",
    "Font Size Down: every character size one step smaller (lumora font-size down)",
    "Lumora Settings: account sign-in, target language and service (lumora login, lumora config)",
    "Lumora Settings: account sign-in, target language and service (lumora login, lumora config)",
    "Translation Prompt: the instruction added to every translation (lumora prompt)",
    "Translation Prompt: the instruction added to every translation (lumora prompt)",
};

// Shorthand for Utf16ToUtf8, used for every settings string that goes to printf or into an error
// message.
std::string Narrow(const std::u16string& text) { return Utf16ToUtf8(text); }

// Reads the settings record once and prints each key under the name SetConfig accepts. It adds the
// address that is actually in effect and an account line. The access token itself is never
// printed, only whether one is stored.
int ShowConfig() {
  const OpenAISettings s = LoadSettings();
  std::printf("target-language = %s\n", Narrow(s.targetLanguage).c_str());
  std::printf("batch-size      = %u\n", s.batchSize);
  std::printf("model           = %s\n", Narrow(s.model).c_str());
  std::printf("api-base-url    = %s\n", Narrow(s.apiBaseUrl).c_str());
  // ChooseBaseUrl decides between the stored address and whatever it falls back to. When it
  // reports an error, no address is in effect, and its error text is shown in place of one.
  const BaseUrlChoice base = ChooseBaseUrl(s);
  if (base.error.empty())
    std::printf("                  (in effect: %s)\n", Narrow(base.url).c_str());
  else
    std::printf("                  (in effect: none; %s)\n", Narrow(base.error).c_str());
  std::printf("prompt-suffix   = %s\n", Narrow(s.promptSuffix).c_str());
  // Shows '(none)' when no e-mail is stored. ' (signed in)' is appended whenever an access token
  // is stored, without asking the service whether it is still valid.
  std::printf("account         = %s%s\n", s.accountEmail.empty() ? "(none)" : Narrow(s.accountEmail).c_str(),
              s.accessToken.empty() ? "" : " (signed in)");
  return kExitOk;
}

// The list names and their aliases, for the error that rejects any other name.
std::string AcceptedLanguages() {
  // Each list name is followed by ', ', so the alias clause closes the sentence after the last
  // name.
  std::string out;
  for (std::u16string_view name : kLanguageNames) out += Narrow(std::u16string(name)) + ", ";
  return out + "or the aliases Chinese, Simplified Chinese, Traditional Chinese, Portuguese (any letter case)";
}

bool ParseBatchSize(const std::string& text, uint32_t& value) {
  // from_chars must use up the whole text and the result must lie in range. '25' passes; '25x', '
  // 25', '+5', '', '0' and a number too big for uint32_t fail. A number that parses but is over
  // kMaxBatchSize has already been written into value, but SetConfig then returns before saving,
  // so the changed record is discarded.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 1 && value <= kMaxBatchSize;
}

int SetConfig(const std::string& key, const std::string& value) {
  // Loads the whole record and changes only the field named by key. Every rejected value returns a
  // usage error before SaveTranslationOptions runs, so a bad 'set' leaves the stored settings as
  // they were.
  OpenAISettings s = LoadSettings();
  // Converted up front for every key; batch-size is parsed from the raw UTF-8 value instead.
  const std::u16string wide = Utf8ToUtf16(value);
  if (key == "target-language") {
    // Empty is the default, English; any other name must be one the tool knows.
    if (!TrimBlanks(wide).empty() && !IsKnownLanguageName(wide))
      return UsageError("config", "unknown target language '" + value + "'; accepted: " + AcceptedLanguages());
    // Reached for an empty or blank value and for any known name or alias; NormalizeLanguageName
    // decides the form that is stored.
    s.targetLanguage = NormalizeLanguageName(wide);
  } else if (key == "batch-size") {
    if (!ParseBatchSize(value, s.batchSize))
      return UsageError("config", "batch-size must be a whole number from 1 to 1000, not '" + value + "'");
  } else if (key == "model") {
    s.model = wide;
  } else if (key == "api-base-url") {
    // An empty value clears the stored address, so ChooseBaseUrl's fallback applies. The check
    // trims blanks, but the untrimmed text is what gets stored.
    if (!value.empty() && !IsUsableBaseUrl(TrimBlanks(wide)))
      return UsageError("config", "'" + value + "' is not an http:// or https:// address");
    s.apiBaseUrl = wide;
  } else if (key == "prompt-suffix") {
    s.promptSuffix = Utf8ToUtf16(FromEditorLines(value));  // "\r\n" pairs, as 'prompt set' stores
  } else {
    // An unknown key is rejected only after the record has been loaded; nothing is saved.
    return UsageError("config", "unknown key '" + key + "'");
  }
  // Only the options: a run in another window may be renewing the tokens meanwhile.
  SaveTranslationOptions(s);
  // Echoes the key as typed, e.g. 'batch-size set.'.
  std::printf("%s set.\n", key.c_str());
  return kExitOk;
}

// '-' reads all of standard input. Any other path is opened in binary mode, so no bytes are
// changed before DecodeTextFileBytes checks them. Its result in text is what ImportRules converts
// with Utf8ToUtf16.
bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
  std::ostringstream bytes;
  if (path == "-") {
    bytes << std::cin.rdbuf();
  } else {
    // Checked before opening, so a directory gets its own message rather than whatever opening or
    // reading it would report.
    if (std::filesystem::is_directory(path)) {
      error = "cannot read '" + path + "': it is a directory";
      return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "cannot open '" + path + "': " + std::strerror(errno);
      return false;
    }
    bytes << in.rdbuf();
  }
  // Refused rather than read as junk rules: a NUL inside a rule or a broken
  // character would silently change what gets redacted.
  std::string why;
  if (!DecodeTextFileBytes(bytes.str(), text, why)) {
    // Names 'standard input' instead of '-' so the message is readable.
    error = "cannot import '" + (path == "-" ? std::string("standard input") : path) + "': " + why;
    return false;
  }
  return true;
}

// Serves both 'show' (empty path) and 'export'. Empty or '-' writes the .env text to stdout with
// no count line, so it can be piped straight into 'rules import -'. Any other path goes through
// WriteOutputFile, which replaces a regular file through a temporary file beside it. Only after
// that succeeds is the count line printed.
int ExportRules(const std::string& path) {
  RedactionRules rules;
  std::u16string error;
  if (!LoadRedactionRules(rules, error)) return RunError(Narrow(error));
  const std::string text = Narrow(ExportRulesEnv(rules));
  if (path.empty() || path == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kExitOk;
  }
  std::string writeError;
  if (!WriteOutputFile(path, text, writeError)) return RunError(writeError);
  std::printf("Exported %zu rule(s) to %s\n", rules.rules.size(), path.c_str());
  return kExitOk;
}

int ImportRules(const std::string& path) {
  std::string text, readError;
  // Read, parse and save are separate steps, and a failure returns before the next step. A text
  // that ImportRulesEnv rejects therefore leaves the stored rules untouched.
  if (!ReadTextFile(path, text, readError)) return RunError(readError);
  RedactionRules rules;
  std::u16string error;
  if (!ImportRulesEnv(Utf8ToUtf16(text), rules, error)) return RunError(Narrow(error));
  // error is reused here; it is only read when this step returns false.
  if (!SaveRedactionRules(rules, error)) return RunError(Narrow(error));
  std::printf("Imported %zu rule(s); e-mail detection %s.\n", rules.rules.size(),
              rules.autoRedactEmail ? "on" : "off");
  return kExitOk;
}

// RunRulesEdit points here ('lumora rules reset') when the stored rules cannot be loaded.
int ResetRules() {
  std::u16string error;
  if (!ResetRedactionRules(error)) return RunError(Narrow(error));
  std::printf("Redaction rules reset.\n");
  return kExitOk;
}

}  // namespace

int RunConfigCommand(CommandArgs args) {
  const ParsedArgs parsed = ParseArgs(args, {});
  if (parsed.help) return PrintHelp(kConfigHelp);
  if (!parsed.error.empty()) return UsageError("config", parsed.error);
  const auto& words = parsed.positional;
  // Each subcommand checks its exact word count. 'show' and 'languages' take nothing more, and
  // 'set' takes exactly two operands. So 'config set model' (2 words) is a usage error rather than
  // setting an empty model; an empty value has to be passed as ''.
  if (!words.empty() && words[0] == "show") {
    if (words.size() != 1) return UsageError("config", "unexpected operand '" + words[1] + "' after 'show'");
    return ShowConfig();
  }
  if (!words.empty() && words[0] == "languages") {
    if (words.size() != 1) return UsageError("config", "unexpected operand '" + words[1] + "' after 'languages'");
    // The same list, in the same order, that AcceptedLanguages names; the aliases are not printed.
    for (std::u16string_view name : kLanguageNames) std::printf("%s\n", Narrow(std::u16string(name)).c_str());
    return kExitOk;
  }
  if (!words.empty() && words[0] == "set") {
    if (words.size() != 3) return UsageError("config", "expected: config set KEY VALUE");
    return SetConfig(words[1], words[2]);
  }
  // With no words at all, the message lists the subcommands; otherwise it names the word that was
  // not recognised.
  return UsageError("config", words.empty() ? "expected show, set or languages" : "unknown subcommand '" + words[0] + "'");
}

int RunRulesCommand(CommandArgs args) {
  const ParsedArgs parsed = ParseArgs(args, {});
  if (parsed.help) return PrintHelp(kRulesHelp);
  if (!parsed.error.empty()) return UsageError("rules", parsed.error);
  const auto& words = parsed.positional;
  const std::string sub = words.empty() ? "" : words[0];
  // Each subcommand is matched together with its word count. A known word with the wrong count,
  // such as 'rules import' with no FILE or 'rules export a b', falls through to the 'wrong number
  // of operands' error below.
  if (sub == "show" && words.size() == 1) return ExportRules("");
  if (sub == "export" && words.size() <= 2) return ExportRules(words.size() == 2 ? words[1] : "");
  if (sub == "import" && words.size() == 2) return ImportRules(words[1]);
  if (sub == "reset" && words.size() == 1) return ResetRules();
  if (sub == "edit" && words.size() == 1) return RunRulesEdit();
  // Reached only for a known subcommand whose count did not match above.
  if (sub == "show" || sub == "export" || sub == "import" || sub == "reset" || sub == "edit")
    return UsageError("rules", "wrong number of operands for '" + sub + "'");
  return UsageError("rules", sub.empty() ? "expected show, edit, import, export or reset" : "unknown subcommand '" + sub + "'");
}

int RunActionsCommand(CommandArgs args) {
  const ParsedArgs parsed = ParseArgs(args, {});
  if (parsed.help) return PrintHelp(kActionsHelp);
  if (!parsed.error.empty()) return UsageError("actions", parsed.error);
  if (!parsed.positional.empty()) return UsageError("actions", "unexpected operand '" + parsed.positional[0] + "'");
  // The identifier and image index come from kUserActionTable, and the description comes from
  // kActionNames at the same index. The two arrays are paired only by position, so an entry added
  // to one must go in at the same place in the other.
  for (int i = 0; i < kUserActionCount; ++i) {
    const UserActionEntry& e = kUserActionTable[i];
    std::printf("%2d  %s  %3d  %s\n", i, e.id, e.imageIndex, kActionNames[i]);
  }
  return kExitOk;
}
