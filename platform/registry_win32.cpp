// The registry store over the real registry under HKEY_CURRENT_USER. Values are
// read and written as raw bytes, so a REG_SZ without its terminating zero survives.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/win32_handles.h"

namespace {

// Registry calls take zero-terminated paths without leading or trailing separators.
std::wstring KeyArg(std::u16string_view key) {
  while (!key.empty() && key.front() == u'\\') key.remove_prefix(1);
  while (!key.empty() && key.back() == u'\\') key.remove_suffix(1);
  return std::wstring(key.begin(), key.end());
}

std::wstring NameArg(std::u16string_view name) { return std::wstring(name.begin(), name.end()); }

std::u16string FromWide(const wchar_t* s, size_t n) { return std::u16string(s, s + n); }

UniqueHKey OpenKey(std::u16string_view key, REGSAM access, LSTATUS* status = nullptr) {
  UniqueHKey k;
  const LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, KeyArg(key).c_str(), 0, access, k.Put());
  if (rc != ERROR_SUCCESS) k.Reset();
  if (status) *status = rc;
  return k;
}

UniqueHKey CreateOrOpenKey(std::u16string_view key, REGSAM access) {
  UniqueHKey k;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyArg(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      access, nullptr, k.Put(), nullptr) != ERROR_SUCCESS)
    k.Reset();
  return k;
}

class Win32Registry final : public RegistryStore {
 public:
  bool KeyExists(std::u16string_view key) override { return static_cast<bool>(OpenKey(key, KEY_READ)); }

  bool CreateKey(std::u16string_view key) override {
    return static_cast<bool>(CreateOrOpenKey(key, KEY_READ | KEY_WRITE));
  }

  RegRead ReadValue(std::u16string_view key, std::u16string_view name) override {
    LSTATUS rc = ERROR_SUCCESS;
    UniqueHKey k = OpenKey(key, KEY_QUERY_VALUE, &rc);
    if (!k) return {static_cast<long>(rc)};
    const std::wstring n = NameArg(name);
    DWORD type = 0;
    DWORD size = 0;
    rc = RegQueryValueExW(k.Get(), n.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA) return {static_cast<long>(rc)};
    std::vector<uint8_t> data;
    // The value may grow between the size query and the read; ask again until it fits.
    do {
      data.resize(size);
      rc = RegQueryValueExW(k.Get(), n.c_str(), nullptr, &type, data.empty() ? nullptr : data.data(), &size);
    } while (rc == ERROR_MORE_DATA);
    if (rc == ERROR_SUCCESS) {
      data.resize(size);
      return {kRegOk, RegValue{static_cast<RegType>(type), std::move(data)}};
    }
    if (rc == ERROR_FILE_NOT_FOUND) return {kRegNotFound};  // deleted in between
    return {static_cast<long>(rc), RegValue{static_cast<RegType>(type), {}}, true};
  }

  bool SetValue(std::u16string_view key, std::u16string_view name, const RegValue& value) override {
    UniqueHKey k = CreateOrOpenKey(key, KEY_SET_VALUE);
    if (!k) return false;
    // Windows quietly counts a terminator that follows an unterminated string in
    // memory; a non-zero guard after the bytes keeps the stored size exact.
    std::vector<uint8_t> buffer(value.data);
    buffer.push_back(0xFF);
    buffer.push_back(0xFF);
    return RegSetValueExW(k.Get(), NameArg(name).c_str(), 0, static_cast<DWORD>(value.type),
                          buffer.data(), static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
  }

  long RemoveValue(std::u16string_view key, std::u16string_view name) override {
    LSTATUS rc = ERROR_SUCCESS;
    UniqueHKey k = OpenKey(key, KEY_SET_VALUE, &rc);
    if (!k) return static_cast<long>(rc);
    return static_cast<long>(RegDeleteValueW(k.Get(), NameArg(name).c_str()));
  }

  bool DeleteTree(std::u16string_view key) override {
    const std::wstring path = KeyArg(key);
    // An empty path would name HKEY_CURRENT_USER itself.
    if (path.empty()) return false;
    return RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS;
  }

  std::vector<std::u16string> ValueNames(std::u16string_view key) override {
    std::vector<std::u16string> names;
    UniqueHKey k = OpenKey(key, KEY_QUERY_VALUE);
    if (!k) return names;
    DWORD maxLen = 0;
    if (RegQueryInfoKeyW(k.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         &maxLen, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      return names;
    std::vector<wchar_t> buf(maxLen + 1);
    for (DWORD i = 0;; ++i) {
      DWORD len = static_cast<DWORD>(buf.size());
      if (RegEnumValueW(k.Get(), i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      names.push_back(FromWide(buf.data(), len));
    }
    return names;
  }

  std::vector<std::u16string> SubkeyNames(std::u16string_view key) override {
    std::vector<std::u16string> names;
    UniqueHKey k = OpenKey(key, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
    if (!k) return names;
    // Key names are at most 255 units.
    wchar_t buf[256];
    for (DWORD i = 0;; ++i) {
      DWORD len = 256;
      if (RegEnumKeyExW(k.Get(), i, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.push_back(FromWide(buf, len));
    }
    return names;
  }
};

}  // namespace

std::unique_ptr<RegistryStore> MakePlatformRegistry() { return std::make_unique<Win32Registry>(); }
