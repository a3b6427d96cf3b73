// The environment on Windows: kernel clocks, the module's own file, COM GUIDs,
// append-only log files and the debugger channel.
#include <windows.h>
#include <objbase.h>

#include <memory>
#include <string>

#include "common/text.h"
#include "platform/env.h"
#include "platform/win32_handles.h"

namespace {

constexpr DWORD kModulePathUnits = 260;

std::wstring ToWide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
std::u16string FromWide(const wchar_t* s, size_t n) { return std::u16string(s, s + n); }

// A code address inside this module, used to find the module that holds it.
void ModuleAnchor() {}

class Win32Environment final : public Environment {
 public:
  uint64_t TickCount64() override { return GetTickCount64(); }

  LocalTime Now() override {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
  }

  void SleepMs(uint32_t ms) override { Sleep(ms); }

  std::optional<std::u16string> GetVariable(std::u16string_view name) override {
    const std::wstring n = ToWide(name);
    std::wstring buf;
    DWORD size = 0;
    // The variable may change between calls; retry until the value fits.
    for (;;) {
      SetLastError(ERROR_SUCCESS);
      const DWORD got = GetEnvironmentVariableW(n.c_str(), size ? buf.data() : nullptr, size);
      // 0 is both "not set" and "set but empty"; the last error tells them apart.
      if (got == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::u16string();
      }
      if (got < size) return FromWide(buf.data(), got);
      size = got;
      buf.assign(size, L'\0');
    }
  }

  std::optional<std::u16string> ModulePath() override {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleAnchor), &module))
      return std::nullopt;
    wchar_t buf[kModulePathUnits];
    const DWORD len = GetModuleFileNameW(module, buf, kModulePathUnits);
    // A name that fills the buffer may have been cut.
    if (len == 0 || len >= kModulePathUnits) return std::nullopt;
    return FromWide(buf, len);
  }

  std::u16string NewGuid() override {
    GUID g{};
    if (FAILED(CoCreateGuid(&g))) return std::u16string();
    return Format16(u"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned long>(g.Data1),
                    static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1],
                    g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  }

  std::vector<std::u16string> DebugLogFiles() override {
    return Win32DebugLogFiles(ModulePath());
  }

  bool AppendToFile(std::u16string_view path, std::string_view bytes) override {
    if (path.empty() || bytes.empty()) return false;
    UniqueHandle file(CreateFileW(ToWide(path).c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    // One write per line, so lines from different threads never interleave.
    return WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
  }

  void DebuggerOutput(std::u16string_view text) override { OutputDebugStringW(ToWide(text).c_str()); }
};

}  // namespace

std::unique_ptr<Environment> MakePlatformEnvironment() { return std::make_unique<Win32Environment>(); }
