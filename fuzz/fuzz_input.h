// Reads typed values off the front of a fuzzer's bytes, so that one input can
// describe a text together with spans, rules or switches. Once the bytes run out
// every read gives zero or an empty text, which keeps each input meaningful.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text.h"

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool Empty() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Unit() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  bool Bool() { return Byte() & 1; }
  // A value in [0, bound); 0 when bound is 0.
  int Below(int bound) { return bound > 0 ? static_cast<int>(Unit() % static_cast<unsigned>(bound)) : 0; }

  // A text of up to `maxUnits` code units: its length byte, then one byte per unit
  // mapped through a small alphabet (so that keys and delimiters meet often), with
  // 0xFF escaping to a raw 16-bit unit (lone surrogates, NULs, anything).
  std::u16string Text(size_t maxUnits, std::u16string_view alphabet) {
    const size_t length = Byte() % (maxUnits + 1);
    std::u16string out;
    for (size_t i = 0; i < length && !Empty(); ++i) {
      const uint8_t b = Byte();
      out += b == 0xFF ? static_cast<char16_t>(Unit()) : alphabet[b % alphabet.size()];
    }
    return out;
  }
  // The rest of the input as UTF-8 text (invalid sequences become U+FFFD).
  std::u16string RestAsUtf8() {
    const std::string_view rest(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
    pos_ = size_;
    return Utf8ToUtf16(rest);
  }
  // The rest of the input as raw little-endian code units.
  std::u16string RestAsUnits() {
    std::u16string out;
    while (pos_ + 1 < size_) out += static_cast<char16_t>(Unit());
    pos_ = size_;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Stops the run with both texts shown when a property does not hold.
inline void FuzzRequire(bool holds, const char* property, std::u16string_view got = {},
                        std::u16string_view want = {}) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n  got:  \"%s\"\n  want: \"%s\"\n", property,
               Utf16ToUtf8(got).c_str(), Utf16ToUtf8(want).c_str());
  std::abort();
}
