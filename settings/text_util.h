// Small text helpers of the settings subsystem.
#pragma once

#include "common/text.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Removes blanks, tabs and line breaks at both ends.
std::u16string TrimBlanks(std::u16string_view text);
// UTF-16LE bytes of the code units, no terminator.
std::vector<uint8_t> Utf16LeBytes(std::u16string_view text);
// Code units from UTF-16LE bytes; an odd last byte is dropped.
std::u16string FromUtf16LeBytes(std::span<const uint8_t> bytes);
// Strict UTF-8 decode: false on any invalid, overlong or surrogate sequence.
bool DecodeUtf8Strict(std::span<const uint8_t> bytes, std::u16string& text);
