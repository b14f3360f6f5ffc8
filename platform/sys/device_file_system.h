#pragma once
// The handheld's file system, mapped into one host folder (the device
// folder). Device paths use backslashes ("\\Program Files\\Quarnel\\x.mwl");
// a path without a leading backslash is resolved from the root as well.
// Names match without regard to case (A-Z and the Latin-1 letters), as on
// the device; a name that exactly matches wins over one that matches in
// another case, and among several the smallest host name is taken.
//
// No path reaches outside the device folder: an element "." or "..", a host
// separator '/', a drive ':' and the characters the device does not allow in
// names (* ? " < > | and control characters) refuse the whole path, and links
// are not followed, with one exception. A storage card is a folder at the
// root that is a link to a folder elsewhere, or a mount point: such entries
// are followed and list with kAttributeDirectory | kAttributeTemporary.
// Repeated backslashes count as one.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/file_system.h"

class DeviceFileSystem : public FileSystem {
 public:
  // Maps the device's root to hostFolder, which must be an existing folder
  // (IsUsable false otherwise, and every operation then fails).
  explicit DeviceFileSystem(const std::string& hostFolder);
  ~DeviceFileSystem() override;
  DeviceFileSystem(const DeviceFileSystem&) = delete;
  DeviceFileSystem& operator=(const DeviceFileSystem&) = delete;

  bool IsUsable() const { return rootFd_ >= 0; }
  const std::string& hostFolder() const { return hostFolder_; }

  std::unique_ptr<ReadFile> OpenRead(std::u16string_view path) override;
  // The folders on the way must exist. An existing file of the same name in
  // another case is the one replaced.
  std::unique_ptr<WriteFile> OpenReplace(std::u16string_view path) override;
  bool Exists(std::u16string_view path) override;
  // Within one folder; an existing file of the target's name in another
  // case is the one replaced.
  bool Rename(std::u16string_view from, std::u16string_view to) override;
  // Every root entry the device can see (folders, cards and regular files
  // whose names the device allows), ordered by name without regard to case,
  // ties by the exact name. Files carry attribute 0.
  bool ListRoot(std::vector<DirectoryEntry>* entries) override;

  // The path elements of a device path in UTF-8, or false when the path is
  // refused (see above). The root itself has no elements.
  static bool SplitPath(std::u16string_view path, std::vector<std::string>* elements);

 private:
  // Opens the folder holding the last element of elements (the root for a
  // single element) and finds that element's host name in it. Returns the
  // folder's descriptor (the caller closes it) or -1 when a folder on the way
  // is missing or refused; *name is empty when the last element does not
  // exist there.
  int OpenParent(const std::vector<std::string>& elements, std::string* name);
  // Opens the folder element names in the folder dirFd (a link is followed
  // only atRoot, where it is a card); -1 when there is none.
  static int OpenFolder(int dirFd, const std::string& element, bool atRoot);
  // The host name in the folder dirFd that element names, or "" when none.
  static std::string FindName(int dirFd, const std::string& element);

  std::string hostFolder_;
  int rootFd_ = -1;
  unsigned long long rootDevice_ = 0;  // a root folder on another device is a card
};
