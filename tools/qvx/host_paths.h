#pragma once
// Host paths as qvx takes them from its command line: bytes, passed on to the
// host exactly. Inside the program a path is UTF-16, so a path that is not
// UTF-8 is carried through it reversibly: each byte that starts no
// well-formed sequence becomes the lone unit U+DC00 + byte (U+DC80..U+DCFF),
// which well-formed UTF-8 never gives.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/file_system.h"

namespace qvx {

// The UTF-16 form of a host path; PathToHost gives the bytes back.
std::u16string PathFromHost(std::string_view bytes);
std::string PathToHost(std::u16string_view path);

// The user's data folder: $XDG_DATA_HOME/wordmere, by default
// ~/.local/share/wordmere (HostDataHome: a relative XDG_DATA_HOME is
// ignored, and without HOME the home folder is the password database's).
// Empty when there is no home folder either.
std::string UserDataFolder();

// Where a file made from the dictionary at hostPath is kept: beside it,
// hostPath + suffix, when its folder takes new files; else in the user's
// cache folder ($XDG_CACHE_HOME/wordmere, by default ~/.cache/wordmere),
// named by the dictionary's absolute path with each '/' as '%' (the cache
// folder is made when needed; HostCacheHome). hostPath + suffix when
// neither can be had.
std::string DerivedFilePath(const std::string& hostPath, const std::string& suffix);

// What a derived file records of the dictionary it was made from, to tell
// when it must be made again.
struct FileStamp {
  uint64_t length = 0;
  uint64_t mtimeNs = 0;
  int32_t count = 0;
};
// The stamp of the file at hostPath holding count entries; false when the
// file cannot be looked at.
bool StampOf(const std::string& hostPath, int32_t count, FileStamp* stamp);

// The file system qvx runs with: the host's, with paths as above.
class HostBytesFileSystem : public FileSystem {
 public:
  std::unique_ptr<ReadFile> OpenRead(std::u16string_view path) override;
  std::unique_ptr<WriteFile> OpenReplace(std::u16string_view path) override;
  bool Exists(std::u16string_view path) override;
  bool ListRoot(std::vector<DirectoryEntry>* entries) override;
};

}  // namespace qvx
