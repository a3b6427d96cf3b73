#include "support/test_environment.h"

#include <cstdlib>
#include <filesystem>

#include "common/text.h"

namespace lumora_test {

namespace fs = std::filesystem;

std::string MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "lumora-test-XXXXXX").string();
#ifdef _WIN32
  static int counter = 0;
  std::string dir = (fs::temp_directory_path() / ("lumora-test-" + std::to_string(++counter))).string();
  fs::create_directories(dir);
  return dir;
#else
  char* made = mkdtemp(pattern.data());
  return made ? std::string(made) : std::string();
#endif
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  if (!path.empty()) fs::remove_all(path, ec);
}

namespace {
std::string g_home;
}

void IsolatedPlatform::SetUp() {
#ifndef _WIN32
  g_home = MakeTempDir();
  setenv("LUMORA_CONFIG_DIR", (g_home + "/config").c_str(), 1);
  setenv("LUMORA_STATE_DIR", (g_home + "/state").c_str(), 1);
  registry_ = MakeMemoryRegistry();
  SetRegistryOverride(registry_.get());
#endif
}

void IsolatedPlatform::TearDown() {
#ifndef _WIN32
  SetRegistryOverride(nullptr);
  RemoveTree(g_home);
#endif
}

std::optional<std::u16string> FakeEnvironment::GetVariable(std::u16string_view name) {
  std::lock_guard lock(mutex_);
  auto it = variables.find(std::u16string(name));
  if (it == variables.end()) return std::nullopt;
  return it->second;
}

std::u16string FakeEnvironment::NewGuid() {
  std::lock_guard lock(mutex_);
  return Format16(u"{00000000-0000-4000-8000-%012d}", ++guidCounter);
}

bool FakeEnvironment::AppendToFile(std::u16string_view path, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  files[std::u16string(path)] += bytes;
  return true;
}

void FakeEnvironment::DebuggerOutput(std::u16string_view text) {
  std::lock_guard lock(mutex_);
  debugger.emplace_back(text);
}

}  // namespace lumora_test
