#include "platform/env.h"

#include <atomic>
#include <memory>

std::unique_ptr<Environment> MakePlatformEnvironment();

namespace {
std::atomic<Environment*> g_override{nullptr};
}

Environment& Env() {
  if (Environment* o = g_override.load()) return *o;
  static std::unique_ptr<Environment> platform = MakePlatformEnvironment();
  return *platform;
}

Environment* SetEnvironmentOverride(Environment* env) { return g_override.exchange(env); }

std::vector<std::u16string> Win32DebugLogFiles(const std::optional<std::u16string>& modulePath) {
  static constexpr char16_t kLogFileName[] = u"OpenAI_debug.log";
  static constexpr char16_t kFixedLogFile[] = u"C:\\Windows\\Temp\\OpenAI_debug.log";
  std::vector<std::u16string> files;
  if (modulePath) {
    const size_t slash = modulePath->rfind(u'\\');
    if (slash != std::u16string::npos && slash > 0) files.push_back(modulePath->substr(0, slash + 1) + kLogFileName);
  }
  files.push_back(kFixedLogFile);
  return files;
}
