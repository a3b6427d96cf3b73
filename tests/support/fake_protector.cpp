#include "support/fake_protector.h"

#include <cstring>

namespace {

constexpr uint8_t kMagic[4] = {'F', 'K', 'P', '1'};

// FNV-1a over several byte ranges: a keyed checksum and keystream seed, not security.
uint64_t Mix(uint64_t h, ByteSpan bytes) {
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return (h ^ 0xFF) * 1099511628211ull;
}

uint64_t KeySeed(const std::string& user, std::optional<ByteSpan> entropy) {
  uint64_t h = Mix(14695981039346656037ull, AsciiBytes(user));
  return Mix(h, entropy ? *entropy : ByteSpan());
}

void Mask(std::vector<uint8_t>& bytes, size_t from, uint64_t seed) {
  uint64_t state = seed | 1;
  for (size_t i = from; i < bytes.size(); ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    bytes[i] ^= static_cast<uint8_t>(state >> 24);
  }
}

}  // namespace

bool FakeProtector::Protect(ByteSpan data, std::u16string_view, std::optional<ByteSpan> entropy, uint32_t,
                            std::vector<uint8_t>& blob, uint32_t& error) {
  ++protectCalls;
  if (failProtect) {
    error = forcedError;
    return false;
  }
  const uint64_t seed = KeySeed(user_, entropy);
  const uint64_t check = Mix(seed, data);
  blob.assign(kMagic, kMagic + 4);
  for (int i = 0; i < 8; ++i) blob.push_back(static_cast<uint8_t>(check >> (8 * i)));
  blob.insert(blob.end(), data.begin(), data.end());
  Mask(blob, 12, seed);
  return true;
}

bool FakeProtector::Unprotect(ByteSpan blob, std::optional<ByteSpan> entropy, uint32_t, std::vector<uint8_t>& data,
                              uint32_t& error) {
  ++unprotectCalls;
  error = kProtectErrorInvalidData;
  if (failUnprotect) {
    error = forcedError;
    return false;
  }
  if (blob.size() < 12 || std::memcmp(blob.data(), kMagic, 4) != 0) return false;
  const uint64_t seed = KeySeed(user_, entropy);
  std::vector<uint8_t> plain(blob.begin(), blob.end());
  Mask(plain, 12, seed);
  uint64_t check = 0;
  for (int i = 0; i < 8; ++i) check |= static_cast<uint64_t>(blob[4 + i]) << (8 * i);
  const ByteSpan body(plain.data() + 12, plain.size() - 12);
  if (Mix(seed, body) != check) return false;
  data.assign(body.begin(), body.end());
  error = 0;
  return true;
}
