#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit for path resolution

std::string Why(const std::string& path, int error) {
  return "cannot write '" + path + "': " + std::strerror(error);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// `path` with every symbolic link of its last component followed; the final target
// may not exist yet. 0, or the errno of a link that cannot be read or loops.
int FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st{};
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(target.c_str(), buffer.data(), buffer.size());
    if (n < 0) return errno;
    const std::string link(buffer.data(), static_cast<size_t>(n));
    target = link.starts_with('/') ? link : DirectoryOf(target) + "/" + link;
  }
  return ELOOP;
}

// Writes all of `bytes` to `fd`; 0 or the errno of the failing write or close.
int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      close(fd);
      return error;
    }
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 ? 0 : errno;
}

bool WriteStandardOutput(const std::string& bytes, std::string& error) {
  std::fflush(stdout);
  const int fd = dup(STDOUT_FILENO);
  const int failure = fd < 0 ? errno : WriteAll(fd, bytes);
  if (failure == 0) return true;
  error = "cannot write to standard output: " + std::string(std::strerror(failure));
  return false;
}

// A device, pipe or socket is written through: replacing it would destroy it.
bool WriteThrough(const std::string& shown, const std::string& target, const std::string& bytes,
                  std::string& error) {
  const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  const int failure = fd < 0 ? errno : WriteAll(fd, bytes);
  if (failure == 0) return true;
  error = Why(shown, failure);
  return false;
}

// The mode a new file gets from open(): 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool ReplaceRegularFile(const std::string& shown, const std::string& target, const std::string& bytes,
                        std::string& error) {
  struct stat st{};
  const bool exists = stat(target.c_str(), &st) == 0;
  const mode_t mode = exists ? (st.st_mode & 07777) : NewFileMode();
  std::string temporary = target + ".lumora-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = Why(shown, errno);
    return false;
  }
  // The replacement keeps the old file's owner where the system lets us.
  if (exists) (void)!fchown(fd, st.st_uid, st.st_gid);
  int failure = fchmod(fd, mode) == 0 ? 0 : errno;
  if (failure == 0) failure = WriteAll(fd, bytes);
  else close(fd);
  if (failure == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) failure = errno;
  if (failure == 0) return true;
  unlink(temporary.c_str());
  error = Why(shown, failure);
  return false;
}

}  // namespace

bool CheckOutputTarget(const std::string& path, std::string& error) {
  if (path == kStandardOutput) return true;
  std::string target;
  if (const int failure = FollowLinks(path, target)) {
    error = Why(path, failure);
    return false;
  }
  struct stat st{};
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = Why(path, EISDIR);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      if (access(target.c_str(), W_OK) == 0) return true;
      error = Why(path, errno);
      return false;
    }
  } else if (errno != ENOENT) {
    error = Why(path, errno);
    return false;
  }
  // A regular file is replaced through a temporary file beside it.
  const std::string directory = DirectoryOf(target);
  struct stat dir{};
  if (stat(directory.c_str(), &dir) != 0) {
    error = Why(path, errno);
    return false;
  }
  if (!S_ISDIR(dir.st_mode)) {
    error = Why(path, ENOTDIR);
    return false;
  }
  if (access(directory.c_str(), W_OK | X_OK) != 0) {
    error = Why(path, errno);
    return false;
  }
  return true;
}

bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& error) {
  if (path == kStandardOutput) return WriteStandardOutput(bytes, error);
  std::string target;
  if (const int failure = FollowLinks(path, target)) {
    error = Why(path, failure);
    return false;
  }
  struct stat st{};
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      error = Why(path, EISDIR);
      return false;
    }
    return WriteThrough(path, target, bytes, error);
  }
  return ReplaceRegularFile(path, target, bytes, error);
}
