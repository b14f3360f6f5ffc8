#pragma once
// Files as the program sees them: paths are UTF-16 and are resolved by the
// process's current file system. The host file system (the default) takes
// paths as host paths; the device file system maps the handheld's backslash
// paths into one host folder.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// An open file for reading. Every operation reports failure; none throws.
class ReadFile {
 public:
  virtual ~ReadFile() = default;
  // Total length in bytes.
  virtual int64_t Length() = 0;
  // Moves to an absolute position; false when it is negative or the seek fails.
  virtual bool Seek(int64_t position) = 0;
  // Reads up to n bytes; the count read (0 at the end), or -1 on an error.
  virtual int64_t Read(void* buffer, int64_t n) = 0;
};

// Reads up to n bytes, taking short reads until the file ends: the count read,
// or -1 on an error.
int64_t ReadFully(ReadFile& file, void* buffer, int64_t n);

// A file being written. Nothing replaces the previous file at the path until
// Commit succeeds; destroying the writer without Commit leaves it untouched.
class WriteFile {
 public:
  virtual ~WriteFile() = default;
  // False when not every byte could be written.
  virtual bool Write(const void* data, int64_t n) = 0;
  // Makes the written bytes the file's content. False when that failed, in
  // which case the previous file is still whole.
  virtual bool Commit() = 0;
};

struct DirectoryEntry {
  std::u16string name;
  uint32_t attributes = 0;  // kAttributeDirectory, kAttributeTemporary
};

constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeTemporary = 0x100;

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Null when the path does not name a readable regular file.
  virtual std::unique_ptr<ReadFile> OpenRead(std::u16string_view path) = 0;
  // Null when a file cannot be created at the path.
  virtual std::unique_ptr<WriteFile> OpenReplace(std::u16string_view path) = 0;
  // True when the exact path names a file or a folder.
  virtual bool Exists(std::u16string_view path) = 0;
  // Gives the regular file at from the name to, in the same folder,
  // replacing a regular file there. False, with nothing changed, when from
  // is no regular file, to names anything else (a folder, a link), the two
  // are in different folders or the rename fails. The base renames nothing.
  virtual bool Rename(std::u16string_view from, std::u16string_view to);
  // The entries of the root folder, in a fixed order. False when it cannot be
  // listed.
  virtual bool ListRoot(std::vector<DirectoryEntry>* entries) = 0;
};

// True when the file at path holds exactly these n bytes, so that writing
// them again would change nothing (a save then costs a read, not a flush).
bool FileHolds(FileSystem& fs, std::u16string_view path, const void* data, int64_t n);

// The file system paths resolve through; the host file system until set.
FileSystem& CurrentFileSystem();
// Makes fs current (not owned); null restores the host file system.
void SetCurrentFileSystem(FileSystem* fs);

// Paths are host paths (UTF-8 on the host side); used by tools and tests.
class HostFileSystem : public FileSystem {
 public:
  std::unique_ptr<ReadFile> OpenRead(std::u16string_view path) override;
  std::unique_ptr<WriteFile> OpenReplace(std::u16string_view path) override;
  bool Exists(std::u16string_view path) override;
  bool Rename(std::u16string_view from, std::u16string_view to) override;
  bool ListRoot(std::vector<DirectoryEntry>* entries) override;
};

// Opens a host file by its host path; used by the file systems above.
std::unique_ptr<ReadFile> OpenHostRead(const std::string& hostPath);
// Writes beside hostPath (hostPath + ".new") and renames over it on Commit.
// Null when hostPath is a folder or the temporary file cannot be made.
std::unique_ptr<WriteFile> OpenHostReplace(const std::string& hostPath);
// The same within the host folder open as dirFd, which the writer takes over
// (closed by it, or at once on failure). name is one path element; anything
// but a regular file already at name refuses the write.
std::unique_ptr<WriteFile> OpenHostReplaceAt(int dirFd, const std::string& name);
// Renames the regular file from to to within the host folder open as dirFd
// (AT_FDCWD: paths from the working folder), replacing only a regular file:
// false, with nothing changed, for anything else at either name.
bool RenameRegularAt(int dirFd, const std::string& from, const std::string& to);
// Takes over an open host descriptor; null (and the descriptor closed) unless
// it is a regular file.
std::unique_ptr<ReadFile> AdoptHostReadFile(int fd);

// The user's home folder on the host: $HOME, else the user's entry in the
// password database; empty when neither names one.
std::string HostHomeFolder();
// The user's data and cache folders on the host: $XDG_DATA_HOME and
// $XDG_CACHE_HOME where absolute (a relative one is ignored), else
// ~/.local/share and ~/.cache; empty without a home folder.
std::string HostDataHome();
std::string HostCacheHome();

// UTF-16 <-> UTF-8 for host paths and tool output; malformed units become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Appends the UTF-8 bytes of one code point (at most U+10FFFF; a surrogate
// or a larger value appends U+FFFD).
void AppendUtf8(std::string* out, char32_t c);
std::u16string FromUtf8(std::string_view text);
