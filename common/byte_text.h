// Bytes from outside (files, pipes) checked and read as text: strict UTF-8
// validation and UTF-16 decoding that report the byte offset of the first fault,
// so that bad input is refused with a message instead of becoming U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class ByteEncoding { kUtf8, kUtf16LE, kUtf16BE };

// Offset of the first byte that does not begin a well-formed UTF-8 sequence
// (truncated, overlong, surrogate or above U+10FFFF); npos when all is well.
size_t FindInvalidUtf8(std::string_view bytes);

// UTF-16 code units in `bytes` (no byte-order mark) as UTF-8 appended to `out`.
// False with `badOffset` at a lone surrogate or an odd trailing byte.
bool Utf16BytesToUtf8(std::string_view bytes, bool bigEndian, std::string& out, size_t& badOffset);
// UTF-8 text as UTF-16 code units in the given byte order (no byte-order mark).
std::string Utf8ToUtf16Bytes(std::string_view utf8, bool bigEndian);

// The byte-order mark at the start of `bytes` (UTF-8, UTF-16 LE or BE); its size
// in `bomSize`, 0 and kUtf8 without one.
ByteEncoding DetectByteOrderMark(std::string_view bytes, size_t& bomSize);

// A text file's bytes as UTF-8: UTF-8 with or without a byte-order mark, or
// UTF-16 with one. NUL bytes without a UTF-16 mark, invalid UTF-8 and broken
// UTF-16 are refused: false with `error` naming the fault and its byte offset.
bool DecodeTextFileBytes(std::string_view bytes, std::string& utf8, std::string& error);
