/*
 * Carries out file operations on device paths by walking them one element at a time from a root
 * descriptor that the constructor opens and the destructor closes. SplitPath checks a path and
 * turns it into UTF-8 elements, OpenParent walks to the last folder, and the operation then acts
 * on the final host name relative to that folder's descriptor. Names are looked up exactly first
 * and by folded case second. The operation closes the parent's descriptor itself, except
 * OpenReplace, which hands it on to the writer.
 */
#include "platform/sys/device_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/sys/code_page.h"

namespace {

// True when the device allows text as one path element.
bool IsDeviceName(std::u16string_view text) {
  // IsVisibleHostName relies on this test too, so the "." and ".." entries that readdir delivers
  // drop out of lookups and listings.
  if (text.empty() || text == u"." || text == u"..") return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
        c == u'"' || c == u'<' || c == u'>' || c == u'|') {
      return false;
    }
    // Surrogates must come in pairs, high half first, and a pair is stepped over as one. ToUtf8
    // would turn a lone half into U+FFFD, so different device names would end up as the same host
    // name.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// A host name the device can show: valid UTF-8 and a device name.
bool IsVisibleHostName(const char* name, std::u16string* wide) {
  *wide = FromUtf8(name);
  // FromUtf8 puts U+FFFD in place of bytes it cannot decode, so a malformed name does not convert
  // back to its own bytes and fails the comparison.
  return ToUtf8(*wide) == name && IsDeviceName(*wide);
}

// A fresh descriptor for the folder dirFd, with its own read position.
int ReopenFolder(int dirFd) {
  // A dup would share the read offset, and a second listing of the root would then start where the
  // first one ended.
  return openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

DeviceFileSystem::DeviceFileSystem(const std::string& hostFolder) : hostFolder_(hostFolder) {
  rootFd_ = open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (rootFd_ >= 0 && fstat(rootFd_, &st) == 0) {
    rootDevice_ = st.st_dev;
  } else if (rootFd_ >= 0) {
    // ListRoot needs the root's device number to recognise mount points, so a folder that cannot
    // give one counts as unusable.
    close(rootFd_);
    rootFd_ = -1;
  }
}

DeviceFileSystem::~DeviceFileSystem() {
  if (rootFd_ >= 0) close(rootFd_);
}

bool DeviceFileSystem::SplitPath(std::u16string_view path, std::vector<std::string>* elements) {
  elements->clear();
  if (path.empty()) return false;
  size_t start = 0;
  // The bound is inclusive, so a trailing backslash yields one last empty element, which is
  // dropped. For "\\a" the loop sees an empty element, then "a", and stops with start at 3. The
  // path "\\" thus succeeds with no elements, while an empty path is refused above.
  while (start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view element = path.substr(start, end - start);
    if (!element.empty()) {
      if (!IsDeviceName(element)) {
        elements->clear();
        return false;
      }
      elements->push_back(ToUtf8(element));
    }
    start = end + 1;
  }
  return true;
}

std::string DeviceFileSystem::FindName(int dirFd, const std::string& element) {
  struct stat st;
  // The link itself is examined, so a link whose target is missing still counts as an existing
  // name.
  if (fstatat(dirFd, element.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return element;
  int fd = ReopenFolder(dirFd);
  if (fd < 0) return "";
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return "";
  }
  std::u16string wanted = FoldCase(FromUtf8(element));
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::u16string wide;
    if (!IsVisibleHostName(entry->d_name, &wide) || FoldCase(wide) != wanted) continue;
    // readdir promises no order, so taking the smallest name by bytes gives the same answer each
    // time: for "data", "DATA" wins over "Data". closedir below also closes fd, which fdopendir
    // took over.
    if (best.empty() || std::string_view(entry->d_name) < best) best = entry->d_name;
  }
  closedir(dir);
  return best;
}

int DeviceFileSystem::OpenFolder(int dirFd, const std::string& element, bool atRoot) {
  // The exact name is tried first, as a folder and not through a link: the
  // common case costs one call.
  int next = openat(dirFd, element.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (next >= 0) return next;
  std::string host;
  // Other errors, such as a folder without read permission, leave host empty and end the walk.
  if (errno == ENOENT) {
    host = FindName(dirFd, element);  // the name in another case
  } else if (errno == ELOOP || errno == ENOTDIR) {
    host = element;  // a link (a card at the root) or not a folder at all
  }
  struct stat st;
  if (host.empty() || fstatat(dirFd, host.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return -1;
  if (S_ISDIR(st.st_mode)) {
    // O_NOFOLLOW stays on although the entry was just seen to be a folder: if a link takes its
    // place in between, the open fails.
    return openat(dirFd, host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  if (S_ISLNK(st.st_mode) && atRoot) {
    return openat(dirFd, host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // a card
  }
  return -1;
}

int DeviceFileSystem::OpenParent(const std::vector<std::string>& elements, std::string* name) {
  name->clear();
  if (rootFd_ < 0 || elements.empty()) return -1;
  // The root's own descriptor leads the walk; the caller gets one of its own.
  int fd = elements.size() == 1 ? ReopenFolder(rootFd_) : rootFd_;
  // For "\\a\\b\\c" the loop opens a from the root, where a link is allowed, then b from a, and
  // leaves c to FindName. rootFd_ is only borrowed and must stay open; the other descriptors are
  // closed as soon as the next step has been tried.
  for (size_t i = 0; fd >= 0 && i + 1 < elements.size(); ++i) {
    const int next = OpenFolder(fd, elements[i], i == 0);
    if (fd != rootFd_) close(fd);
    fd = next;
  }
  if (fd < 0) return -1;
  *name = FindName(fd, elements.back());
  return fd;
}

std::unique_ptr<ReadFile> DeviceFileSystem::OpenRead(std::u16string_view path) {
  std::vector<std::string> elements;
  if (!SplitPath(path, &elements) || elements.empty()) return nullptr;
  std::string name;
  int dirFd = OpenParent(elements, &name);
  if (dirFd < 0) return nullptr;
  int fd = -1;
  if (!name.empty()) {
    // O_NOFOLLOW makes a link fail here, and O_NONBLOCK keeps a FIFO without a writer from
    // blocking the open. AdoptHostReadFile then turns away whatever is not a regular file, and
    // turns -1 into null.
    fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  close(dirFd);
  return AdoptHostReadFile(fd);
}

std::unique_ptr<WriteFile> DeviceFileSystem::OpenReplace(std::u16string_view path) {
  std::vector<std::string> elements;
  if (!SplitPath(path, &elements) || elements.empty()) return nullptr;
  std::string name;
  int dirFd = OpenParent(elements, &name);
  if (dirFd < 0) return nullptr;
  // Ownership of dirFd passes with this call whether or not it succeeds, so it must not be closed
  // here.
  return OpenHostReplaceAt(dirFd, name.empty() ? elements.back() : name);
}

bool DeviceFileSystem::Rename(std::u16string_view from, std::u16string_view to) {
  std::vector<std::string> source, target;
  // The parent elements are compared by exact spelling. The checks before std::equal matter: a
  // root path has no last element to leave out, and equal lengths keep the comparison inside
  // target.
  if (!SplitPath(from, &source) || !SplitPath(to, &target) || source.empty() ||
      source.size() != target.size() ||
      !std::equal(source.begin(), source.end() - 1, target.begin())) {
    return false;
  }
  std::string name;
  int dirFd = OpenParent(source, &name);
  if (dirFd < 0) return false;
  std::string targetName = FindName(dirFd, target.back());
  if (targetName.empty()) targetName = target.back();
  const bool renamed = !name.empty() && RenameRegularAt(dirFd, name, targetName);
  close(dirFd);
  return renamed;
}

bool DeviceFileSystem::Exists(std::u16string_view path) {
  std::vector<std::string> elements;
  if (!SplitPath(path, &elements)) return false;
  // The root has no parent folder to look in, so it is answered directly.
  if (elements.empty()) return rootFd_ >= 0;
  std::string name;
  int dirFd = OpenParent(elements, &name);
  if (dirFd < 0) return false;
  bool found = false;
  struct stat st;
  if (!name.empty() && fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) {
      found = true;
    } else if (S_ISLNK(st.st_mode) && elements.size() == 1) {
      // The same rule as in OpenFolder: a link counts only at the root and only when it leads to a
      // folder.
      found = fstatat(dirFd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
  }
  close(dirFd);
  return found;
}

bool DeviceFileSystem::ListRoot(std::vector<DirectoryEntry>* entries) {
  entries->clear();
  if (rootFd_ < 0) return false;
  int fd = ReopenFolder(rootFd_);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    DirectoryEntry item;
    if (!IsVisibleHostName(entry->d_name, &item.name)) continue;
    struct stat st;
    // The entry is examined without following it, so that a link is recognised as one. An entry
    // that has vanished since readdir is skipped.
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      item.attributes = kAttributeDirectory;
      if (st.st_dev != rootDevice_) item.attributes |= kAttributeTemporary;
    } else if (S_ISLNK(st.st_mode)) {
      // This second call follows the link and overwrites st; a link that is broken or leads to a
      // file is left out.
      if (fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) continue;
      item.attributes = kAttributeDirectory | kAttributeTemporary;
    } else if (S_ISREG(st.st_mode)) {
      item.attributes = 0;
    } else {
      continue;
    }
    entries->push_back(std::move(item));
  }
  closedir(dir);
  std::sort(entries->begin(), entries->end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
    std::u16string fa = FoldCase(a.name);
    std::u16string fb = FoldCase(b.name);
    return fa != fb ? fa < fb : a.name < b.name;
  });
  return true;
}
