// lumora: the add-in's actions on HWPML2X files from the command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/commands.h"

namespace {

// main compares argv[1] with name and hands the remaining arguments to run; summary is used only
// by the overview.
struct Command {
  const char* name;
  const char* summary;
  int (*run)(CommandArgs);
};

// The order here is the order in which the overview lists the commands.
constexpr Command kCommands[] = {
    {"translate", "translate a document or a selection (\"Translate (Lumora)\")", RunTranslateCommand},
    {"translate2", "translate keeping the formatting (\"Translate2 (Lumora)\")", RunTranslate2Command},
    {"vela-translate", "confirm the target language, then translate2 (\"Vela Translate\")",
     RunVelaTranslateCommand},
    {"lines", "print the document's numbered lines", RunLinesCommand},
    {"font-size", "every character size one step up or down", RunFontSizeCommand},
    {"login", "sign in to the translation service", RunLoginCommand},
    {"logout", "sign this device out", RunLogoutCommand},
    {"status", "check the session with the service", RunStatusCommand},
    {"config", "show or change the translation settings", RunConfigCommand},
    {"rules", "show, edit, import, export or reset the redaction rules", RunRulesCommand},
    {"prompt", "show, edit, set or clear the translation prompt", RunPromptCommand},
    {"actions", "list the add-in's actions", RunActionsCommand},
    {"trace", "switch on or show the run trace of formatted translations", RunTraceCommand},
};

// The list of commands, on stdout when asked for and on stderr after a usage error.
int PrintOverview(std::FILE* to) {
  std::fprintf(to, "Usage: lumora COMMAND [ARGS...]\n\nCommands:\n");
  // %-14s pads each name to 14 columns so the summaries line up; 'vela-translate' is exactly 14
  // characters.
  for (const Command& c : kCommands) std::fprintf(to, "  %-14s %s\n", c.name, c.summary);
  std::fprintf(to,
      "\nRun 'lumora COMMAND --help' for the options of a command, 'lumora --version'\n"
      "for the version.\n"
      "Settings, tokens and rules live in $LUMORA_CONFIG_DIR (default ~/.config/lumora).\n"
      "Environment: LUMORA_API_BASE_URL (service address), LUMORA_FAKE_TRANSLATION,\n"
      "LUMORA_FAKE_PREFIX (translate without the service).\n"
      "Exit status: 0 success, 1 the run ended with an error, 2 usage error.\n");
  // Returns success even when printing to stderr; in that case main returns kExitUsage itself.
  return kExitOk;
}

}  // namespace

int PrintHelp(const char* text) {
  std::fputs(text, stdout);
  return kExitOk;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintOverview(stderr);
    return kExitUsage;
  }
  const std::string name = argv[1];
  // Only argv[1] is checked for help and version; 'lumora config --help' is left to that command's
  // own ParseArgs.
  if (name == "-h" || name == "--help" || name == "help") return PrintOverview(stdout);
  if (name == "--version" || name == "version") {
    std::printf("lumora %s\n", LUMORA_VERSION);
    return kExitOk;
  }
  // Everything after the command word, program name excluded, as CommandArgs.
  const std::vector<std::string> rest(argv + 2, argv + argc);
  for (const Command& c : kCommands)
    if (name == c.name) return c.run(rest);
  // The command slot is empty because no command was recognised.
  return UsageError("", "unknown command '" + name + "'");
}
