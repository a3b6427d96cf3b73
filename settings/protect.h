// The secret-protection seam with the semantics of the Windows data protection API:
// a blob is bound to the current user, to an optional entropy and to its description,
// and opening it with another user's key or other entropy fails.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

using ByteSpan = std::span<const uint8_t>;

// Flag that forbids any user interface while protecting or unprotecting.
inline constexpr uint32_t kProtectUiForbidden = 1;
// System error code reported for a blob that does not open (ERROR_INVALID_DATA).
inline constexpr uint32_t kProtectErrorInvalidData = 13;
// System error code reported when the per-user key cannot be read or made (ERROR_ACCESS_DENIED).
inline constexpr uint32_t kProtectErrorKeyUnavailable = 5;

class SecretProtector {
 public:
  virtual ~SecretProtector() = default;
  // Seals `data` into `blob`; false with a system error code in `error`.
  virtual bool Protect(ByteSpan data, std::u16string_view description, std::optional<ByteSpan> entropy,
                       uint32_t flags, std::vector<uint8_t>& blob, uint32_t& error) = 0;
  // Opens `blob` into `data`; false with a system error code in `error`.
  virtual bool Unprotect(ByteSpan blob, std::optional<ByteSpan> entropy, uint32_t flags,
                         std::vector<uint8_t>& data, uint32_t& error) = 0;
};

// The process-wide protector: DPAPI on Windows, libsodium with a per-user key on Linux.
SecretProtector& Protector();
// Replaces the process-wide protector (tests); returns the previous override or null.
SecretProtector* SetProtectorOverride(SecretProtector* protector);
// The platform's protector (protect_win32.cpp / protect_sodium.cpp).
std::unique_ptr<SecretProtector> MakePlatformProtector();

// Bytes of an ASCII literal, without its terminator.
inline ByteSpan AsciiBytes(std::string_view text) {
  return ByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}
