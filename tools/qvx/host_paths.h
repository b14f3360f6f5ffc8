#pragma once
// Host paths as qvx takes them from its command line: bytes, passed on to the
// host exactly. Inside the program a path is UTF-16, so a path that is not
// UTF-8 is carried through it reversibly: each byte that starts no
// well-formed sequence becomes the lone unit U+DC00 + byte (U+DC80..U+DCFF),
// which well-formed UTF-8 never gives.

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
// ~/.local/share/wordmere (a relative XDG_DATA_HOME is ignored). Empty when
// HOME is not set either.
std::string UserDataFolder();

// The file system qvx runs with: the host's, with paths as above.
class HostBytesFileSystem : public FileSystem {
 public:
  std::unique_ptr<ReadFile> OpenRead(std::u16string_view path) override;
  std::unique_ptr<WriteFile> OpenReplace(std::u16string_view path) override;
  bool Exists(std::u16string_view path) override;
  bool ListRoot(std::vector<DirectoryEntry>* entries) override;
};

}  // namespace qvx
