// The environment on Linux. Files and directories follow the XDG base directories.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <thread>

#include "common/text.h"
#include "platform/env.h"
#include "platform/paths.h"

namespace {

class PosixEnvironment final : public Environment {
 public:
  uint64_t TickCount64() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  LocalTime Now() override {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return LocalTime{static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint16_t>(tm.tm_mon + 1),
                     static_cast<uint16_t>(tm.tm_mday), static_cast<uint16_t>(tm.tm_hour),
                     static_cast<uint16_t>(tm.tm_min), static_cast<uint16_t>(tm.tm_sec),
                     static_cast<uint16_t>(ms)};
  }

  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  std::optional<std::u16string> GetVariable(std::u16string_view name) override {
    const char* v = std::getenv(Utf16ToUtf8(name).c_str());
    if (!v) return std::nullopt;
    return Utf8ToUtf16(v);
  }

  std::optional<std::u16string> ModulePath() override {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&MakePlatformEnvironmentMarker), &info) || !info.dli_fname)
      return std::nullopt;
    char resolved[4096];
    if (!realpath(info.dli_fname, resolved)) return Utf8ToUtf16(info.dli_fname);
    return Utf8ToUtf16(resolved);
  }

  std::u16string NewGuid() override {
    std::random_device rd;
    uint8_t b[16];
    for (auto& x : b) x = static_cast<uint8_t>(rd());
    b[6] = (b[6] & 0x0F) | 0x40;  // version 4
    b[8] = (b[8] & 0x3F) | 0x80;  // RFC 4122 variant
    return Format16(u"{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                    b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                    b[14], b[15]);
  }

  std::vector<std::u16string> DebugLogFiles() override {
    return {Utf8ToUtf16(StateDir() + "/OpenAI_debug.log")};
  }

  bool AppendToFile(std::u16string_view path, std::string_view bytes) override {
    const std::string p = Utf16ToUtf8(path);
    EnsureParentDir(p);
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    return n == static_cast<ssize_t>(bytes.size());
  }

  // Linux has no debugger channel: the log file already holds every line.
  void DebuggerOutput(std::u16string_view) override {}

  static void MakePlatformEnvironmentMarker() {}
};

}  // namespace

std::unique_ptr<Environment> MakePlatformEnvironment() { return std::make_unique<PosixEnvironment>(); }
