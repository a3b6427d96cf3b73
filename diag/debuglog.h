// The diagnostic log: off unless switched on in the registry; each message becomes
// one time-stamped UTF-8 line appended to the log files, and the bare message goes
// to the debugger channel. Logging never fails its caller.
#pragma once

#include <string>
#include <string_view>

inline constexpr char16_t kDebugSwitchKey[] = u"Software\\LumoraHWP\\OpenAITranslator";
inline constexpr size_t kDebugLogFormatUnits = 2048;  // 2047 units and a terminator

// The cached switch; reads the registry on first use only.
bool IsDebugLogEnabled();
void DebugLog(std::u16string_view text);
// Formats (Format16 dialect) only when logging is on; output cut to 2047 units.
void DebugLogF(const char16_t* format, ...);
// Formats whether or not logging is on, then logs when enabled.
void DebugLogAlwaysFormat(const char16_t* format, ...);
// The file part alone: the time-stamped line appended to every log file.
void WriteLogLine(std::u16string_view text);
// The line as written to the files, "[YYYY-MM-DD hh:mm:ss.mmm] text\r\n".
std::u16string FormatLogLine(std::u16string_view text);
// Forgets the cached switch so the next call reads the registry again (tests only).
void ResetDebugLogSwitchForTesting();
