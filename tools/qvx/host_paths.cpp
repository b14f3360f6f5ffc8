#include "tools/qvx/host_paths.h"

#include <sys/stat.h>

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
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
        path[i + 1] <= 0xDFFF) {
      ++i;  // a pair stands for one character
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      out += ToUtf8(path.substr(run, i - run));
      out += static_cast<char>(u - kEscapeBase);
      run = i + 1;
    }
  }
  out += ToUtf8(path.substr(run));
  return out;
}

std::unique_ptr<ReadFile> HostBytesFileSystem::OpenRead(std::u16string_view path) {
  return OpenHostRead(PathToHost(path));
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
