#include "addin/runtime_stamp.h"

#include <atomic>
#include <cstdint>

#include "common/text.h"
#include "diag/debuglog.h"
#include "platform/env.h"

namespace {

constexpr char16_t kBuildStampFormat[] = u"%S %S";
constexpr char16_t kRuntimeStampFormat[] =
    u"OpenAI translator runtime stamp\r\n\r\nVersion: %s\r\nBuild: %s\r\nLoaded DLL: %s";
constexpr char16_t kRequestIdFormat[] = u"hwp-%llu-%ld";

std::atomic<bool> g_runtimeStampLogged{false};
std::atomic<int32_t> g_requestCounter{0};

}  // namespace

std::u16string BuildStamp() { return Format16(kBuildStampFormat, __DATE__, __TIME__); }

std::u16string GetModulePathForLog() {
  std::optional<std::u16string> path = Env().ModulePath();
  if (!path || path->empty()) return kModulePathUnavailable;
  return *path;
}

void LogRuntimeStampOnce() {
  if (g_runtimeStampLogged.exchange(true)) return;
  const std::u16string build = BuildStamp();
  const std::u16string module = GetModulePathForLog();
  DebugLogF(kRuntimeStampFormat, kRuntimeVersion, build.c_str(), module.c_str());
}

void ResetRuntimeStampForTesting() { g_runtimeStampLogged.store(false); }

std::u16string MakeRequestId() {
  // Wraps like the 32-bit counter it is, without signed overflow.
  const auto counter = static_cast<int32_t>(static_cast<uint32_t>(g_requestCounter.fetch_add(1)) + 1u);
  const uint64_t ticks = Env().TickCount64();
  return Format16(kRequestIdFormat, static_cast<unsigned long long>(ticks), static_cast<long>(counter));
}
