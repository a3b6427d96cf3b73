// Reading arguments of automation calls and writing by-reference outs.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "hwp/dispatch.h"

namespace dochost {

enum class ArgState { Missing, Ok, Bad };

// Argument i as an integer: Missing when absent or DISP_E_PARAMNOTFOUND, Bad when
// it holds another type.
ArgState ReadInt(std::span<Variant> args, size_t i, int32_t* out);
// Argument i as a string (Bad for non-strings).
ArgState ReadStr(std::span<Variant> args, size_t i, std::u16string* out);
// Argument i as an object (Bad for anything but a non-null dispatch).
ArgState ReadObject(std::span<Variant> args, size_t i, DispatchObject** out);
// Stores `value` through a by-reference argument; false when `arg` is not one.
bool WriteOut(Variant& arg, const Variant& value);

}  // namespace dochost
