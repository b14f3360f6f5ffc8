#pragma once
// The registry: keys and string values kept in the text file "registry.txt"
// at the root of the device folder, so a person can read and edit it:
//
//   ; a comment
//   [HKEY_LOCAL_MACHINE\VEzaz\Attachments]
//   "TopDir"="Program Files"
//
// A key line names the root and the key path; its backslashes are literal.
// A value line is a quoted name, '=', a quoted string; inside the quotes \\ is
// one backslash and \" one double quote. The file is UTF-8 (a leading byte
// order mark is skipped). Key and value names match without regard to case.
// Lines that fit neither form, and values of other kinds, are ignored; a
// value given twice keeps the later one. A missing or unreadable file is an
// empty registry.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

// The one root the program uses.
enum class RegistryRoot { kLocalMachine };

// Where the registry file lives in the device's file system.
inline constexpr char16_t kRegistryFilePath[] = u"\\registry.txt";
// A larger file is not read (the registry then reads as empty).
constexpr int64_t kRegistryFileLimit = 1 << 20;

enum class RegistryResult {
  kOk,
  kMissing,  // no such value, or it is not a string
  kTooLong,  // the value and its terminator do not fit the buffer
};

// One key opened for reading: a copy of its string values as the file held
// them when it was opened.
class RegistryKey {
 public:
  // The key at subKey (backslash-separated, e.g. u"VEzaz\\Attachments") of
  // root, read from kRegistryFilePath through the current file system. Null
  // when the file or the key is missing.
  static std::unique_ptr<RegistryKey> OpenForReading(RegistryRoot root,
                                                     std::u16string_view subKey);
  // The same from registry text already in memory.
  static std::unique_ptr<RegistryKey> OpenInText(std::string_view text, RegistryRoot root,
                                                 std::u16string_view subKey);

  // Copies the string value called name into buffer (capacityUnits units,
  // at least 1). The buffer is always zero-terminated; on kMissing and
  // kTooLong it holds the empty string.
  RegistryResult QueryString(std::u16string_view name, char16_t* buffer,
                             size_t capacityUnits) const;
  // The value called name, or false when it is missing.
  bool QueryString(std::u16string_view name, std::u16string* value) const;

 private:
  std::map<std::u16string, std::u16string> values_;  // by folded name
};
