// The add-in's messages point at its own dialogs; where the tool shows them, it
// adds what to do in the tool.
#pragma once

#include <string>
#include <string_view>

// `text` with the tool's instruction after each sentence that sends the user to a
// dialog of the add-in, and after a revoked-device failure.
std::u16string AddToolHints(std::u16string_view text);
std::string AddToolHints(const std::string& text);
