// Once-per-process identification of the running module in the debug log, the
// module path as the log shows it, and the per-run request identifiers.
#pragma once

#include <string>

inline constexpr char16_t kRuntimeVersion[] = u"HWP-API-CONCURRENT-v2026.02.28-r100-lm3dom-pass-retry-fallback";
inline constexpr char16_t kModulePathUnavailable[] = u"(module path unavailable)";

// The compiler's build date and time joined by one space ("Dec 12 2026 15:04:05").
std::u16string BuildStamp();
// The module file's full path, or "(module path unavailable)".
std::u16string GetModulePathForLog();
// Logs version, build stamp and module path at the first call of the process only;
// later calls do nothing, even when logging was off at the first.
void LogRuntimeStampOnce();
// Clears the once-flag (tests only).
void ResetRuntimeStampForTesting();
// "hwp-<64-bit tick count>-<request counter>", the counter incremented atomically
// (the first identifier of a process ends in "-1").
std::u16string MakeRequestId();
