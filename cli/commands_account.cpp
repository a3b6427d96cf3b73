// The account commands: login, logout and status, over the add-in's own session
// code and settings record.
#include <cstdio>
#include <mutex>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/password_input.h"
#include "common/text.h"
#include "service/session.h"
#include "settings/settings.h"

namespace {

constexpr char kLoginHelp[] =
    "Usage: lumora login --email E [--password-stdin]\n"
    "\n"
    "Signs in to the translation service and keeps the tokens, the e-mail and the\n"
    "password (protected) for later runs. The password is asked on the terminal\n"
    "without echo, or read as the first line of stdin with --password-stdin.\n"
    "A failed sign-in keeps the previous account.\n"
    "\n"
    "Options:\n"
    "  --email E           the account e-mail\n"
    "  --password-stdin    read the password from stdin\n"
    "  -h, --help          show this help\n";

constexpr char kLogoutHelp[] =
    "Usage: lumora logout\n"
    "\n"
    "Signs this device out of the service and forgets the tokens and the password.\n"
    "When the service cannot be reached nothing is forgotten.\n";

constexpr char kStatusHelp[] =
    "Usage: lumora status\n"
    "\n"
    "Checks the session with the service (renewing the tokens when needed) and prints\n"
    "whether this device is signed in. Exit status 0 when signed in, 1 otherwise.\n";

const char* StateName(int state) {
  switch (state) {
    case 0: return "signed in";
    case 2: return "service unreachable";
    default: return "signed out";
  }
}

}  // namespace

int RunLoginCommand(CommandArgs args) {
  static constexpr OptionDef kOptions[] = {{"email", 0, true}, {"password-stdin", 0, false}};
  const ParsedArgs parsed = ParseArgs(args, kOptions);
  if (parsed.help) return PrintHelp(kLoginHelp);
  if (!parsed.error.empty()) return UsageError("login", parsed.error);
  if (!parsed.positional.empty()) return UsageError("login", "unexpected operand '" + parsed.positional[0] + "'");
  const std::string email = parsed.Get("email");
  if (email.empty()) return UsageError("login", "--email is required");

  const std::optional<std::string> password =
      parsed.Has("password-stdin") ? ReadPasswordFromStdin() : ReadPasswordFromTerminal("Password for " + email + ": ");
  if (!password) {
    if (parsed.Has("password-stdin")) return RunError("no password on stdin");
    return UsageError("login", "no terminal to ask for the password; use --password-stdin");
  }

  OpenAISettings settings = LoadSettings();
  const OpenAISettings previous = settings;
  std::u16string error;
  bool ok = false;
  {
    std::lock_guard<std::mutex> lock(SessionMutex());
    settings.accountEmail = Utf8ToUtf16(email);
    settings.accountPassword = Utf8ToUtf16(*password);
    ok = LoginWithPassword(settings, error);
    if (!ok) {
      // Keep the account that worked before; only the device id may be new.
      settings.accountEmail = previous.accountEmail;
      settings.accountPassword = previous.accountPassword;
      SaveSettings(settings);
    }
  }
  if (!ok) return RunError(Utf16ToUtf8(error));
  std::printf("Signed in as %s.\n", email.c_str());
  return kExitOk;
}

int RunLogoutCommand(CommandArgs args) {
  const ParsedArgs parsed = ParseArgs(args, {});
  if (parsed.help) return PrintHelp(kLogoutHelp);
  if (!parsed.error.empty()) return UsageError("logout", parsed.error);
  if (!parsed.positional.empty()) return UsageError("logout", "unexpected operand '" + parsed.positional[0] + "'");
  OpenAISettings settings = LoadSettings();
  std::u16string message;
  const bool ok = LogoutDevice(settings, message);
  if (!ok) return RunError(Utf16ToUtf8(message));
  std::printf("%s\n", Utf16ToUtf8(message).c_str());
  return kExitOk;
}

int RunStatusCommand(CommandArgs args) {
  const ParsedArgs parsed = ParseArgs(args, {});
  if (parsed.help) return PrintHelp(kStatusHelp);
  if (!parsed.error.empty()) return UsageError("status", parsed.error);
  if (!parsed.positional.empty()) return UsageError("status", "unexpected operand '" + parsed.positional[0] + "'");
  OpenAISettings settings = LoadSettings();
  const SessionStatus status = CheckSession(settings);
  std::printf("%s%s%s: %s\n", StateName(status.state), status.email.empty() ? "" : " as ",
              Utf16ToUtf8(status.email).c_str(), Utf16ToUtf8(status.message).c_str());
  return status.state == 0 ? kExitOk : kExitError;
}
