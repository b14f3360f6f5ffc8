/*
 * Reads and replaces host files through descriptors, and converts between UTF-16 paths and UTF-8
 * host names. Descriptors for reading pass through AdoptHostReadFile, which admits only regular
 * files. Writing goes to a temporary file beside the target; Commit renames it into place, and
 * destroying the writer without a successful Commit removes it. HostFileSystem converts its paths
 * and calls these helpers, and CurrentFileSystem returns it unless SetCurrentFileSystem has named
 * another one.
 */
#include "platform/sys/file_system.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Owns a descriptor that AdoptHostReadFile has already found to be valid and a regular file, so
// the methods do not check it again.
class HostReadFile : public ReadFile {
 public:
  explicit HostReadFile(int fd) : fd_(fd) {}
  ~HostReadFile() override { close(fd_); }
  HostReadFile(const HostReadFile&) = delete;
  HostReadFile& operator=(const HostReadFile&) = delete;

  int64_t Length() override {
    struct stat st;
    return fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }
  bool Seek(int64_t position) override {
    // Moving past the end succeeds, as lseek allows it; the next Read then returns 0.
    return position >= 0 && lseek(fd_, position, SEEK_SET) == position;
  }
  int64_t Read(void* buffer, int64_t n) override {
    if (n < 0) return -1;
    int64_t total = 0;
    char* out = static_cast<char*>(buffer);
    // read may deliver less than asked, so the loop goes on until n bytes or the end of the file.
    // A short result therefore means the end was reached. An error gives -1 even when some bytes
    // already arrived.
    while (total < n) {
      ssize_t got = read(fd_, out + total, static_cast<size_t>(n - total));
      if (got < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (got == 0) break;
      total += got;
    }
    return total;
  }

 private:
  int fd_;
};

// Writes to temp_ and puts it in place of target_ on Commit. fd_ is open until Commit is tried and
// -1 afterwards, which also blocks later writes and a second Commit.
class HostWriteFile : public WriteFile {
 public:
  // dirFd is owned (closed on destruction) unless it is AT_FDCWD.
  HostWriteFile(int fd, int dirFd, std::string temp, std::string target)
      : fd_(fd), dirFd_(dirFd), temp_(std::move(temp)), target_(std::move(target)) {}
  ~HostWriteFile() override {
    if (fd_ >= 0) close(fd_);
    // This covers a writer that was dropped as well as a Commit that failed. It has to come before
    // dirFd_ is closed, because temp_ is relative to that folder.
    if (!committed_) unlinkat(dirFd_, temp_.c_str(), 0);
    if (dirFd_ != AT_FDCWD) close(dirFd_);
  }
  HostWriteFile(const HostWriteFile&) = delete;
  HostWriteFile& operator=(const HostWriteFile&) = delete;

  bool Write(const void* data, int64_t n) override {
    if (fd_ < 0 || n < 0 || failed_) return false;
    const char* in = static_cast<const char*>(data);
    while (n > 0) {
      ssize_t put = write(fd_, in, static_cast<size_t>(n));
      if (put < 0) {
        if (errno == EINTR) continue;
        // Part of the data may already be in the file, so the failure sticks: later writes and
        // Commit refuse, and an incomplete file never replaces the target.
        failed_ = true;
        return false;
      }
      in += put;
      n -= put;
    }
    return true;
  }
  bool Commit() override {
    if (fd_ < 0 || failed_ || committed_) return false;
    // The order matters: the content is forced to disk before the rename gives it the target's
    // name, so a crash does not leave the name on unwritten data. Until the rename the old file is
    // untouched.
    bool ok = fsync(fd_) == 0;
    // close stands first in the condition so that it runs even when fsync failed.
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    if (!ok) return false;
    if (renameat(dirFd_, temp_.c_str(), dirFd_, target_.c_str()) != 0) return false;
    committed_ = true;
    if (dirFd_ != AT_FDCWD) fsync(dirFd_);  // best effort: make the rename itself durable
    return true;
  }

 private:
  int fd_;
  int dirFd_;
  std::string temp_;
  std::string target_;
  bool failed_ = false;
  bool committed_ = false;
};

// Creates the temporary file beside target: any old temporary (or a link
// planted under its name) is removed first and the new one is made
// exclusively, so a write never follows a link elsewhere.
// With onlyRegular, anything at target other than a regular file (a folder,
// a link, a device) refuses the write; otherwise only a folder does.
std::unique_ptr<WriteFile> CreateBeside(int dirFd, const std::string& target, bool onlyRegular) {
  struct stat st;
  // A target that does not exist makes fstatat fail, which is fine for a new file. Without
  // onlyRegular links are followed, so a link to a folder is refused like the folder itself.
  if (fstatat(dirFd, target.c_str(), &st, onlyRegular ? AT_SYMLINK_NOFOLLOW : 0) == 0 &&
      (onlyRegular ? !S_ISREG(st.st_mode) : S_ISDIR(st.st_mode))) {
    return nullptr;
  }
  std::string temp = target + ".new";
  // The result is not needed: usually there is nothing to remove, and if something stays behind,
  // O_EXCL makes the open below fail.
  unlinkat(dirFd, temp.c_str(), 0);
  int fd = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  // dirFd is not closed on failure and stays with the caller; only a constructed writer takes it
  // over.
  if (fd < 0) return nullptr;
  return std::make_unique<HostWriteFile>(fd, dirFd, std::move(temp), target);
}

// The file system in use, not owned here; null stands for the host's.
FileSystem* current = nullptr;

}  // namespace

bool RenameRegularAt(int dirFd, const std::string& from, const std::string& to) {
  struct stat st;
  if (fstatat(dirFd, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
    return false;
  }
  // A missing target is accepted. The link itself is examined, so a link to a regular file is
  // refused as well.
  if (fstatat(dirFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    return false;
  }
  if (renameat(dirFd, from.c_str(), dirFd, to.c_str()) != 0) return false;
  if (dirFd != AT_FDCWD) fsync(dirFd);  // best effort: make the rename itself durable
  return true;
}

namespace {

}  // namespace

// Serves ReadFile implementations whose Read may return less than asked. A result below n means
// the file ended early, and -1 that a read failed.
int64_t ReadFully(ReadFile& file, void* buffer, int64_t n) {
  char* out = static_cast<char*>(buffer);
  int64_t total = 0;
  while (total < n) {
    int64_t got = file.Read(out + total, n - total);
    if (got < 0) return -1;
    if (got == 0) break;
    total += got;
  }
  return total;
}

bool FileHolds(FileSystem& fs, std::u16string_view path, const void* data, int64_t n) {
  const std::unique_ptr<ReadFile> file = fs.OpenRead(path);
  // Comparing lengths first settles most differences without reading, and rules out a file that
  // merely begins with the expected bytes. With n of 0, an existing empty file matches.
  if (!file || file->Length() != n) return false;
  const char* expected = static_cast<const char*>(data);
  char chunk[4096];
  for (int64_t at = 0; at < n;) {
    // For n of 10000 the pieces are 4096, 4096 and 1808 bytes. A file that shrinks meanwhile gives
    // a short read and counts as different.
    const int64_t want = std::min<int64_t>(sizeof chunk, n - at);
    if (ReadFully(*file, chunk, want) != want || std::memcmp(chunk, expected + at, want) != 0) {
      return false;
    }
    at += want;
  }
  return true;
}

FileSystem& CurrentFileSystem() {
  static HostFileSystem host;
  return current ? *current : host;
}

// Only the pointer is kept, so fs must outlive its use here; null goes back to the host file
// system.
void SetCurrentFileSystem(FileSystem* fs) { current = fs; }

// Takes ownership of fd in every case and closes it when refusing. A negative fd gives null, so
// callers can pass the result of open straight in.
std::unique_ptr<ReadFile> AdoptHostReadFile(int fd) {
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  // The descriptor may have been opened non-blocking so that a FIFO could
  // not hang the open; reads of a regular file want the normal mode.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::make_unique<HostReadFile>(fd);
}

std::string HostHomeFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, and the user database is asked instead. The result is empty
  // when neither knows a folder.
  if (!home || !*home) {
    const struct passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  return home ? home : "";
}

namespace {

// $variable where it is an absolute path, else the home folder + fallback;
// empty without either.
std::string XdgFolder(const char* variable, const char* fallback) {
  const char* set = std::getenv(variable);
  if (set && set[0] == '/') return set;
  const std::string home = HostHomeFolder();
  return home.empty() ? "" : home + fallback;
}

}  // namespace

std::string HostDataHome() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }
std::string HostCacheHome() { return XdgFolder("XDG_CACHE_HOME", "/.cache"); }

std::unique_ptr<ReadFile> OpenHostRead(const std::string& hostPath) {
  // Links are followed here, unlike in the device file system's open.
  return AdoptHostReadFile(open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
}

std::unique_ptr<WriteFile> OpenHostReplace(const std::string& hostPath) {
  if (hostPath.empty()) return nullptr;
  // Where the target is a link to a file, the rename replaces the link and leaves the file it
  // points to alone.
  return CreateBeside(AT_FDCWD, hostPath, false);
}

std::unique_ptr<WriteFile> OpenHostReplaceAt(int dirFd, const std::string& name) {
  // The name must be a single element so that the write stays in the folder dirFd. This function
  // owns dirFd from the start: it closes it on each failure and otherwise leaves it to the writer.
  if (dirFd < 0 || name.empty() || name.find('/') != std::string::npos) {
    if (dirFd >= 0) close(dirFd);
    return nullptr;
  }
  auto file = CreateBeside(dirFd, name, true);
  if (!file) close(dirFd);
  return file;
}

std::unique_ptr<ReadFile> HostFileSystem::OpenRead(std::u16string_view path) {
  return OpenHostRead(ToUtf8(path));
}

std::unique_ptr<WriteFile> HostFileSystem::OpenReplace(std::u16string_view path) {
  return OpenHostReplace(ToUtf8(path));
}

bool HostFileSystem::Exists(std::u16string_view path) {
  struct stat st;
  // stat follows links, so a broken link does not exist, while folders do.
  return stat(ToUtf8(path).c_str(), &st) == 0;
}

// The default for file systems that do not support renaming.
bool FileSystem::Rename(std::u16string_view, std::u16string_view) { return false; }

bool HostFileSystem::Rename(std::u16string_view from, std::u16string_view to) {
  const std::string source = ToUtf8(from);
  const std::string target = ToUtf8(to);
  const auto folder = [](const std::string& p) {
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
  };
  // The folders are compared as text: "/a/x" and "/a/y" match, but "/a/x" and "/a//y" do not.
  if (source.empty() || target.empty() || folder(source) != folder(target)) return false;
  return RenameRegularAt(AT_FDCWD, source, target);
}

bool HostFileSystem::ListRoot(std::vector<DirectoryEntry>* entries) {
  entries->clear();
  return false;  // the host has no card root; only the device file system lists
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries 10 bits. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(&out, c);
  }
  return out;
}

void AppendUtf8(std::string* out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC: the top 4 bits, then two groups of 6.
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decoding never fails: bytes that form no valid character become U+FFFD, and the loop goes on
// behind them.
std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  auto cont = [&](size_t k) {
    // The bounds check makes a sequence cut off by the end of the text invalid instead of reading
    // past it.
    return k < text.size() && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80;
  };
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    uint32_t c = 0xFFFD;
    size_t len = 1;
    if (b < 0x80) {
      c = b;
    } else if ((b & 0xE0) == 0xC0 && b >= 0xC2 && cont(i + 1)) {
      // Lead bytes C0 and C1 are excluded because they could only spell characters that fit in one
      // byte.
      c = ((b & 0x1Fu) << 6) | (text[i + 1] & 0x3F);
      len = 2;
    } else if ((b & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
      c = ((b & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3F);
      len = 3;
      // Longer spellings than needed are replaced: E0 80 AF would give 0x2F, a '/', but is below
      // 0x800. Encoded surrogates are no characters either.
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    } else if ((b & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      c = ((b & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
          (text[i + 3] & 0x3F);
      len = 4;
      if (c < 0x10000 || c > 0x10FFFF) c = 0xFFFD;
    }
    if (c >= 0x10000) {
      // The reverse of the sum in ToUtf8: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D
      // and whose lower bits 0x200 give DE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += len;
  }
  return out;
}
