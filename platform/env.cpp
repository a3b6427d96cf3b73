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
