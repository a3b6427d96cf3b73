// The local reference service for the service-client tests. Natively each test
// process starts its own copy (tools/reference-service) and stops it at exit;
// under Wine the ctest fixture starts one and names its info file in
// LUMORA_REFERENCE_SERVICE_INFO. Tests steer it through its /_control/ endpoints.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/text.h"
#include "service/http.h"
#include "service/json.h"

#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/test_environment.h"

extern char** environ;
#endif

namespace lumora_test {

struct ServiceInfo {
  bool running = false;
  uint16_t http = 0;
  uint16_t https = 0;
  uint16_t untrusted = 0;
  uint16_t refused = 0;  // bound, never listening: connections are refused
  std::string caFile;  // path as the test program sees it
  std::string problem;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline ServiceInfo ParseServiceInfo(const std::string& json) {
  const std::u16string text = Utf8ToUtf16(json);
  ServiceInfo info;
  auto port = [&](const char16_t* key) {
    const std::string value = NarrowAscii(JsonGetString(text, key));
    return static_cast<uint16_t>(value.empty() ? 0 : std::stoul(value));
  };
  info.http = port(u"http");
  info.https = port(u"https");
  info.untrusted = port(u"untrusted");
  info.refused = port(u"refused");
  info.caFile = Utf16ToUtf8(JsonGetString(text, u"ca"));
  info.running = info.http != 0;
  if (!info.running) info.problem = "reference service info is incomplete: " + json;
  return info;
}

#ifdef _WIN32
inline ServiceInfo StartServiceForProcess() {
  const char* infoFile = std::getenv("LUMORA_REFERENCE_SERVICE_INFO");
  if (!infoFile || !*infoFile) {
    ServiceInfo info;
    info.problem = "LUMORA_REFERENCE_SERVICE_INFO is not set; run through ctest";
    return info;
  }
  ServiceInfo info = ParseServiceInfo(ReadWholeFile(infoFile));
  if (!info.caFile.empty() && info.caFile.front() == '/') info.caFile = "Z:" + info.caFile;
  return info;
}
#else
// Stops the service when the test process ends.
struct ServiceProcess {
  pid_t pid = 0;
  std::string dir;
  ~ServiceProcess() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    RemoveTree(dir);
  }
};

inline ServiceInfo StartServiceForProcess() {
  static ServiceProcess process;
  process.dir = MakeTempDir();
  const std::string infoFile = process.dir + "/info.json";
  const std::string parent = std::to_string(getpid());
  std::string script = std::string(LUMORA_SOURCE_DIR) + "/tools/reference-service/reference_service.py";
  std::string tlsDir = std::string(LUMORA_BINARY_DIR) + "/test-tls";
  std::vector<std::string> args{"python3", script, "--tls-dir", tlsDir, "--info-file", infoFile,
                                "--parent-pid", parent};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ServiceInfo info;
  if (posix_spawnp(&process.pid, "python3", nullptr, nullptr, argv.data(), environ) != 0) {
    info.problem = "cannot start python3";
    return info;
  }
  // Certificates may be generated on first use; allow for that.
  for (int i = 0; i < 1500 && access(infoFile.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ParseServiceInfo(ReadWholeFile(infoFile));
}
#endif

inline const ServiceInfo& ReferenceService() {
  static const ServiceInfo info = StartServiceForProcess();
  return info;
}

enum class Scheme { Http, Https, Untrusted };

inline const char* SchemeName(Scheme scheme) {
  return scheme == Scheme::Http ? "http" : scheme == Scheme::Https ? "https" : "untrusted";
}

// The base URL of one of the service's listeners.
inline std::u16string ServiceBaseUrl(Scheme scheme) {
  const ServiceInfo& info = ReferenceService();
  if (scheme == Scheme::Http) return Format16(u"http://127.0.0.1:%u", unsigned{info.http});
  const uint16_t port = scheme == Scheme::Https ? info.https : info.untrusted;
  return Format16(u"https://localhost:%u", unsigned{port});
}

inline HttpEndpoint ServiceEndpoint(Scheme scheme, std::u16string_view path) {
  const ServiceInfo& info = ReferenceService();
  HttpEndpoint endpoint;
  endpoint.secure = scheme != Scheme::Http;
  endpoint.host = endpoint.secure ? u"localhost" : u"127.0.0.1";
  endpoint.port = scheme == Scheme::Http ? info.http : scheme == Scheme::Https ? info.https : info.untrusted;
  endpoint.path = std::u16string(path);
  return endpoint;
}

// A control call over plain HTTP; fails the test when the service does not answer 200.
inline std::u16string Control(std::u16string_view path, std::u16string_view body = u"") {
  const HttpResult reply = HttpRequest(ServiceEndpoint(Scheme::Http, u"/_control/" + std::u16string(path)),
                                       body.empty() ? u"GET" : u"POST", body, u"");
  EXPECT_TRUE(reply.ok && reply.httpStatus == 200) << Utf16ToUtf8(path) << ": " << Utf16ToUtf8(reply.error)
                                                   << Utf16ToUtf8(reply.body);
  return reply.body;
}

inline void ResetService() {
  HttpRequest(ServiceEndpoint(Scheme::Http, u"/_control/reset"), u"POST", u"{}", u"");
}

inline void ArmFault(std::u16string_view ruleJson) { Control(u"fault", ruleJson); }

inline int RequestCount(std::u16string_view path) {
  const std::string count = NarrowAscii(JsonGetString(Control(u"count?path=" + std::u16string(path)), u"count"));
  return count.empty() ? -1 : std::stoi(count);
}

// One logged request for `path` (index -1: the last) as flat JSON.
inline std::u16string LoggedRequest(std::u16string_view path, int index = -1) {
  return Control(Format16(u"request?path=%s&index=%d", std::u16string(path).c_str(), index));
}

inline std::u16string ServiceState(std::u16string_view key) { return JsonGetString(Control(u"state"), key); }

// Requests for `path` (after the first `skip`) wait at `gate` until ReleaseGate,
// so a test acts while they are certainly in flight instead of racing a latency.
inline void HoldRequests(std::u16string_view path, std::u16string_view gate, int skip = 0) {
  ArmFault(Format16(u"{\"path\":\"%s\",\"kind\":\"hold\",\"gate\":\"%s\",\"skip\":%d,\"times\":-1}",
                    std::u16string(path).c_str(), std::u16string(gate).c_str(), skip));
}

inline void ReleaseGate(std::u16string_view gate) {
  Control(u"release", Format16(u"{\"gate\":\"%s\"}", std::u16string(gate).c_str()));
}

// How many requests wait at `gate` now; with `atLeast`, first waits until that many
// do (each call waits inside the service for less than the client's time-out; at
// most about 30 s in all, so a broken run fails instead of hanging).
inline int HeldAt(std::u16string_view gate, int atLeast = 0) {
  int held = -1;
  for (int call = 0; call < 60; ++call) {
    const std::u16string reply = Control(Format16(u"held?gate=%s&at_least=%d&wait_ms=%d",
                                                  std::u16string(gate).c_str(), atLeast, atLeast > 0 ? 500 : 0));
    const std::string figure = NarrowAscii(JsonGetString(reply, u"held"));
    held = figure.empty() ? -1 : std::stoi(figure);
    if (held < 0 || held >= atLeast) break;
  }
  return held;
}

// Per-test set-up: a running, reset service and a transport that trusts the test CA
// and gives up after `timeoutMs` without progress.
class ReferenceServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    const ServiceInfo& info = ReferenceService();
    if (!info.running) GTEST_FAIL() << info.problem;
    previous_ = GetHttpTransportConfig();
    HttpTransportConfig config;
    config.timeoutMs = kTestTimeoutMs;
    config.caBundlePath = info.caFile;
    SetHttpTransportConfig(config);
    ResetService();
  }
  void TearDown() override { SetHttpTransportConfig(previous_); }

  static constexpr uint32_t kTestTimeoutMs = 1500;

 private:
  HttpTransportConfig previous_;
};

}  // namespace lumora_test
