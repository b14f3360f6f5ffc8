// The user's device folder and how it follows the bundled one.

#include "app/user_device.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

#include "app/card_links.h"
#include "app/engine/dictionary_format.h"
#include "app/engine/file_dictionary.h"
#include "platform/sys/file_system.h"

namespace fs = std::filesystem;

std::string UserDeviceFolder() {
  const std::string data = HostDataHome();
  return data.empty() ? "" : data + "/wordmere/device";
}

std::string BundledDeviceFolder(const std::string& builtIn) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return builtIn;
  const fs::path installed =
      (program.parent_path().parent_path() / "share" / "wordmere" / "device").lexically_normal();
  return fs::is_directory(installed, error) ? installed.string() : builtIn;
}

namespace {

bool EndsWithNoCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         strcasecmp(text.c_str() + text.size() - end.size(), end.c_str()) == 0;
}

// Files that are the user's own: the bundled folder never gives them (a
// build's folder a program once ran on holds a history too) and never
// replaces them.
bool UsersOwn(const fs::path& path) {
  const std::string name = path.filename().string();
  return strcasecmp(name.c_str(), "fn_history") == 0 || EndsWithNoCase(name, ".mwl") ||
         EndsWithNoCase(name, ".bad") || name == kCardRecordName;
}

bool IsDictionary(const fs::path& path) { return EndsWithNoCase(path.filename().string(), ".qvx"); }

// Copies one file so that target is either the old file or the whole new
// one (OpenHostReplace: written beside it, flushed to the disk and renamed
// over it). The copy takes the source's modification time, which tells later
// starts it is current. On failure error holds the system's own reason (a
// full disk reads "No space left on device").
bool CopyFileWhole(const fs::path& source, const fs::path& target, std::error_code& error) {
  const auto failed = [&error] {
    error.assign(errno != 0 ? errno : EIO, std::system_category());
    return false;
  };
  errno = 0;
  const std::unique_ptr<ReadFile> in = OpenHostRead(source.string());
  struct stat st;
  if (!in || stat(source.c_str(), &st) != 0) return failed();
  std::unique_ptr<WriteFile> out = OpenHostReplace(target.string());
  if (!out) return failed();
  char buffer[64 * 1024];
  for (;;) {
    const int64_t got = in->Read(buffer, sizeof buffer);
    if (got < 0 || (got > 0 && !out->Write(buffer, got))) return failed();
    if (got == 0) break;
  }
  // The new file is the one beside target until Commit renames it.
  const std::string part = target.string() + ".new";
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (utimensat(AT_FDCWD, part.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return failed();
  errno = 0;
  return out->Commit() || failed();
}

// Copies the folder source into the new folder target: folders and plain
// files only (no links), none of the user's own files. The first error
// stops the copy and is left in error.
bool CopyTree(const fs::path& source, const fs::path& target, std::error_code& error) {
  fs::create_directories(target, error);
  if (error) return false;
  // The walk's own errors are kept apart, so that stepping on cannot clear
  // the error of a copy.
  std::error_code walk;
  for (fs::recursive_directory_iterator it(source, walk), end; !walk && it != end;
       it.increment(walk)) {
    const fs::path to = target / fs::relative(it->path(), source, error);
    if (error) return false;
    std::error_code type;
    if (it->is_symlink(type)) {
      if (it->is_directory(type)) it.disable_recursion_pending();
    } else if (it->is_directory(type)) {
      fs::create_directory(to, error);
    } else if (it->is_regular_file(type) && !UsersOwn(it->path())) {
      CopyFileWhole(it->path(), to, error);
    }
    if (error) return false;
  }
  error = walk;
  return !error;
}

// Puts a copy of the folder source in place of target (which may be
// missing); the old folder goes only once the new one is whole.
bool ReplaceTree(const fs::path& source, const fs::path& target, std::error_code& error) {
  const fs::path fresh = target.string() + ".new";
  const fs::path old = target.string() + ".old";
  std::error_code ignored;
  fs::remove_all(fresh, ignored);
  fs::remove_all(old, ignored);
  if (!CopyTree(source, fresh, error)) {
    fs::remove_all(fresh, ignored);
    return false;
  }
  const bool hadOld = fs::exists(target, ignored);
  if (hadOld) fs::rename(target, old, error);
  if (!error) fs::rename(fresh, target, error);
  if (error) {
    // The old folder goes back where it was.
    if (hadOld && !fs::exists(target, ignored)) fs::rename(old, target, ignored);
    fs::remove_all(fresh, ignored);
    return false;
  }
  fs::remove_all(old, ignored);
  return true;
}

}  // namespace

bool PrepareUserDevice(const fs::path& bundled, const fs::path& user) {
  std::error_code error;
  if (!fs::exists(user, error)) {
    const fs::path part = user.string() + ".new";
    std::error_code ignored;
    fs::remove_all(part, ignored);
    if (!CopyTree(bundled, part, error) || (fs::rename(part, user, error), error)) {
      fs::remove_all(part, ignored);
      std::fprintf(stderr, "wordmere: cannot make %s: %s\n", user.c_str(), error.message().c_str());
      return false;
    }
    return true;
  }
  // A build that was moved away leaves the user's folder as it is.
  if (!fs::is_directory(bundled, error)) return true;
  // Each failure is told and the rest is still brought up to date; the
  // walk's own errors are kept apart from those of the copies.
  const auto warn = [](const char* what, const fs::path& path, const std::error_code& why,
                       const char* after) {
    std::fprintf(stderr, "wordmere: cannot %s%s: %s%s\n", what, path.c_str(), why.message().c_str(),
                 after);
  };
  std::error_code walk;
  for (fs::recursive_directory_iterator it(bundled, walk), end; !walk && it != end;
       it.increment(walk)) {
    std::error_code failed;
    const fs::path to = user / fs::relative(it->path(), bundled, failed);
    if (failed) {
      walk = failed;
      break;
    }
    std::error_code ignored;
    if (it->is_symlink(ignored)) {
      if (it->is_directory(ignored)) it.disable_recursion_pending();
    } else if (it->is_directory(ignored)) {
      if (!fs::exists(to, ignored) && !fs::create_directory(to, failed) && failed) {
        warn("make ", to, failed, "");
        it.disable_recursion_pending();
      }
    } else if (!it->is_regular_file(ignored) || UsersOwn(it->path())) {
      continue;
    } else if (IsDictionary(it->path())) {
      const bool current = fs::exists(to, ignored) &&
                           fs::file_size(to, ignored) == it->file_size(ignored) &&
                           fs::last_write_time(to, ignored) == it->last_write_time(ignored);
      if (current) continue;
      if (!CopyFileWhole(it->path(), to, failed)) {
        warn("update the dictionary ", to, failed, "; its old copy stays in use");
        continue;
      }
      const fs::path pictures = it->path().parent_path() / "pr_img";
      if (fs::is_directory(pictures, ignored) &&
          !ReplaceTree(pictures, to.parent_path() / "pr_img", failed)) {
        warn("update the dictionary's pictures ", to.parent_path() / "pr_img", failed,
             "; the old ones stay in use");
      }
    } else if (!fs::exists(to, ignored) && !CopyFileWhole(it->path(), to, failed)) {
      warn("copy ", to, failed, "");
    }
  }
  if (walk) {
    std::fprintf(stderr, "wordmere: cannot bring %s up to date: %s\n", user.c_str(),
                 walk.message().c_str());
  }
  return true;
}

namespace {

// Characters no device name may hold.
bool IsDeviceName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 100) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || std::strchr("\\/:*?\"<>|", c)) return false;
  }
  return true;
}

// Puts source at target as a hard link through target + ".new", or as a
// copy where the two are on different file systems.
bool LinkOrCopy(const fs::path& source, const fs::path& target, std::error_code& error) {
  const fs::path part = target.string() + ".new";
  std::error_code ignored;
  fs::remove(part, ignored);
  fs::create_hard_link(source, part, error);
  if (!error) {
    fs::rename(part, target, error);
    if (!error) return true;
    fs::remove(part, ignored);
  }
  error.clear();
  return CopyFileWhole(source, target, error);
}

// hostFile as it can be shown: bytes that are no UTF-8 become U+FFFD.
std::string Shown(const std::string& hostFile) { return ToUtf8(FromUtf8(hostFile)); }

void RefuseDictionary(const std::string& hostFile, const std::string& reason) {
  std::fprintf(stderr, "wordmere: --dictionary %s: %s\n", Shown(hostFile).c_str(), reason.c_str());
}

}  // namespace

std::string DictionaryNameProblem(const std::string& fileName) {
  if (ToUtf8(FromUtf8(fileName)) != fileName) return "the file's name is not UTF-8";
  if (!EndsWithNoCase(fileName, ".qvx") || fileName.size() == 4) {
    return "the file's name does not end in .qvx";
  }
  const std::string name = fileName.substr(0, fileName.size() - 4);
  if (!IsDeviceName(name) || !IsDeviceName(fileName)) {
    return "the file's name cannot name a device folder "
           "(no \\ : * ? \" < > | or control characters, at most 100 bytes)";
  }
  return "";
}

namespace {

// Every path names the one file open as fd: the reader's checks run on the
// very file that was looked at, whatever its host path holds.
class OneFileSystem : public FileSystem {
 public:
  explicit OneFileSystem(int fd) : fd_(fd) {}
  std::unique_ptr<ReadFile> OpenRead(std::u16string_view) override {
    return AdoptHostReadFile(fcntl(fd_, F_DUPFD_CLOEXEC, 0));
  }
  std::unique_ptr<WriteFile> OpenReplace(std::u16string_view) override { return nullptr; }
  bool Exists(std::u16string_view) override { return true; }
  bool ListRoot(std::vector<DirectoryEntry>* entries) override {
    entries->clear();
    return false;
  }

 private:
  int fd_;
};

}  // namespace

std::string DictionaryFileProblem(const std::string& hostFile) {
  struct stat st;
  if (stat(hostFile.c_str(), &st) != 0) {
    return errno == ENOENT ? "no such file" : std::string("cannot reach it: ") + strerror(errno);
  }
  if (S_ISDIR(st.st_mode)) return "a folder, not a dictionary file";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  // Opened without waiting, in case it was replaced by a FIFO meanwhile.
  const int fd = open(hostFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string("cannot read it: ") + strerror(errno);
  std::string problem;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = "not a regular file";
  } else if (st.st_size == 0) {
    problem = "the file is empty";
  } else if (st.st_size > kMaxFileBytes) {
    problem = "the file holds " + std::to_string(st.st_size) +
              " bytes, more than a dictionary can (" + std::to_string(kMaxFileBytes) + ")";
  } else {
    // The reader's own checks of the header and the index.
    FileSystem* previous = &CurrentFileSystem();
    OneFileSystem one(fd);
    SetCurrentFileSystem(&one);
    const bool usable = FileDictionary(u"given.qvx").IsUsable();
    SetCurrentFileSystem(previous);
    if (!usable) {
      problem = "not a dictionary the reader can open (damaged, cut short or another format)";
    }
  }
  close(fd);
  return problem;
}

bool PrepareDictionaryFolder(const std::string& device, const std::string& hostFile,
                             DictionaryFolder* out) {
  std::error_code error;
  const fs::path source = fs::canonical(hostFile, error);
  if (error) {
    RefuseDictionary(hostFile, DictionaryFileProblem(hostFile));
    return false;
  }
  // Everything is checked before anything is made in the device folder.
  const std::string fileName = source.filename().string();
  std::string problem = DictionaryNameProblem(fileName);
  if (problem.empty()) problem = DictionaryFileProblem(source.string());
  if (!problem.empty()) {
    RefuseDictionary(hostFile, problem);
    return false;
  }
  const std::string name = fileName.substr(0, fileName.size() - 4);
  const fs::path folder = fs::path(device) / "Dictionaries" / name;
  const fs::path target = folder / fileName;
  const fs::path record = folder / "source.txt";
  fs::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "wordmere: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
    return false;
  }
  // The folder's history and list hold entry numbers of one dictionary.
  std::string recorded;
  if (FILE* in = std::fopen(record.c_str(), "rb")) {
    char buffer[4096];
    const size_t n = std::fread(buffer, 1, sizeof buffer, in);
    std::fclose(in);
    recorded.assign(buffer, n);
  }
  std::error_code ignored;
  if (!recorded.empty() && recorded != source.string() && fs::is_regular_file(recorded, ignored)) {
    std::fprintf(stderr,
                 "wordmere: --dictionary %s: %s keeps the history and word list of %s, "
                 "another dictionary of that name; rename one of the two files\n",
                 hostFile.c_str(), folder.c_str(), recorded.c_str());
    return false;
  }
  const bool current = fs::exists(target, ignored) &&
                       fs::file_size(target, ignored) == fs::file_size(source, ignored) &&
                       fs::last_write_time(target, ignored) == fs::last_write_time(source, ignored);
  if (!current && !LinkOrCopy(source, target, error)) {
    std::fprintf(stderr, "wordmere: cannot put %s in %s: %s\n", hostFile.c_str(), folder.c_str(),
                 error.message().c_str());
    return false;
  }
  if (recorded != source.string()) {
    // A record that cannot be written stays as it was: empty, or naming a
    // file that is gone, so the next start takes the folder for this file
    // again.
    const std::unique_ptr<WriteFile> rec = OpenHostReplace(record.string());
    const std::string& text = source.string();
    if (rec && rec->Write(text.data(), static_cast<int64_t>(text.size()))) (void)rec->Commit();
  }
  out->folder = u"\\Dictionaries\\" + FromUtf8(name);
  out->file = out->folder + u"\\" + FromUtf8(fileName);
  return true;
}
