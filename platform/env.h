// The environment seam: clocks, environment variables, the module's own path,
// GUIDs, log-file appends and debugger output. Win32 and POSIX implementations
// sit beside this header; tests install a fixed one with SetEnvironmentOverride.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LocalTime {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};

class Environment {
 public:
  virtual ~Environment() = default;
  virtual uint64_t TickCount64() = 0;
  virtual LocalTime Now() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  // nullopt when the variable is not set.
  virtual std::optional<std::u16string> GetVariable(std::u16string_view name) = 0;
  // Full path of the module that holds this code; nullopt when it cannot be found
  // (or, on Windows, when it fills a 260-unit buffer).
  virtual std::optional<std::u16string> ModulePath() = 0;
  // A new GUID in registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
  virtual std::u16string NewGuid() = 0;
  // Files the debug log appends to, in order (platform-specific locations).
  virtual std::vector<std::u16string> DebugLogFiles() = 0;
  // Appends bytes to a file in one write, creating it when needed; false on failure.
  virtual bool AppendToFile(std::u16string_view path, std::string_view bytes) = 0;
  // The debugger channel (OutputDebugStringW on Windows; nothing on Linux).
  virtual void DebuggerOutput(std::u16string_view text) = 0;
};

// The Windows log files for a module at `modulePath`: OpenAI_debug.log beside it
// (when it has a directory), then the fixed one in C:\Windows\Temp. A module that
// itself lies in C:\Windows\Temp names that file twice.
std::vector<std::u16string> Win32DebugLogFiles(const std::optional<std::u16string>& modulePath);

// The process-wide environment: the platform's, unless a test installed another.
Environment& Env();
Environment* SetEnvironmentOverride(Environment* env);
