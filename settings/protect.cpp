#include "settings/protect.h"

#include <atomic>

namespace {
std::atomic<SecretProtector*> g_override{nullptr};
}

SecretProtector& Protector() {
  if (SecretProtector* o = g_override.load()) return *o;
  static std::unique_ptr<SecretProtector> platform = MakePlatformProtector();
  return *platform;
}

SecretProtector* SetProtectorOverride(SecretProtector* protector) { return g_override.exchange(protector); }
