#include "cli/cli_args.h"

#include <cstdio>

namespace {

const OptionDef* FindLong(std::span<const OptionDef> options, const std::string& name) {
  for (const OptionDef& s : options)
    if (name == s.longName) return &s;
  return nullptr;
}

const OptionDef* FindShort(std::span<const OptionDef> options, char name) {
  for (const OptionDef& s : options)
    if (s.shortName != 0 && s.shortName == name) return &s;
  return nullptr;
}

}  // namespace

ParsedArgs ParseArgs(std::span<const std::string> args, std::span<const OptionDef> options) {
  ParsedArgs parsed;
  bool operandsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (operandsOnly || word.size() < 2 || word[0] != '-') {
      parsed.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      operandsOnly = true;
      continue;
    }
    if (word == "-h" || word == "--help") {
      parsed.help = true;
      continue;
    }
    const bool isLong = word[1] == '-';
    std::string name = isLong ? word.substr(2) : word.substr(1, 1);
    std::string inlineValue;
    bool hasInline = false;
    if (isLong) {
      const size_t eq = name.find('=');
      if (eq != std::string::npos) {
        inlineValue = name.substr(eq + 1);
        name.resize(eq);
        hasInline = true;
      }
    } else if (word.size() > 2) {
      inlineValue = word.substr(2);
      hasInline = true;
    }
    const OptionDef* def = isLong ? FindLong(options, name) : FindShort(options, name[0]);
    if (!def) {
      parsed.error = "unknown option '" + word + "'";
      return parsed;
    }
    if (!def->takesValue) {
      if (hasInline) {
        parsed.error = "option '--" + std::string(def->longName) + "' takes no value";
        return parsed;
      }
      parsed.options[def->longName] = "";
      continue;
    }
    if (!hasInline) {
      if (i + 1 >= args.size()) {
        parsed.error = "option '" + word + "' needs a value";
        return parsed;
      }
      inlineValue = args[++i];
    }
    if (parsed.options.count(def->longName)) {
      parsed.error = "option '--" + std::string(def->longName) + "' given twice";
      return parsed;
    }
    parsed.options[def->longName] = inlineValue;
  }
  return parsed;
}

int UsageError(const std::string& command, const std::string& message) {
  const std::string who = command.empty() ? "lumora" : "lumora " + command;
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", who.c_str(), message.c_str(), who.c_str());
  return kExitUsage;
}

int RunError(const std::string& message) {
  std::fprintf(stderr, "lumora: %s\n", message.c_str());
  return kExitError;
}
