// DPAPI behind the protection seam; blobs are freed with LocalFree as DPAPI requires.
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "settings/protect.h"

namespace {

DATA_BLOB InBlob(ByteSpan bytes) {
  static BYTE empty = 0;  // DPAPI wants a valid pointer even for no bytes
  DATA_BLOB b;
  b.cbData = static_cast<DWORD>(bytes.size());
  b.pbData = bytes.empty() ? &empty : const_cast<BYTE*>(bytes.data());
  return b;
}

class LocalBlob {
 public:
  LocalBlob() { blob.cbData = 0, blob.pbData = nullptr; }
  ~LocalBlob() {
    if (blob.pbData) {
      SecureZeroMemory(blob.pbData, blob.cbData);
      LocalFree(blob.pbData);
    }
  }
  LocalBlob(const LocalBlob&) = delete;
  LocalBlob& operator=(const LocalBlob&) = delete;
  DATA_BLOB blob;
};

class DpapiProtector : public SecretProtector {
 public:
  bool Protect(ByteSpan data, std::u16string_view description, std::optional<ByteSpan> entropy, uint32_t flags,
               std::vector<uint8_t>& blob, uint32_t& error) override {
    DATA_BLOB in = InBlob(data);
    DATA_BLOB ent{};
    if (entropy) ent = InBlob(*entropy);
    const std::wstring desc(description.begin(), description.end());
    LocalBlob out;
    if (!CryptProtectData(&in, desc.c_str(), entropy ? &ent : nullptr, nullptr, nullptr, flags, &out.blob)) {
      error = GetLastError();
      return false;
    }
    blob.assign(out.blob.pbData, out.blob.pbData + out.blob.cbData);
    return true;
  }

  bool Unprotect(ByteSpan blob, std::optional<ByteSpan> entropy, uint32_t flags, std::vector<uint8_t>& data,
                 uint32_t& error) override {
    DATA_BLOB in = InBlob(blob);
    DATA_BLOB ent{};
    if (entropy) ent = InBlob(*entropy);
    LocalBlob out;
    if (!CryptUnprotectData(&in, nullptr, entropy ? &ent : nullptr, nullptr, nullptr, flags, &out.blob)) {
      error = GetLastError();
      return false;
    }
    data.assign(out.blob.pbData, out.blob.pbData + out.blob.cbData);
    return true;
  }
};

}  // namespace

std::unique_ptr<SecretProtector> MakePlatformProtector() { return std::make_unique<DpapiProtector>(); }
