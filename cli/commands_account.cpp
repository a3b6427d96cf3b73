// The account commands: login, logout and status, over the add-in's own session
// code and settings record.
#include <cstdio>
#include <mutex>
#include <string>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "platform/password_input.h"
#include "cli/tool_hints.h"
#include "common/text.h"
#include "service/http.h"
#include "service/session.h"
#include "settings/settings.h"

namespace {

constexpr char kLoginHelp[] =
    "Usage: lumora login --email E [--password-stdin]\n"
    "\n"
    "Signs in to the translation service and keeps the tokens, the e-mail and the\n"
    "password (protected) for later runs. The password is asked on the terminal\n"
    "without echo, or read as the first line of stdin with --password-stdin; it is\n"
    "kept exactly as typed, blanks included.\n"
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
    "whether this device is signed in. When the service cannot be reached or fails,\n"
    "the session is left as it was. Exit status 0 when signed in, 1 otherwise.\n";

// The address in effect must be usable before anything is asked or sent.
bool CheckServiceAddress(const OpenAISettings& settings, std::string& error) {
  const BaseUrlChoice base = ChooseBaseUrl(settings);
  error = Utf16ToUtf8(base.error);
  return base.error.empty();
}

// A failed check that cleared nothing: the service could not be reached, or it
// failed without rejecting the session.
bool SessionUnchanged(const SessionStatus& status, const OpenAISettings& after) {
  if (status.state == 2) return true;
  return status.state == 1 && !after.accessToken.empty() && !after.accountPassword.empty() &&
         !after.accountEmail.empty() && !IsAuthError(status.message);
}

int PrintStatus(const SessionStatus& status, const OpenAISettings& after) {
  const std::string email = Utf16ToUtf8(status.email);
  const std::string message = Utf16ToUtf8(status.message);
  if (status.state == 0) {
    std::printf("signed in as %s: %s\n", email.c_str(), message.c_str());
    return kExitOk;
  }
  if (SessionUnchanged(status, after)) {
    std::printf("service unreachable or failing: %s\n", message.c_str());
    if (!after.accessToken.empty())
      std::printf("The session is unchanged: still signed in as %s. Try again later.\n", email.c_str());
    else
      std::printf("The session is unchanged. Try again later.\n");
    return kExitError;
  }
  std::printf("signed out%s%s: %s\n", email.empty() ? "" : " as ", email.c_str(), AddToolHints(message).c_str());
  return kExitError;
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
  OpenAISettings settings = LoadSettings();
  std::string addressError;
  if (!CheckServiceAddress(settings, addressError)) return RunError(addressError);

  const std::optional<std::string> password =
      parsed.Has("password-stdin") ? ReadPasswordFromStdin() : ReadPasswordFromTerminal("Password for " + email + ": ");
  if (!password) {
    if (parsed.Has("password-stdin")) return RunError("no password on stdin");
    return UsageError("login", "no terminal to ask for the password; use --password-stdin");
  }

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
      SaveAccountValues(settings);
    }
  }
  if (!ok) return RunError(AddToolHints(Utf16ToUtf8(error)));
  std::printf("Signed in as %s.\n", Utf16ToUtf8(settings.accountEmail).c_str());
  return kExitOk;
}

int RunLogoutCommand(CommandArgs args) {
  const ParsedArgs parsed = ParseArgs(args, {});
  if (parsed.help) return PrintHelp(kLogoutHelp);
  if (!parsed.error.empty()) return UsageError("logout", parsed.error);
  if (!parsed.positional.empty()) return UsageError("logout", "unexpected operand '" + parsed.positional[0] + "'");
  OpenAISettings settings = LoadSettings();
  std::string addressError;
  if (!CheckServiceAddress(settings, addressError)) return RunError(addressError);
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
  std::string addressError;
  if (!CheckServiceAddress(settings, addressError)) return RunError(addressError);
  const SessionStatus status = CheckSession(settings);
  return PrintStatus(status, settings);
}
