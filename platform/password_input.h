// Reading a password: from the terminal without echo, or one line of stdin.
#pragma once

#include <optional>
#include <string>

// Asks on the controlling terminal with echo off; nullopt when there is none.
std::optional<std::string> ReadPasswordFromTerminal(const std::string& prompt);
// The first line of standard input without its line ending; nullopt at end of input.
std::optional<std::string> ReadPasswordFromStdin();
