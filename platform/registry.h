// The registry seam: HKCU-relative keys holding typed values with their raw bytes
// exactly as Windows stores them. A REG_SZ written by RegSz keeps its terminating
// zero; raw values without one can be stored too, because readers must cope.
// Key and value names compare ASCII-case-insensitively, as in the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class RegType : uint32_t { None = 0, Sz = 1, ExpandSz = 2, Binary = 3, Dword = 4 };

struct RegValue {
  RegType type = RegType::None;
  std::vector<uint8_t> data;
  bool operator==(const RegValue&) const = default;
};

// A REG_SZ holding `text` plus its terminating zero (UTF-16LE bytes).
RegValue RegSz(std::u16string_view text);
RegValue RegDword(uint32_t value);
RegValue RegBinary(std::vector<uint8_t> bytes);
// The UTF-16 text of a REG_SZ/REG_EXPAND_SZ, cut at the first zero; nullopt for other types.
std::optional<std::u16string> RegValueText(const RegValue& value);
// The value of a REG_DWORD of exactly four bytes; nullopt otherwise.
std::optional<uint32_t> RegValueDword(const RegValue& value);

// Outcome codes of reads and deletes, as the registry gives them: success, "not
// found" for a missing key or value, or any other code for a store that exists but
// could not be read or changed (access denied, a broken store).
inline constexpr long kRegOk = 0;            // ERROR_SUCCESS
inline constexpr long kRegNotFound = 2;      // ERROR_FILE_NOT_FOUND
inline constexpr long kRegAccessDenied = 5;  // ERROR_ACCESS_DENIED
inline constexpr long kRegCorrupt = 1015;    // ERROR_REGISTRY_CORRUPT

struct RegRead {
  RegRead(long readCode = kRegNotFound, RegValue readValue = {}, bool failed = false)
      : code(readCode), value(std::move(readValue)), bytesFailed(failed) {}
  long code;
  RegValue value;    // the value when code is kRegOk; its type alone when bytesFailed
  bool bytesFailed;  // the value was found, but reading its bytes failed
};

class RegistryStore {
 public:
  virtual ~RegistryStore() = default;
  // Key paths are backslash-separated and relative to HKEY_CURRENT_USER.
  virtual bool KeyExists(std::u16string_view key) = 0;
  // Opens or creates the key (and its parents).
  virtual bool CreateKey(std::u16string_view key) = 0;
  // The value, or why there is none: kRegNotFound, or the store's error code.
  virtual RegRead ReadValue(std::u16string_view key, std::u16string_view name) = 0;
  // Creates the key when needed; replaces an existing value atomically.
  virtual bool SetValue(std::u16string_view key, std::u16string_view name, const RegValue& value) = 0;
  // kRegOk when the value existed and was removed, kRegNotFound when there was none,
  // otherwise the store's error code.
  virtual long RemoveValue(std::u16string_view key, std::u16string_view name) = 0;
  // nullopt when the value does not exist or cannot be read.
  std::optional<RegValue> GetValue(std::u16string_view key, std::u16string_view name);
  // True when the value existed and was removed.
  bool DeleteValue(std::u16string_view key, std::u16string_view name) { return RemoveValue(key, name) == kRegOk; }
  // Removes the key with its whole subtree; true when it existed.
  virtual bool DeleteTree(std::u16string_view key) = 0;
  virtual std::vector<std::u16string> ValueNames(std::u16string_view key) = 0;
  virtual std::vector<std::u16string> SubkeyNames(std::u16string_view key) = 0;
};

// The store every core function uses: the real registry on Windows, the SQLite
// file store on Linux. Created on first use.
RegistryStore& Registry();
// Replaces the process-wide store (tests); returns the previous override or null.
// Must not race with users of Registry().
RegistryStore* SetRegistryOverride(RegistryStore* store);

// A store held in memory, for tests.
std::unique_ptr<RegistryStore> MakeMemoryRegistry();
// The platform's persistent store (defined by registry_win32.cpp / registry_sqlite.cpp).
std::unique_ptr<RegistryStore> MakePlatformRegistry();
