// Test fixtures shared by the whole suite: process-wide isolation of the platform
// seams, and a fake environment with a fixed clock that records what it is asked.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/env.h"
#include "platform/registry.h"

namespace lumora_test {

// Installed once by the test entry. Natively: an in-memory registry becomes the
// default store, and the per-user directories point into a fresh temporary folder.
// Under Wine: nothing (the private Wine prefix is the isolation).
class IsolatedPlatform : public testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

 private:
  std::unique_ptr<RegistryStore> registry_;
};

// A fresh temporary directory for one test, removed afterwards.
std::string MakeTempDir();
void RemoveTree(const std::string& path);

// A fixed clock and recorded file appends and debugger output.
class FakeEnvironment : public ::Environment {
 public:
  uint64_t ticks = 1000;
  LocalTime now{2026, 3, 4, 5, 6, 7, 8};
  std::map<std::u16string, std::u16string> variables;
  std::optional<std::u16string> modulePath = u"/opt/lumora/LumoraHWP.dll";
  std::vector<std::u16string> logFiles{u"/logs/a.log", u"/logs/b.log"};
  std::map<std::u16string, std::string> files;  // path → appended bytes
  std::vector<std::u16string> debugger;
  int guidCounter = 0;

  uint64_t TickCount64() override { return ticks; }
  LocalTime Now() override { return now; }
  void SleepMs(uint32_t ms) override { ticks += ms; }
  std::optional<std::u16string> GetVariable(std::u16string_view name) override;
  std::optional<std::u16string> ModulePath() override { return modulePath; }
  std::u16string NewGuid() override;
  std::vector<std::u16string> DebugLogFiles() override { return logFiles; }
  bool AppendToFile(std::u16string_view path, std::string_view bytes) override;
  void DebuggerOutput(std::u16string_view text) override;

 private:
  std::mutex mutex_;
};

// Installs a registry or environment for the scope of a test, then restores.
class ScopedRegistry {
 public:
  ScopedRegistry() : store_(MakeMemoryRegistry()), previous_(SetRegistryOverride(store_.get())) {}
  ~ScopedRegistry() { SetRegistryOverride(previous_); }
  RegistryStore& store() { return *store_; }

 private:
  std::unique_ptr<RegistryStore> store_;
  RegistryStore* previous_;
};

class ScopedEnvironment {
 public:
  ScopedEnvironment() : previous_(SetEnvironmentOverride(&env_)) {}
  ~ScopedEnvironment() { SetEnvironmentOverride(previous_); }
  FakeEnvironment& env() { return env_; }

 private:
  FakeEnvironment env_;
  ::Environment* previous_;
};

}  // namespace lumora_test
