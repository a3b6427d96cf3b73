// Runs the lumora tool as a child process for the end-to-end tests: a private
// settings folder per test, the reference service as its translation service.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/text.h"
#include "service/reference_service.h"
#include "support/demo_document.h"
#include "support/test_environment.h"

extern char** environ;

namespace lumora_test {

struct CliResult {
  int exitCode = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
};

class CliRunner {
 public:
  // A fresh temporary folder holds the settings store and the files of the test.
  CliRunner();
  ~CliRunner();
  CliRunner(const CliRunner&) = delete;
  CliRunner& operator=(const CliRunner&) = delete;

  // Extra environment for every run (LUMORA_API_BASE_URL is set to the service).
  std::map<std::string, std::string> env;

  // Runs `lumora args...` with `input` on stdin.
  CliResult Run(const std::vector<std::string>& args, const std::string& input = "");
  // Runs it, sends SIGINT once its stderr contains `marker`, and calls `onStopping`
  // once the tool has taken the Stop (its stderr says "Stopping").
  CliResult RunAndInterrupt(const std::vector<std::string>& args, const std::string& marker,
                            const std::function<void()>& onStopping = nullptr);
  // Runs it and calls `alongside` while it runs (for example another command).
  CliResult RunAlongside(const std::vector<std::string>& args, const std::function<void()>& alongside) {
    return RunWith(args, "", [&](pid_t, const std::string&) { alongside(); });
  }

  // A path inside the test's folder.
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // Signs in to the service's default account through the tool.
  void Login();

 private:
  CliResult RunWith(const std::vector<std::string>& args, const std::string& input,
                    const std::function<void(pid_t, const std::string& errFile)>& whileRunning);
  std::string dir_;
};




namespace cli_detail {

// Upper bound on waiting for a marker, so a broken run cannot hang the suite.
constexpr int kMarkerPolls = 3000;

// Waits until the file holds `text` (bounded by kMarkerPolls).
inline void WaitForText(const std::string& file, const std::string& text) {
  for (int i = 0; i < kMarkerPolls; ++i) {
    std::ifstream in(file, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (content.find(text) != std::string::npos) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

inline std::vector<std::string> ChildEnvironment(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  vars.erase("LUMORA_FAKE_TRANSLATION");
  vars.erase("LUMORA_FAKE_PREFIX");
  for (const auto& [k, v] : extra) vars[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : vars) out.push_back(k + "=" + v);
  return out;
}

}  // namespace cli_detail

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline bool FileExists(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0;
}


inline CliRunner::CliRunner() : dir_(MakeTempDir()) {
  env["LUMORA_CONFIG_DIR"] = dir_ + "/config";
  env["LUMORA_STATE_DIR"] = dir_ + "/state";
  const ServiceInfo& info = ReferenceService();
  if (info.running) env["LUMORA_API_BASE_URL"] = "http://127.0.0.1:" + std::to_string(info.http);
}

inline CliRunner::~CliRunner() { RemoveTree(dir_); }

inline CliResult CliRunner::Run(const std::vector<std::string>& args, const std::string& input) {
  return RunWith(args, input, nullptr);
}

inline CliResult CliRunner::RunAndInterrupt(const std::vector<std::string>& args, const std::string& marker,
                                            const std::function<void()>& onStopping) {
  return RunWith(args, "", [&](pid_t pid, const std::string& errFile) {
    cli_detail::WaitForText(errFile, marker);
    kill(pid, SIGINT);
    if (!onStopping) return;
    cli_detail::WaitForText(errFile, "Stopping");
    onStopping();
  });
}

inline void CliRunner::Login() {
  const CliResult r = Run({"login", "--email", kDemoAccountEmail, "--password-stdin"}, std::string(kDemoAccountPassword) + "\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

inline CliResult CliRunner::RunWith(const std::vector<std::string>& args, const std::string& input,
                             const std::function<void(pid_t, const std::string&)>& whileRunning) {
  static int runs = 0;  // one test process, one thread
  const std::string stem = dir_ + "/run" + std::to_string(++runs);
  WriteFileText(stem + ".in", input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (stem + ".in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (stem + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (stem + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

  std::vector<std::string> argvText{std::string(LUMORA_BINARY_DIR) + "/bin/lumora"};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envText = cli_detail::ChildEnvironment(env);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  CliResult result;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    result.err = "cannot start " + argvText[0];
    return result;
  }
  if (whileRunning) whileRunning(pid, stem + ".err");
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadFileText(stem + ".out");
  result.err = ReadFileText(stem + ".err");
  return result;
}

}  // namespace lumora_test
