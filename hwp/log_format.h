// Appending formatted diagnostic lines (Format16 dialect: %s takes char16_t*,
// %ld takes long) to a growing log text.
#pragma once

#include <string>

void AppendF(std::u16string& log, const char16_t* format, ...);
// Format16 with "%p" replaced by the pointer in upper-case hex digits.
std::u16string FormatPointer(const char16_t* format, const void* pointer);
// Widens a 32-bit value for a "%ld" argument.
inline long L(int32_t v) { return static_cast<long>(v); }
