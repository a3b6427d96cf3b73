// The document commands: translate, lines and font-size. Each loads an HWPML2X
// file into a document host and runs the add-in's own handler through the
// dispatch seam, exactly as the word processor would call it.
#include <cstdio>
#include <string>

#include "addin/action_table.h"
#include "cli/cli_args.h"
#include "cli/cli_ui.h"
#include "cli/commands.h"
#include "cli/document_file.h"
#include "cli/output_file.h"
#include "cli/selection_range.h"
#include "common/text.h"
#include "dochost/document_host.h"
#include "dochost/host_core.h"
#include "hwp/doc_scan.h"
#include "hwp/hwp_object.h"
#include "pipeline/line/fake_mode.h"
#include "service/http.h"
#include "settings/settings.h"
#include "ui/language_list.h"
#include "ui/terminal_ui.h"

namespace {

// Table entries of the actions run here.
constexpr int kTranslateEntry = 2;
constexpr int kTranslate2Entry = 4;
constexpr int kVelaTranslateEntry = 6;
constexpr int kFontSizeUpEntry = 8;
constexpr int kFontSizeDownEntry = 10;

constexpr char kTranslateHelp[] =
    "Usage: lumora translate IN.hml [-o OUT.hml] [--select FROM..TO | --select-text TEXT]\n"
    "\n"
    "Runs \"Translate (Lumora)\" on an HWPML2X document: every non-empty line, or the\n"
    "lines touched by a selection, goes to the translation service and the translation\n"
    "is written back in place. Progress shows on stderr; Ctrl-C stops the run and\n"
    "nothing is written.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT.hml    where to write the result (default: IN.translated.hml\n"
    "                          beside the input; the input itself only when named here;\n"
    "                          - for standard output)\n"
    "  --select FROM..TO       translate a selection; FROM and TO are LINE[:OFFSET] in the\n"
    "                          numbered lines that 'lumora lines' prints (OFFSET counts\n"
    "                          characters of the line; default: start of FROM, end of TO;\n"
    "                          TO before FROM selects right to left)\n"
    "  --select-text TEXT      translate the first occurrence of TEXT within one line\n"
    "  --action translate      the action to run (the only one here; see also\n"
    "                          'lumora translate2' and 'lumora vela-translate')\n"
    "  -h, --help              show this help\n"
    "\n"
    "Environment: LUMORA_API_BASE_URL overrides the service address;\n"
    "LUMORA_FAKE_TRANSLATION=1 translates without the service (LUMORA_FAKE_PREFIX sets\n"
    "the prefix of the fake text).\n"
    "Exit status: 0 written, 1 the run ended with an error or was stopped, 2 usage error.\n";

constexpr char kTranslate2Help[] =
    "Usage: lumora translate2 IN.hml [-o OUT.hml] [--select FROM..TO | --select-text TEXT]\n"
    "\n"
    "Runs \"Translate2 (Lumora)\" on an HWPML2X document: every non-empty line, or the\n"
    "lines touched by a selection, is translated and written back in place with its\n"
    "formatting carried over: bold, italic, underline, strike-out, colours, sizes,\n"
    "marker pens, links, superscript and subscript land on the corresponding words of\n"
    "the translation. Progress shows on stderr; Ctrl-C stops the run (a run stopped\n"
    "before the text is written changes nothing, and nothing is saved either way).\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT.hml    where to write the result (default: IN.translated.hml\n"
    "                          beside the input; the input itself only when named here;\n"
    "                          - for standard output)\n"
    "  --select FROM..TO       translate a selection; FROM and TO are LINE[:OFFSET] in the\n"
    "                          numbered lines that 'lumora lines' prints\n"
    "  --select-text TEXT      translate the first occurrence of TEXT within one line\n"
    "  -h, --help              show this help\n"
    "\n"
    "When some lines could not be translated after every attempt, the run still writes\n"
    "the result, names those lines on stderr and exits 0.\n"
    "Environment: LUMORA_API_BASE_URL overrides the service address;\n"
    "LUMORA_FAKE_TRANSLATION=1 translates without the service.\n"
    "Exit status: 0 written, 1 the run ended with an error or was stopped, 2 usage error.\n";

constexpr char kVelaTranslateHelp[] =
    "Usage: lumora vela-translate IN.hml [-o OUT.hml] [--target-language L]\n"
    "                             [--select FROM..TO | --select-text TEXT]\n"
    "\n"
    "Runs \"Vela Translate\": checks the account session first (run 'lumora login'\n"
    "when it asks for sign-in), asks for the target language of the document, saves\n"
    "that choice as the target language, then translates like 'lumora translate2',\n"
    "keeping the formatting, links and scripts of every line.\n"
    "\n"
    "Options:\n"
    "  --target-language L     the answer to the target language question (a name that\n"
    "                          'lumora config --help' lists, any letter case); without it\n"
    "                          the question is asked on the terminal, and with no\n"
    "                          terminal the stored target language is used (said on stderr)\n"
    "  -o, --output OUT.hml    where to write the result (default: IN.translated.hml\n"
    "                          beside the input; - for standard output)\n"
    "  --select FROM..TO       translate a selection (see 'lumora translate --help')\n"
    "  --select-text TEXT      translate the first occurrence of TEXT within one line\n"
    "  -h, --help              show this help\n"
    "\n"
    "Exit status: 0 written (also when some lines were left untranslated: they are named\n"
    "on stderr), 1 the run ended with an error, was stopped or the question declined,\n"
    "2 usage error.\n";

constexpr char kLinesHelp[] =
    "Usage: lumora lines IN.hml\n"
    "\n"
    "Prints the document's numbered lines as the translator sees them: \"[Page 1]\", then\n"
    "one \"Line-N: text\" per non-empty paragraph. Use the numbers with\n"
    "'lumora translate --select'.\n";

constexpr char kFontSizeHelp[] =
    "Usage: lumora font-size up|down IN.hml [-o OUT.hml]\n"
    "\n"
    "Runs \"Font Size Up\" or \"Font Size Down\": every character size of the document\n"
    "moves one step along 4, 5, ... 10, 10.5, 11, 12, ... 96 pt, and by a factor of 1.2\n"
    "above 96 pt.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT.hml    where to write the result (default: IN.larger.hml or\n"
    "                          IN.smaller.hml beside the input; - for standard output)\n"
    "  -h, --help              show this help\n";

constexpr char kActionTranslate[] = "translate";

// Which message boxes mean that the action did not do its work.
enum class FailsOn {
  kErrorMessage,  // error or warning icon
  kAnyMessage,    // a successful run shows none
};

// Runs table entry `entry` on the host; the outcome as an exit status, with the
// result written to `output` on success.
int RunActionAndSave(dochost::DocumentHost& host, int entry, FailsOn failsOn, const std::string& output,
                     TargetLanguageAnswer language = {}) {
  bool stopped = false;
  bool failed = false;
  bool signIn = false;
  bool signedIn = false;
  bool declined = false;
  {
    ScopedWatchedUi ui;
    ui.ui().SetTargetLanguageAnswer(std::move(language));
    DispatchPtr hwp = host.HwpObject();
    PerformUserAction(UserActionId(entry), hwp.get());
    stopped = ui.ui().StopRequested();
    failed = failsOn == FailsOn::kAnyMessage ? ui.ui().MessageShown() : ui.ui().ErrorShown();
    signIn = ui.ui().SignInRequested();
    signedIn = ui.ui().SignedIn();
    declined = ui.ui().TargetLanguageDeclined();
  }
  if (stopped) return RunError("stopped; nothing was written");
  if (signIn && signedIn) return RunError("signed in; run the command again to translate");
  if (signIn) return RunError("not signed in; sign in with 'lumora login', then run the command again");
  if (declined) return RunError("no target language chosen; nothing was written");
  if (failed) return RunError("nothing was written");
  std::string error;
  if (!SaveDocumentFile(host, output, error)) return RunError(error);
  if (output != kStandardOutput) std::printf("Wrote %s\n", output.c_str());
  return kExitOk;
}

bool ApplySelection(dochost::DocumentHost& host, const ParsedArgs& parsed, std::string& error) {
  DispatchPtr dispatch = host.HwpObject();
  CHwpObject hwp(dispatch.get());
  const LineMap map = BuildLineMap(hwp);
  HostRange range;
  if (parsed.Has("select")) {
    SelectionArg selection;
    if (!ParseSelectionArg(parsed.Get("select"), selection, error)) return false;
    if (!ResolveSelection(map, selection, range, error)) return false;
  } else if (!FindTextSelection(map, Utf8ToUtf16(parsed.Get("select-text")), range, error)) {
    return false;
  }
  if (range.from.list != range.to.list) {
    error = "the selection starts and ends in different text lists (a table cell or text box and the text "
            "around it); select within one cell, or lines outside the table";
    return false;
  }
  if (!host.Core().Select(range.from, range.to)) {
    error = "the document host refused the selection";
    return false;
  }
  return true;
}

// The service address in effect must be usable before a real translation starts.
bool CheckServiceAddress(std::string& error) {
  const OpenAISettings settings = LoadSettings();
  if (IsFakeTranslationEnabled(settings)) return true;
  const BaseUrlChoice base = ChooseBaseUrl(settings);
  error = Utf16ToUtf8(base.error);
  return base.error.empty();
}

std::string ToLf(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

// The options every translate command shares; a usage error's text, or empty.
std::string CheckTranslateOptions(const ParsedArgs& parsed) {
  if (parsed.positional.size() != 1) return "expected one input file";
  if (parsed.Has("select") && parsed.Has("select-text")) return "--select and --select-text cannot be used together";
  if (parsed.Has("select")) {
    SelectionArg selection;
    std::string error;
    if (!ParseSelectionArg(parsed.Get("select"), selection, error)) return error;
  }
  return {};
}

// Loads the input, applies the selection and runs the action; the exit status.
int TranslateDocument(const ParsedArgs& parsed, int entry, TargetLanguageAnswer language = {}) {
  const std::string& input = parsed.positional[0];
  const std::string output = OutputPathFor(input, parsed.Get("output"), ".translated");
  dochost::DocumentHost host;
  std::string error;
  if (!CheckOutputTarget(output, error)) return RunError(error);
  if (!CheckServiceAddress(error)) return RunError(error);
  if (!LoadDocumentFile(host, input, error)) return RunError(error);
  if ((parsed.Has("select") || parsed.Has("select-text")) && !ApplySelection(host, parsed, error))
    return RunError(error);
  return RunActionAndSave(host, entry, FailsOn::kAnyMessage, output, std::move(language));
}

void SayStoredLanguageKept(const std::u16string& stored) {
  std::fprintf(stderr,
               "lumora: no terminal to ask for the target language; translating into the stored target "
               "language, %s (--target-language chooses another)\n",
               Utf16ToUtf8(NormalizeLanguageName(stored)).c_str());
}

}  // namespace

int RunTranslateCommand(CommandArgs args) {
  static constexpr OptionDef kOptions[] = {
      {"output", 'o', true}, {"select", 0, true}, {"select-text", 0, true}, {"action", 0, true}};
  const ParsedArgs parsed = ParseArgs(args, kOptions);
  if (parsed.help) return PrintHelp(kTranslateHelp);
  if (!parsed.error.empty()) return UsageError("translate", parsed.error);
  if (const std::string error = CheckTranslateOptions(parsed); !error.empty()) return UsageError("translate", error);
  if (parsed.Has("action") && parsed.Get("action") != kActionTranslate)
    return UsageError("translate", "action '" + parsed.Get("action") +
                                       "' is not available here; the formatted translations are 'lumora translate2' "
                                       "and 'lumora vela-translate'");
  return TranslateDocument(parsed, kTranslateEntry);
}

int RunTranslate2Command(CommandArgs args) {
  static constexpr OptionDef kOptions[] = {{"output", 'o', true}, {"select", 0, true}, {"select-text", 0, true}};
  const ParsedArgs parsed = ParseArgs(args, kOptions);
  if (parsed.help) return PrintHelp(kTranslate2Help);
  if (!parsed.error.empty()) return UsageError("translate2", parsed.error);
  if (const std::string error = CheckTranslateOptions(parsed); !error.empty()) return UsageError("translate2", error);
  return TranslateDocument(parsed, kTranslate2Entry);
}

int RunVelaTranslateCommand(CommandArgs args) {
  static constexpr OptionDef kOptions[] = {
      {"output", 'o', true}, {"select", 0, true}, {"select-text", 0, true}, {"target-language", 0, true}};
  const ParsedArgs parsed = ParseArgs(args, kOptions);
  if (parsed.help) return PrintHelp(kVelaTranslateHelp);
  if (!parsed.error.empty()) return UsageError("vela-translate", parsed.error);
  if (const std::string error = CheckTranslateOptions(parsed); !error.empty())
    return UsageError("vela-translate", error);
  TargetLanguageAnswer language;
  if (parsed.Has("target-language")) {
    const std::u16string given = Utf8ToUtf16(parsed.Get("target-language"));
    if (!IsKnownLanguageName(given))
      return UsageError("vela-translate", "unknown target language '" + parsed.Get("target-language") +
                                              "'; 'lumora config --help' lists the accepted names");
    language.given = NormalizeLanguageName(given);
  }
  language.canAsk = ProcessTerminalIo().interactive;
  language.onKeptStored = SayStoredLanguageKept;
  return TranslateDocument(parsed, kVelaTranslateEntry, std::move(language));
}

int RunLinesCommand(CommandArgs args) {
  const ParsedArgs parsed = ParseArgs(args, {});
  if (parsed.help) return PrintHelp(kLinesHelp);
  if (!parsed.error.empty()) return UsageError("lines", parsed.error);
  if (parsed.positional.size() != 1) return UsageError("lines", "expected one input file");
  dochost::DocumentHost host;
  std::string error;
  if (!LoadDocumentFile(host, parsed.positional[0], error)) return RunError(error);
  DispatchPtr dispatch = host.HwpObject();
  CHwpObject hwp(dispatch.get());
  const std::string text = ToLf(Utf16ToUtf8(BuildLineMap(hwp).text));
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kExitOk;
}

int RunFontSizeCommand(CommandArgs args) {
  static constexpr OptionDef kOptions[] = {{"output", 'o', true}};
  const ParsedArgs parsed = ParseArgs(args, kOptions);
  if (parsed.help) return PrintHelp(kFontSizeHelp);
  if (!parsed.error.empty()) return UsageError("font-size", parsed.error);
  if (parsed.positional.size() != 2) return UsageError("font-size", "expected up or down and one input file");
  const std::string& direction = parsed.positional[0];
  if (direction != "up" && direction != "down")
    return UsageError("font-size", "direction must be 'up' or 'down', not '" + direction + "'");
  const bool up = direction == "up";
  const std::string& input = parsed.positional[1];
  const std::string output = OutputPathFor(input, parsed.Get("output"), up ? ".larger" : ".smaller");

  dochost::DocumentHost host;
  std::string error;
  if (!CheckOutputTarget(output, error)) return RunError(error);
  if (!LoadDocumentFile(host, input, error)) return RunError(error);
  return RunActionAndSave(host, up ? kFontSizeUpEntry : kFontSizeDownEntry, FailsOn::kErrorMessage, output);
}
