#pragma once
// The user's own device folder, kept from one start to the next, and how
// it follows the device folder the build bundles.

#include <filesystem>
#include <string>

// $XDG_DATA_HOME/wordmere/device, by default ~/.local/share/wordmere/device
// (a relative XDG_DATA_HOME is ignored, as the desktop's convention asks).
// Empty when there is no home folder.
std::string UserDeviceFolder();

// The bundled device folder: share/wordmere/device beside the program's
// bin folder when the program is installed (found from /proc/self/exe, so
// an install moved elsewhere or under a DESTDIR still finds its own), else
// builtIn, the build's folder.
std::string BundledDeviceFolder(const std::string& builtIn);

// Brings the user's device folder up from the bundled one. On first start
// it is made as a copy of it, whole or not at all. Later, what is missing
// is copied in, and a dictionary (*.qvx) whose bundled file differs from
// the user's copy in size or modification time replaces it, with the
// pictures folder (pr_img) beside it. The history (fn_history), the word
// lists (*.mwl), refused files kept aside (*.bad) and the record of inserted
// cards (card_links.h) are never copied or replaced; links are not
// followed. False, with a message naming the reason, when the folder cannot
// be made (nothing is left of it then); each failed update only warns, and
// the folder is used as it stands.
bool PrepareUserDevice(const std::filesystem::path& bundled, const std::filesystem::path& user);

// Where another dictionary is opened from: the folder of its own in the
// device folder, and the device paths the engine takes (locator.h).
struct DictionaryFolder {
  std::u16string file;    // "\Dictionaries\NAME\NAME.qvx"
  std::u16string folder;  // "\Dictionaries\NAME"
};

// Makes the device folder's "Dictionaries/NAME" for the dictionary at
// hostFile (NAME: its file name without ".qvx") and puts the dictionary in
// it (a hard link, or a copy where none can be made), renewed whenever the
// file given differs in size or time from the one there. The folder keeps
// the dictionary's own history and MyWord list, so it is refused while it
// belongs to another file of the same name that still exists. Before
// anything is made the name and the file are checked (below). False with one
// line on stderr naming the file and the reason when a check fails or the
// folder cannot be made.
bool PrepareDictionaryFolder(const std::string& device, const std::string& hostFile,
                             DictionaryFolder* out);

// Why fileName (one path element) cannot be a dictionary's name: it is not
// UTF-8, does not end in ".qvx" or cannot name a device folder. "" when it
// can.
std::string DictionaryNameProblem(const std::string& fileName);

// Why the host file cannot be opened as a dictionary, in a few words: it is
// missing, no regular file, empty, larger than a dictionary can be, cannot be
// read, or the reader refuses its header. "" when it opens.
std::string DictionaryFileProblem(const std::string& hostFile);
