#include "hwp/log_format.h"

#include <cstdarg>
#include <cstdint>

#include "common/text.h"

void AppendF(std::u16string& log, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  log += VFormat16(format, args);
  va_end(args);
}

std::u16string FormatPointer(const char16_t* format, const void* pointer) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  const uintptr_t value = reinterpret_cast<uintptr_t>(pointer);
  std::u16string digits;
  for (int shift = static_cast<int>(sizeof(value) * 8) - 4; shift >= 0; shift -= 4)
    digits += kHex[(value >> shift) & 0xF];
  std::u16string text(format);
  if (const size_t at = text.find(u"%p"); at != std::u16string::npos) text.replace(at, 2, digits);
  return text;
}
