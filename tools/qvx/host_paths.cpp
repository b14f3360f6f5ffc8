/*
 * Carries host paths, which are plain bytes, through a UTF-16 program and back without loss, and
 * offers a file system that works on such paths. PathFromHost turns a byte that is not UTF-8 into
 * a lone surrogate and PathToHost turns it back, which the file system does before it opens or
 * tests a path. The other functions choose where user data and derived files go and stamp the
 * source file that a derived file depends on.
 */
#include "tools/qvx/host_paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "tools/qvx/utf8_check.h"

namespace qvx {

constexpr char16_t kEscapeBase = 0xDC00;

std::u16string PathFromHost(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = Utf8SequenceLength(bytes, at);
    if (length == 0) {
      out += static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[at]));
      ++at;
    } else {
      out += FromUtf8(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string PathToHost(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  size_t run = 0;  // start of the units not yet converted
  for (size_t i = 0; i < path.size(); ++i) {
    const char16_t u = path[i];
    // A surrogate pair is passed over first, because its second half can fall in the escape range:
    // U+10080 is D800 DC80, and taking DC80 for an escaped byte would split the character.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
        path[i + 1] <= 0xDFFF) {
      ++i;  // a pair stands for one character
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      // The units since run are converted in one piece before the escaped byte is put back, so
      // U+DCE9 becomes the byte E9 again.
      out += ToUtf8(path.substr(run, i - run));
      out += static_cast<char>(u - kEscapeBase);
      run = i + 1;
    }
  }
  out += ToUtf8(path.substr(run));
  return out;
}

std::string UserDataFolder() {
  const std::string data = HostDataHome();
  return data.empty() ? "" : data + "/wordmere";
}

bool StampOf(const std::string& hostPath, int32_t count, FileStamp* stamp) {
  struct stat st;
  if (stat(hostPath.c_str(), &st) != 0) return false;
  stamp->length = static_cast<uint64_t>(st.st_size);
  stamp->mtimeNs = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                   static_cast<uint64_t>(st.st_mtim.tv_nsec);
  stamp->count = count;
  return true;
}

std::string DerivedFilePath(const std::string& hostPath, const std::string& suffix) {
  const size_t slash = hostPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : hostPath.substr(0, slash);
  // Making a file needs both write and search permission on the folder itself, whatever the
  // dictionary's own permissions are.
  if (access(folder.c_str(), W_OK | X_OK) == 0) return hostPath + suffix;
  const std::string cacheHome = HostCacheHome();
  if (cacheHome.empty()) return hostPath + suffix;
  const std::string cache = cacheHome + "/wordmere";
  // An absolute path with links resolved gives one cache name however the dictionary was named, so
  // /x/a.d becomes %x%a.d. realpath allocates the buffer, which must go back through free.
  char* absolute = realpath(hostPath.c_str(), nullptr);
  if (absolute == nullptr) return hostPath + suffix;
  std::string name = absolute;
  std::free(absolute);
  for (char& c : name) {
    if (c == '/') c = '%';
  }
  // Each folder of the cache path, made as needed (only the user reads it).
  for (size_t at = 1; at <= cache.size(); ++at) {
    // An existing folder makes mkdir fail, which is ignored, as is any other failure; that shows
    // when the derived file is opened. Starting at 1 passes over the leading slash.
    if (at == cache.size() || cache[at] == '/') mkdir(cache.substr(0, at).c_str(), 0700);
  }
  return cache + "/" + name + suffix;
}

namespace {

// A host file read at positions: a seek is only remembered and each read is
// one pread, so the reader's seek-then-read costs one system call.
class PositionedReadFile : public ReadFile {
 public:
  explicit PositionedReadFile(int fd) : fd_(fd) {}
  ~PositionedReadFile() override { close(fd_); }
  PositionedReadFile(const PositionedReadFile&) = delete;
  PositionedReadFile& operator=(const PositionedReadFile&) = delete;

  int64_t Length() override {
    struct stat st;
    return fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
  }
  bool Seek(int64_t position) override {
    if (position < 0) return false;
    position_ = position;
    return true;
  }
  int64_t Read(void* buffer, int64_t n) override {
    if (n < 0) return -1;
    int64_t total = 0;
    char* out = static_cast<char*>(buffer);
    // pread may return fewer bytes than asked, so the loop goes on until n bytes or the end of the
    // file. An error gives -1 and leaves position_ where it was, even after part of the data has
    // arrived.
    while (total < n) {
      const ssize_t got = pread(fd_, out + total, static_cast<size_t>(n - total),
                                static_cast<off_t>(position_ + total));
      if (got < 0) {
        if (errno == EINTR) continue;
        return -1;
      }
      if (got == 0) break;
      total += got;
    }
    position_ += total;
    return total;
  }

 private:
  int fd_;
  int64_t position_ = 0;
};

}  // namespace

std::unique_ptr<ReadFile> HostBytesFileSystem::OpenRead(std::u16string_view path) {
  // Opened non-blocking so that a FIFO cannot hang the open; only regular
  // files are read, in the normal mode.
  const int fd = open(PathToHost(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // The returned object owns the descriptor from here and closes it.
  return std::make_unique<PositionedReadFile>(fd);
}

std::unique_ptr<WriteFile> HostBytesFileSystem::OpenReplace(std::u16string_view path) {
  return OpenHostReplace(PathToHost(path));
}

bool HostBytesFileSystem::Exists(std::u16string_view path) {
  struct stat st;
  return stat(PathToHost(path).c_str(), &st) == 0;
}

bool HostBytesFileSystem::ListRoot(std::vector<DirectoryEntry>* entries) {
  entries->clear();
  return false;
}

}  // namespace qvx
