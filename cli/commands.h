// The tool's commands. Each takes the words after its name and returns the exit
// status (kExitOk, kExitError, kExitUsage); each answers --help.
#pragma once

#include <span>
#include <string>

using CommandArgs = std::span<const std::string>;

int RunTranslateCommand(CommandArgs args);
int RunTranslate2Command(CommandArgs args);
int RunVelaTranslateCommand(CommandArgs args);
int RunLinesCommand(CommandArgs args);
int RunFontSizeCommand(CommandArgs args);
int RunLoginCommand(CommandArgs args);
int RunLogoutCommand(CommandArgs args);
int RunStatusCommand(CommandArgs args);
int RunConfigCommand(CommandArgs args);
int RunRulesCommand(CommandArgs args);
// "rules edit": the rules as .env text in the user's editor.
int RunRulesEdit();
int RunPromptCommand(CommandArgs args);
int RunActionsCommand(CommandArgs args);
int RunTraceCommand(CommandArgs args);

// Prints a command's help text on stdout; returns kExitOk.
int PrintHelp(const char* text);
