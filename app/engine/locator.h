#pragma once
// Where the dictionary and the program's files are: the data folder in main
// memory (from the registry value "TopDir"), the program's folder on a
// storage card, and the search for the dictionary file through both. All of
// it goes through the current file system and sets the values of
// storage_values.h. The document calls InitStoragePaths, Locate and, after
// opening the dictionary and trying the MyWord list in main memory,
// FindCardFolder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/dictionary_set.h"

inline constexpr char16_t kDictionaryFileName[] = u"Kestrel_Finance.qvx";
inline constexpr char16_t kCardFolderName[] = u"Quarnel Wordmere Finance";
inline constexpr char16_t kInstallSuffix[] = u"\\Quarnel\\Wordmere\\Finance";
inline constexpr char16_t kWordListFileName[] = u"fn_default.mwl";
inline constexpr char16_t kHistoryFileName[] = u"fn_history";
inline constexpr char16_t kTopDirKey[] = u"VEzaz\\Attachments";
inline constexpr char16_t kTopDirValue[] = u"TopDir";
constexpr int kMaxCards = 5;

// Another dictionary to open instead of kDictionaryFileName: its device path
// (file) and the device folder holding its own history and MyWord list
// (folder). A history or list belongs to one dictionary's entries, so with
// one set the bundled dictionary's places (installFolder, the cards) are
// neither searched nor used. Set before InitStoragePaths; none set (the
// default, and after ClearOtherDictionary) means the bundled dictionary.
// False, and nothing set, when a path is empty or the file, the list or the
// history path would not fit a path.
[[nodiscard]] bool SetOtherDictionary(std::u16string_view file, std::u16string_view folder);
void ClearOtherDictionary();
bool HaveOtherDictionary();

// Sets topDir, installFolder, cardFolder (the bare folder name), cardIndex
// (-1), wordListPath and historyPath from the registry value "TopDir"; with
// another dictionary set, installFolder is its folder and the list and the
// history are in it. A
// missing value, one that is too long for the paths built on it, or one
// holding "..", '/', ':', a wildcard or another character the device does
// not allow in names reads as empty, so topDir is a lone backslash.
void InitStoragePaths();

// Looks for kDictionaryFileName: by its bare name (the root folder), in
// installFolder, then on each card at its root and in its kCardFolderName
// folder. The first place whose file the set accepts is added to it at the
// place numbered by its count. With another dictionary set, only its file is
// tried. 0 when a dictionary was added; 1 when no place held an acceptable
// file.
[[nodiscard]] int Locate(DictionarySet& set);

// Sets cardIndex and cardFolder for the first card (of the first kMaxCards)
// holding a kCardFolderName folder; leaves them alone when none does, a
// card folder is already set or another dictionary is set.
void FindCardFolder();

// "\\" + name of the first kMaxCards root entries that are storage cards
// (attributes holding both 0x10 and 0x100), in the listing's order. Empty
// when the root cannot be listed.
std::vector<std::u16string> ListCards();
