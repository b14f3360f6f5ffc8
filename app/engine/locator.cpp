/*
 * Turns one registry value into the folder and file paths kept in storage_values.h, then searches
 * those places for a dictionary the set accepts. InitStoragePaths has to run first, because Locate
 * reads installFolder and FindCardFolder acts only while cardIndex is -1. The two file-scope
 * strings naming another dictionary outlive InitStoragePaths; while they are filled, they decide
 * the list and history paths and switch off the search of the cards.
 */
#include "app/engine/locator.h"

#include <string_view>

#include "app/engine/storage_values.h"
#include "platform/sys/file_system.h"
#include "platform/sys/registry.h"

namespace {

constexpr uint32_t kCardAttributes = kAttributeDirectory | kAttributeTemporary;

// Both are empty or both are filled: SetOtherDictionary checks everything before assigning either,
// so HaveOtherDictionary can test the file alone.
std::u16string otherFile;
std::u16string otherFolder;

// A TopDir value that could lead elsewhere than a folder under the root, or
// that no device folder can be named by.
bool IsSafeTopDir(std::u16string_view value) {
  // Two dots are refused anywhere, even within a name such as a..b. A backslash passes, so the
  // value may name a nested folder.
  if (value.find(u"..") != std::u16string_view::npos) return false;
  for (char16_t c : value) {
    if (c < 0x20 || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
        c == u'<' || c == u'>' || c == u'|') {
      return false;
    }
  }
  return true;
}

// The storage paths built on a TopDir value; false when one would not fit.
bool BuildPaths(std::u16string_view value) {
  std::u16string top = u"\\";
  top.append(value);
  std::u16string install = top + kInstallSuffix;
  std::u16string wordList;
  std::u16string history;
  // All lengths are checked before any global changes, so a refused value leaves nothing half set.
  // The list path is the longest: a value of 218 units gives 1 + 218 + 25 + 1 + 14 = 259, the most
  // allowed.
  if (top.size() > kPathUnits - 1 || install.size() > kPathUnits - 1 ||
      !JoinPath(install, kWordListFileName, &wordList) ||
      !JoinPath(install, kHistoryFileName, &history)) {
    return false;
  }
  topDir = std::move(top);
  installFolder = std::move(install);
  wordListPath = std::move(wordList);
  historyPath = std::move(history);
  return true;
}

// Adds the file at path to the set when it exists; true when the set took it.
bool TryAdd(DictionarySet& set, const std::u16string& path) {
  if (!CurrentFileSystem().Exists(path)) return false;
  return set.AddDictionary(set.count(), path.c_str()) == 0;
}

// The list's and the history's paths in folder; false when one would not fit.
bool PathsIn(std::u16string_view folder, std::u16string* wordList, std::u16string* history) {
  return folder.size() <= kPathUnits - 1 && JoinPath(folder, kWordListFileName, wordList) &&
         JoinPath(folder, kHistoryFileName, history);
}

}  // namespace

bool SetOtherDictionary(std::u16string_view file, std::u16string_view folder) {
  std::u16string wordList;
  std::u16string history;
  if (file.empty() || file.size() > kPathUnits - 1 || folder.empty() ||
      !PathsIn(folder, &wordList, &history)) {
    return false;
  }
  otherFile.assign(file);
  otherFolder.assign(folder);
  return true;
}

void ClearOtherDictionary() {
  otherFile.clear();
  otherFolder.clear();
}

bool HaveOtherDictionary() { return !otherFile.empty(); }

void InitStoragePaths() {
  char16_t value[kPathUnits] = {};
  if (auto key = RegistryKey::OpenForReading(RegistryRoot::kLocalMachine, kTopDirKey)) {
    if (key->QueryString(kTopDirValue, value, kPathUnits) != RegistryResult::kOk) value[0] = 0;
  }
  value[kPathUnits - 1] = 0;
  std::u16string_view topDirValue(value);
  // The empty value always fits, so the fallback call needs no check of its own.
  if (!IsSafeTopDir(topDirValue) || !BuildPaths(topDirValue)) BuildPaths(u"");
  // Comes after BuildPaths so that only the folder, list and history are replaced while topDir
  // keeps the registry's value. SetOtherDictionary has already found that these paths fit.
  if (HaveOtherDictionary()) {
    installFolder = otherFolder;
    (void)PathsIn(otherFolder, &wordListPath, &historyPath);
  }
  cardFolder = kCardFolderName;
  cardIndex = -1;
}

std::vector<std::u16string> ListCards() {
  std::vector<std::u16string> cards;
  std::vector<DirectoryEntry> entries;
  if (!CurrentFileSystem().ListRoot(&entries)) return cards;
  for (const DirectoryEntry& entry : entries) {
    // Counts cards, not root entries, so ordinary folders listed before them use up none of the
    // five places.
    if (cards.size() == kMaxCards) break;
    if ((entry.attributes & kCardAttributes) == kCardAttributes) cards.push_back(u"\\" + entry.name);
  }
  return cards;
}

int Locate(DictionarySet& set) {
  if (HaveOtherDictionary()) return TryAdd(set, otherFile) ? 0 : 1;
  std::u16string path = kDictionaryFileName;
  if (TryAdd(set, path)) return 0;
  // JoinPath leaves path alone when it fails, so the && keeps the previous place from being tried
  // twice.
  if (JoinPath(installFolder, kDictionaryFileName, &path) && TryAdd(set, path)) return 0;
  for (const std::u16string& card : ListCards()) {
    if (JoinPath(card, kDictionaryFileName, &path) && TryAdd(set, path)) return 0;
    std::u16string folder;
    if (JoinPath(card, kCardFolderName, &folder) && JoinPath(folder, kDictionaryFileName, &path) &&
        TryAdd(set, path)) {
      return 0;
    }
  }
  return 1;
}

void FindCardFolder() {
  if (cardIndex != -1 || HaveOtherDictionary()) return;
  std::vector<std::u16string> cards = ListCards();
  for (size_t k = 0; k < cards.size(); ++k) {
    std::u16string folder;
    if (JoinPath(cards[k], kCardFolderName, &folder) && CurrentFileSystem().Exists(folder)) {
      cardIndex = static_cast<int32_t>(k);
      cardFolder = std::move(folder);
      return;
    }
  }
}
