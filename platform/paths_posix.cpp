#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/paths.h"

namespace {

std::string FromEnv(const char* override_var, const char* xdg_var, const char* fallback) {
  if (const char* v = std::getenv(override_var); v && *v) return v;
  if (const char* v = std::getenv(xdg_var); v && *v) return std::string(v) + "/lumora";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + fallback;
}

}  // namespace

std::string ConfigDir() { return FromEnv("LUMORA_CONFIG_DIR", "XDG_CONFIG_HOME", "/.config/lumora"); }
std::string StateDir() { return FromEnv("LUMORA_STATE_DIR", "XDG_STATE_HOME", "/.local/state/lumora"); }

bool EnsureParentDir(const std::string& path) {
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    const std::string dir = path.substr(0, pos);
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}
