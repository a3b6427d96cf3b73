// Command-line parsing shared by every command of the tool, and its exit codes.
#pragma once

#include <map>
#include <span>
#include <string>
#include <vector>

inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;  // the run ended with an error message
inline constexpr int kExitUsage = 2;  // the command line was wrong

struct OptionDef {
  const char* longName;  // without the dashes
  char shortName;        // 0: none
  bool takesValue;
};

struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // by long name; flags map to ""
  bool help = false;
  std::string error;  // non-empty: a usage error
  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Get(const std::string& name) const {
    auto it = options.find(name);
    return it == options.end() ? std::string() : it->second;
  }
};

// Parses `args` (the words after the command) against `options`. Accepts --name value,
// --name=value, -x value, -h/--help anywhere and "--" before operands.
ParsedArgs ParseArgs(std::span<const std::string> args, std::span<const OptionDef> options);

// Prints "lumora <command>: <message>" and the --help hint on stderr; returns kExitUsage.
int UsageError(const std::string& command, const std::string& message);
// Prints "lumora: <message>" on stderr; returns kExitError.
int RunError(const std::string& message);
