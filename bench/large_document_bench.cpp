// Memory and time of the tool on large documents: 5, 20 and 50 MB HWPML files
// that carry most of their bytes as embedded images (base64 BINDATA blocks), as
// real documents do. Each run is a child process of `lumora` (`lines`, and an
// offline `translate`); its peak resident memory comes from the kernel.
//
// Counters: file_MB, peak_MB and peak_per_size (peak memory / file size); the
// time is the child's wall time. LUMORA_BENCH_TOOL names another lumora binary
// to measure instead (for before/after figures side by side); LUMORA_BENCH_DIR
// keeps the generated files in that folder (for a heap profiler).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dochost/doc_generator.h"
#include "dochost/document_host.h"

extern char** environ;

namespace {

constexpr size_t kMegabyte = 1000 * 1000;
constexpr size_t kImageBytes = 2 * kMegabyte;  // one embedded image's base64 text
constexpr int32_t kParagraphsPerMegabyte = 1000;  // about 30 % of the file is text

std::string Base64Block(size_t size, uint32_t seed) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out(size, 'A');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : out) {
    x ^= x << 13; x ^= x >> 17; x ^= x << 5;
    c = kAlphabet[x & 63];
  }
  return out;
}

// A generated document of about `megabytes` MB: text paragraphs, tables and
// boxes, and base64 images in the tail's binary data storage.
std::string LargeDocument(size_t megabytes) {
  dochost::GeneratorOptions o;
  o.seed = 7;
  o.paragraphs = std::min<int32_t>(50000, static_cast<int32_t>(megabytes) * kParagraphsPerMegabyte);
  dochost::DocumentHost host;
  host.SetDocument(dochost::GenerateDocument(o));
  std::string xml = "\xEF\xBB\xBF" + host.SaveXml();
  const size_t target = megabytes * kMegabyte;
  std::string storage = "<BINDATASTORAGE>";
  for (uint32_t id = 1; xml.size() + storage.size() < target; ++id) {
    const size_t size = std::min(kImageBytes, target - xml.size() - storage.size());
    storage += "<BINDATA Encoding=\"Base64\" Id=\"" + std::to_string(id) + "\" Size=\"" + std::to_string(size * 3 / 4) +
               "\">" + Base64Block(size, id) + "</BINDATA>";
  }
  storage += "</BINDATASTORAGE>";
  const size_t tail = xml.find("<TAIL/>");
  if (tail != std::string::npos) xml.replace(tail, 7, "<TAIL>" + storage + "</TAIL>");
  return xml;
}

std::string ToolPath() {
  const char* other = std::getenv("LUMORA_BENCH_TOOL");
  return other && *other ? other : std::string(LUMORA_BINARY_DIR) + "/bin/lumora";
}

struct ChildRun {
  int status = -1;
  double seconds = 0;
  double peakBytes = 0;
};

// fork and exec rather than posix_spawn: a vfork-style child would start from
// the benchmark's own high-water mark and report it as the tool's.
ChildRun RunTool(const std::vector<std::string>& args, const std::string& configDir) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back("LUMORA_FAKE_TRANSLATION=1");
  env.push_back("LUMORA_CONFIG_DIR=" + configDir);
  std::vector<char*> argv, envp;
  const std::string tool = ToolPath();
  argv.push_back(const_cast<char*>(tool.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execve(tool.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  struct rusage usage {};
  if (pid > 0 && wait4(pid, &run.status, 0, &usage) == pid) run.peakBytes = static_cast<double>(usage.ru_maxrss) * 1024;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

// The generated files, made once per size and kept for the whole program.
const std::string& DocumentFile(size_t megabytes) {
  static const std::string dir = [] {
    if (const char* keep = std::getenv("LUMORA_BENCH_DIR"); keep && *keep) return std::string(keep);
    std::string d = (std::filesystem::temp_directory_path() / ("lumora-large-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d);
    std::atexit([] { std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                                  ("lumora-large-" + std::to_string(getpid()))); });
    return d;
  }();
  static std::map<size_t, std::string> files;
  auto it = files.find(megabytes);
  if (it != files.end()) return it->second;
  const std::string path = dir + "/large-" + std::to_string(megabytes) + "mb.hml";
  // Generated in a child process, so that this process stays small and its
  // memory does not show in the children measured later.
  const pid_t pid = fork();
  if (pid == 0) {
    std::ofstream(path, std::ios::binary) << LargeDocument(megabytes);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return files[megabytes] = path;
}

void RunLarge(benchmark::State& state, const char* command) {
  const size_t megabytes = static_cast<size_t>(state.range(0));
  const std::string& input = DocumentFile(megabytes);
  const std::string dir = input.substr(0, input.rfind('/'));
  const double fileBytes = static_cast<double>(std::filesystem::file_size(input));
  std::vector<std::string> args{command, input};
  if (std::string(command) == "translate") args.insert(args.end(), {"-o", dir + "/out.hml"});
  double peak = 0;
  for (auto _ : state) {
    const ChildRun run = RunTool(args, dir + "/config");
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError("the tool failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak = std::max(peak, run.peakBytes);
  }
  state.counters["file_MB"] = fileBytes / kMegabyte;
  state.counters["peak_MB"] = peak / kMegabyte;
  state.counters["peak_per_size"] = peak / fileBytes;
}

void BM_LargeLines(benchmark::State& state) { RunLarge(state, "lines"); }
void BM_LargeTranslate(benchmark::State& state) { RunLarge(state, "translate"); }
BENCHMARK(BM_LargeLines)->Arg(5)->Arg(20)->Arg(50)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeTranslate)->Arg(5)->Arg(20)->Arg(50)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
