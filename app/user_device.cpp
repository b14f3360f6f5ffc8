// The user's device folder and how it follows the bundled one.

#include "app/user_device.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/sys/file_system.h"

namespace fs = std::filesystem;

std::string UserDeviceFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/wordmere/device";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const struct passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || !*home) return "";
  return std::string(home) + "/.local/share/wordmere/device";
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
         EndsWithNoCase(name, ".bad");
}

bool IsDictionary(const fs::path& path) {
  return EndsWithNoCase(path.filename().string(), ".qvx");
}

// Copies one file so that target is either the old file or the whole new
// one: through target + ".new", renamed over it. The copy takes the
// source's modification time, which tells later starts it is current.
bool CopyFileWhole(const fs::path& source, const fs::path& target, std::error_code& error) {
  const fs::path part = target.string() + ".new";
  fs::copy_file(source, part, fs::copy_options::overwrite_existing, error);
  if (!error) fs::last_write_time(part, fs::last_write_time(source, error), error);
  if (!error) fs::rename(part, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(part, ignored);
    return false;
  }
  return true;
}

// Copies the folder source into the new folder target: folders and plain
// files only (no links), none of the user's own files.
bool CopyTree(const fs::path& source, const fs::path& target, std::error_code& error) {
  fs::create_directories(target, error);
  if (error) return false;
  for (fs::recursive_directory_iterator it(source, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path to = target / fs::relative(it->path(), source, error);
    if (error) return false;
    if (it->is_symlink()) {
      if (it->is_directory()) it.disable_recursion_pending();
    } else if (it->is_directory()) {
      fs::create_directory(to, error);
    } else if (it->is_regular_file() && !UsersOwn(it->path())) {
      CopyFileWhole(it->path(), to, error);
    }
  }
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
  if (fs::exists(target, ignored)) fs::rename(target, old, error);
  if (!error) fs::rename(fresh, target, error);
  if (error) {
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
      std::fprintf(stderr, "wordmere: cannot make %s: %s\n", user.c_str(),
                   error.message().c_str());
      return false;
    }
    return true;
  }
  // A build that was moved away leaves the user's folder as it is.
  if (!fs::is_directory(bundled, error)) return true;
  for (fs::recursive_directory_iterator it(bundled, error), end; !error && it != end;
       it.increment(error)) {
    const fs::path to = user / fs::relative(it->path(), bundled, error);
    if (error) break;
    std::error_code ignored;
    if (it->is_symlink()) {
      if (it->is_directory()) it.disable_recursion_pending();
    } else if (it->is_directory()) {
      if (!fs::exists(to, ignored)) fs::create_directory(to, error);
    } else if (!it->is_regular_file() || UsersOwn(it->path())) {
      continue;
    } else if (IsDictionary(it->path())) {
      const bool current = fs::exists(to, ignored) &&
                           fs::file_size(to, ignored) == it->file_size(ignored) &&
                           fs::last_write_time(to, ignored) == it->last_write_time(ignored);
      if (current) continue;
      const fs::path pictures = it->path().parent_path() / "pr_img";
      if (CopyFileWhole(it->path(), to, error) && fs::is_directory(pictures, ignored)) {
        ReplaceTree(pictures, to.parent_path() / "pr_img", error);
      }
    } else if (!fs::exists(to, ignored)) {
      CopyFileWhole(it->path(), to, error);
    }
  }
  if (error) {
    std::fprintf(stderr, "wordmere: cannot bring %s up to date: %s\n", user.c_str(),
                 error.message().c_str());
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

}  // namespace

bool PrepareDictionaryFolder(const std::string& device, const std::string& hostFile,
                             DictionaryFolder* out) {
  std::error_code error;
  const fs::path source = fs::canonical(hostFile, error);
  if (error || !fs::is_regular_file(source, error)) {
    std::fprintf(stderr, "wordmere: --dictionary %s: no such file\n", hostFile.c_str());
    return false;
  }
  const std::string fileName = source.filename().string();
  std::string name = fileName;
  if (EndsWithNoCase(name, ".qvx")) name.resize(name.size() - 4);
  if (!IsDeviceName(name) || !IsDeviceName(fileName)) {
    std::fprintf(stderr,
                 "wordmere: --dictionary %s: the file's name cannot name a device folder "
                 "(no \\ : * ? \" < > | or control characters, at most 100 bytes)\n",
                 hostFile.c_str());
    return false;
  }
  const fs::path folder = fs::path(device) / "Dictionaries" / name;
  const fs::path target = folder / fileName;
  const fs::path record = folder / "source.txt";
  fs::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "wordmere: cannot make %s: %s\n", folder.c_str(),
                 error.message().c_str());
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
  if (!recorded.empty() && recorded != source.string() &&
      fs::is_regular_file(recorded, ignored)) {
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
    FILE* rec = std::fopen((record.string() + ".new").c_str(), "wb");
    const bool written = rec && std::fwrite(source.c_str(), 1, source.string().size(), rec) ==
                                    source.string().size();
    if (rec && std::fclose(rec) == 0 && written) {
      fs::rename(record.string() + ".new", record, ignored);
    }
  }
  out->folder = u"\\Dictionaries\\" + FromUtf8(name);
  out->file = out->folder + u"\\" + FromUtf8(fileName);
  return true;
}
