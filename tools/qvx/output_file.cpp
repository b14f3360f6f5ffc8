#include "tools/qvx/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qvx {
namespace {

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

// The temporary being written, for the signal handler; empty when none.
char pendingTemp[4096];
volatile sig_atomic_t tempPending = 0;

extern "C" void RemoveTempAndDie(int signal) {
  if (tempPending) unlink(pendingTemp);
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// Removes the temporary if a catchable signal ends the process while it
// exists, and on every way out of the scope that did not keep it. A signal
// the process was started ignoring stays ignored.
class PendingTemp {
 public:
  explicit PendingTemp(const std::string& path) {
    std::memcpy(pendingTemp, path.c_str(), path.size() + 1);
    tempPending = 1;
    for (size_t k = 0; k < std::size(kCaughtSignals); ++k) {
      struct sigaction action {};
      action.sa_handler = &RemoveTempAndDie;
      sigemptyset(&action.sa_mask);
      sigaction(kCaughtSignals[k], nullptr, &previous_[k]);
      if (previous_[k].sa_handler != SIG_IGN) sigaction(kCaughtSignals[k], &action, nullptr);
    }
  }
  ~PendingTemp() {
    if (tempPending) unlink(pendingTemp);
    tempPending = 0;
    for (size_t k = 0; k < std::size(kCaughtSignals); ++k) {
      sigaction(kCaughtSignals[k], &previous_[k], nullptr);
    }
  }
  PendingTemp(const PendingTemp&) = delete;
  PendingTemp& operator=(const PendingTemp&) = delete;

  // The temporary has become the output: nothing to remove any more.
  void Keep() { tempPending = 0; }

 private:
  struct sigaction previous_[std::size(kCaughtSignals)];
};

bool WriteAll(int fd, const uint8_t* data, size_t n) {
  while (n > 0) {
    const ssize_t put = write(fd, data, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

// The folder of path, for syncing the rename: "." when it has no slash.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool LookAt(const std::string& path, struct stat* st, bool* exists) {
  if (lstat(path.c_str(), st) == 0) {
    *exists = true;
    return true;
  }
  *exists = errno != ENOENT;
  return false;
}

bool ReplaceOutput(const std::string& path, const std::vector<uint8_t>& bytes,
                   std::string* error) {
  return ReplaceOutputWith(
      path, [&](const auto& sink) { return sink(bytes.data(), bytes.size()); }, error);
}

bool ReplaceOutputWith(
    const std::string& path,
    const std::function<bool(const std::function<bool(const void*, size_t)>& sink)>& produce,
    std::string* error) {
  error->clear();
  struct stat old;
  bool exists = false;
  const bool found = LookAt(path, &old, &exists);
  if (!found && exists) {
    *error = path + ": cannot create";
    return false;
  }
  if (found && !S_ISREG(old.st_mode)) {
    *error = path + ": exists and is not a regular file; it is left alone";
    return false;
  }
  mode_t mode;
  if (found) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0644 & ~mask;
  }

  std::string temp = path + ".XXXXXX";
  if (temp.size() >= sizeof pendingTemp) {
    *error = path + ": cannot create";
    return false;
  }
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = path + ": cannot create";
    return false;
  }
  PendingTemp pending(temp);
  bool written = fchmod(fd, mode) == 0;
  const bool produced = written && produce([&](const void* data, size_t size) {
    written = written && WriteAll(fd, static_cast<const uint8_t*>(data), size);
    return written;
  });
  if (!produced && written) {
    close(fd);
    return false;  // produce said why
  }
  bool ok = written && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
    *error = path + ": write failed; the previous file is unchanged";
    return false;
  }
  pending.Keep();
  // Best effort: make the rename itself durable.
  const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return true;
}

}  // namespace qvx
