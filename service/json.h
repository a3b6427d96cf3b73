// JSON without a parser: request bodies are filled templates with escaped values,
// replies are read by searching for a quoted key. All functions work on UTF-16.
#pragma once

#include <string>
#include <string_view>

// Text safe to place between the quotes of a JSON string.
std::u16string JsonEscape(std::u16string_view text);
// The string value of the first occurrence of "key" whose value is a string; empty if none.
std::u16string JsonGetString(std::u16string_view json, std::u16string_view key);
// The boolean value of the first occurrence of "key" holding true/false (any case);
// false when none, with *found telling the two apart.
bool JsonGetBool(std::u16string_view json, std::u16string_view key, bool* found = nullptr);
// "code: message", or whichever of the two exists, or the whole reply.
std::u16string ExtractApiError(std::u16string_view reply);
// Resolves backslash sequences in text that was already taken out of JSON once.
std::u16string JsonUnescape(std::u16string_view text);
