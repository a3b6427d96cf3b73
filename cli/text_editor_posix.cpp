#include "cli/text_editor.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A 0600 file under $TMPDIR (or /tmp) holding `text`; empty path on failure.
std::string WriteTemporaryFile(const std::string& text, const std::string& suffix, std::string& error) {
  std::string dir = EnvironmentValue("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  std::string path = dir + "/lumora-XXXXXX" + suffix;
  const int fd = mkstemps(path.data(), static_cast<int>(suffix.size()));
  if (fd < 0) {
    error = "cannot create a temporary file in " + dir + ": " + std::strerror(errno);
    return "";
  }
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      close(fd);
      unlink(path.c_str());
      return "";
    }
    written += static_cast<size_t>(n);
  }
  close(fd);
  return path;
}

// Runs `editor path` through the shell, so an editor setting with options
// ("code --wait", "emacs -nw") works; returns the wait status or -1.
int RunEditor(const std::string& editor, const std::string& path, std::string& error) {
  const std::string script = editor + " \"$1\"";
  std::vector<std::string> words = {"/bin/sh", "-c", script, "sh", path};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Ctrl-C belongs to the editor while it runs; this process ignores it, so it
  // still removes the temporary file afterwards. The editor gets the usual handling.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  struct sigaction ignore {}, savedInt {}, savedQuit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &savedInt);
  sigaction(SIGQUIT, &ignore, &savedQuit);

  pid_t pid = 0;
  int status = -1;
  const int spawned = posix_spawn(&pid, "/bin/sh", nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    error = std::string("cannot start /bin/sh: ") + std::strerror(spawned);
  } else {
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        error = std::string("cannot wait for the editor: ") + std::strerror(errno);
        status = -1;
        break;
      }
    }
  }
  sigaction(SIGINT, &savedInt, nullptr);
  sigaction(SIGQUIT, &savedQuit, nullptr);
  return status;
}

std::string DescribeFailure(const std::string& editor, int status) {
  if (WIFEXITED(status)) return "editor '" + editor + "' exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "editor '" + editor + "' ended by signal " + std::to_string(WTERMSIG(status));
  return "editor '" + editor + "' failed";
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

}  // namespace

std::string ChosenEditor() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const std::string value = EnvironmentValue(name);
    if (value.find_first_not_of(" \t") != std::string::npos) return value;
  }
  return "vi";
}

EditorResult EditText(const std::string& text, const std::string& suffix) {
  EditorResult result;
  const std::string path = WriteTemporaryFile(text, suffix, result.error);
  if (path.empty()) return result;
  const std::string editor = ChosenEditor();
  const int status = RunEditor(editor, path, result.error);
  if (status == -1) {
    // result.error says why
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    result.error = DescribeFailure(editor, status);
  } else if (!ReadWholeFile(path, result.text)) {
    result.error = "cannot read " + path + " back";
  } else {
    result.ok = true;
  }
  unlink(path.c_str());
  return result;
}

std::string ToEditorLines(const std::string& stored) {
  std::string out;
  out.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] == '\r' && i + 1 < stored.size() && stored[i + 1] == '\n') continue;
    out += stored[i];
  }
  return out;
}

std::string FromEditorLines(const std::string& edited) {
  const std::string plain = ToEditorLines(edited);  // a file saved with CRLF lines too
  std::string out;
  out.reserve(plain.size() + plain.size() / 16);
  for (char c : plain) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
