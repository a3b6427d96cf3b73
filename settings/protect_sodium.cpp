#include "settings/protect_sodium.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "common/text.h"
#include "platform/paths.h"

namespace {

using Key = std::array<uint8_t, crypto_aead_xchacha20poly1305_ietf_KEYBYTES>;
constexpr uint8_t kMagic[4] = {'L', 'M', 'S', '1'};
constexpr size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

bool ReadAll(int fd, uint8_t* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  uint8_t extra;
  return ::read(fd, &extra, 1) == 0;  // a longer file is not a key of ours
}

bool ReadKey(const std::string& path, Key& key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = ReadAll(fd, key.data(), key.size());
  ::close(fd);
  return ok;
}

// Writes a fresh key beside the target and links it into place, so that a reader
// never sees half a key and two racing writers agree on the first one.
bool CreateKey(const std::string& path) {
  if (!EnsureParentDir(path)) return false;
  Key key;
  randombytes_buf(key.data(), key.size());
  // A random name per attempt: threads of one process share a pid.
  uint8_t tag[8];
  randombytes_buf(tag, sizeof tag);
  char hex[2 * sizeof tag + 1];
  sodium_bin2hex(hex, sizeof hex, tag, sizeof tag);
  const std::string temp = path + ".tmp." + hex;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  ::close(fd);
  sodium_memzero(key.data(), key.size());
  const bool linked = written && (::link(temp.c_str(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(temp.c_str());
  return linked;
}

// The associated data: everything a blob is bound to besides the key.
std::vector<uint8_t> AssociatedData(ByteSpan header, std::optional<ByteSpan> entropy) {
  std::vector<uint8_t> ad(header.begin(), header.end());
  PutU32(ad, entropy ? static_cast<uint32_t>(entropy->size()) : 0xFFFFFFFFu);
  if (entropy) ad.insert(ad.end(), entropy->begin(), entropy->end());
  return ad;
}

class SodiumProtector : public SecretProtector {
 public:
  explicit SodiumProtector(std::string keyFile) : keyFile_(std::move(keyFile)) {}
  ~SodiumProtector() override { sodium_memzero(key_.data(), key_.size()); }

  bool Protect(ByteSpan data, std::u16string_view description, std::optional<ByteSpan> entropy, uint32_t,
               std::vector<uint8_t>& blob, uint32_t& error) override {
    Key key;
    if (!LoadKey(key, true)) {
      error = kProtectErrorKeyUnavailable;
      return false;
    }
    const std::string desc = Utf16ToUtf8(description);
    blob.assign(kMagic, kMagic + 4);
    PutU32(blob, static_cast<uint32_t>(desc.size()));
    blob.insert(blob.end(), desc.begin(), desc.end());
    const size_t headerSize = blob.size();
    blob.resize(headerSize + kNonceBytes);
    randombytes_buf(blob.data() + headerSize, kNonceBytes);
    const std::vector<uint8_t> ad = AssociatedData(ByteSpan(blob.data(), headerSize), entropy);
    const size_t cipherAt = blob.size();
    blob.resize(cipherAt + data.size() + kTagBytes);
    unsigned long long cipherLen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(blob.data() + cipherAt, &cipherLen, data.data(), data.size(),
                                               ad.data(), ad.size(), nullptr, blob.data() + headerSize, key.data());
    sodium_memzero(key.data(), key.size());
    blob.resize(cipherAt + cipherLen);
    return true;
  }

  bool Unprotect(ByteSpan blob, std::optional<ByteSpan> entropy, uint32_t, std::vector<uint8_t>& data,
                 uint32_t& error) override {
    error = kProtectErrorInvalidData;
    if (blob.size() < 8 || std::memcmp(blob.data(), kMagic, 4) != 0) return false;
    const uint64_t headerSize = 8ull + GetU32(blob.data() + 4);
    if (blob.size() < headerSize + kNonceBytes + kTagBytes) return false;
    Key key;
    if (!LoadKey(key, false)) {
      error = kProtectErrorKeyUnavailable;
      return false;
    }
    const std::vector<uint8_t> ad = AssociatedData(blob.first(headerSize), entropy);
    const uint8_t* nonce = blob.data() + headerSize;
    const ByteSpan cipher = blob.subspan(headerSize + kNonceBytes);
    std::vector<uint8_t> plain(cipher.size() - kTagBytes);
    unsigned long long plainLen = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &plainLen, nullptr, cipher.data(),
                                                              cipher.size(), ad.data(), ad.size(), nonce, key.data());
    sodium_memzero(key.data(), key.size());
    if (rc != 0) return false;
    plain.resize(plainLen);
    data = std::move(plain);
    error = 0;
    return true;
  }

 private:
  // The key is read once; a missing file is created only when sealing.
  bool LoadKey(Key& out, bool create) {
    std::lock_guard lock(mutex_);
    if (!loaded_) {
      if (sodium_init() < 0) return false;
      if (!ReadKey(keyFile_, key_) && !(create && CreateKey(keyFile_) && ReadKey(keyFile_, key_))) return false;
      loaded_ = true;
    }
    out = key_;
    return true;
  }

  std::string keyFile_;
  std::mutex mutex_;
  bool loaded_ = false;
  Key key_{};
};

}  // namespace

std::unique_ptr<SecretProtector> MakeSodiumProtector(std::string keyFile) {
  return std::make_unique<SodiumProtector>(std::move(keyFile));
}

std::string DefaultSecretKeyFile() { return ConfigDir() + "/secret.key"; }

std::unique_ptr<SecretProtector> MakePlatformProtector() { return MakeSodiumProtector(DefaultSecretKeyFile()); }
