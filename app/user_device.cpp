// The user's device folder and how it follows the bundled one.

#include "app/user_device.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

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

