// A deterministic protector for tests: blobs depend only on the user name, the
// entropy, the description and the data, hide the data, and fail to open with
// another user name or other entropy. Failures can be forced.
#pragma once

#include <string>

#include "settings/protect.h"

class FakeProtector : public SecretProtector {
 public:
  explicit FakeProtector(std::string user = "test-user") : user_(std::move(user)) {}

  bool failProtect = false;
  bool failUnprotect = false;
  uint32_t forcedError = 87;  // ERROR_INVALID_PARAMETER
  int protectCalls = 0;
  int unprotectCalls = 0;

  bool Protect(ByteSpan data, std::u16string_view description, std::optional<ByteSpan> entropy, uint32_t flags,
               std::vector<uint8_t>& blob, uint32_t& error) override;
  bool Unprotect(ByteSpan blob, std::optional<ByteSpan> entropy, uint32_t flags, std::vector<uint8_t>& data,
                 uint32_t& error) override;

 private:
  std::string user_;
};

// Installs a FakeProtector for the scope of a test, then restores the previous one.
class ScopedFakeProtector {
 public:
  explicit ScopedFakeProtector(std::string user = "test-user")
      : protector_(std::move(user)), previous_(SetProtectorOverride(&protector_)) {}
  ~ScopedFakeProtector() { SetProtectorOverride(previous_); }
  ScopedFakeProtector(const ScopedFakeProtector&) = delete;
  ScopedFakeProtector& operator=(const ScopedFakeProtector&) = delete;
  FakeProtector& protector() { return protector_; }

 private:
  FakeProtector protector_;
  SecretProtector* previous_;
};
