#pragma once
// The user's dictionaries, for the commands that take no dictionary file:
// the bundled dictionary of the user's device folder (UserDataFolder()/device,
// every .qvx under it outside its Dictionaries folder), then every .qvx in
// UserDataFolder()/dictionaries, by name. A dictionary's name is its file
// name without ".qvx".

#include <string>
#include <vector>

namespace qvx {

struct UserDictionary {
  std::string name;
  std::string path;  // host path
};

std::vector<UserDictionary> UserDictionaries();

// Takes "-d NAME" pairs (NAME may list several, comma-separated) out of texts
// into *names. False when a "-d" has no NAME.
[[nodiscard]] bool TakeDictionaryPicks(std::vector<std::string>* texts, std::vector<std::string>* names);
// The dictionaries of all that names pick (each name matched ignoring case),
// or all of them when names is empty. False with a one-line message in
// *error when a name picks none.
[[nodiscard]] bool PickDictionaries(const std::vector<UserDictionary>& all,
                                    const std::vector<std::string>& names,
                                    std::vector<UserDictionary>* picked, std::string* error);
// The name of the dictionary at path: its file name without a last ".qvx"
// in any letter case, as the dictionaries above are named.
std::string DictionaryName(const std::string& path);
// True when text names a dictionary file: it ends in ".qvx" or is a regular file.
bool IsDictionaryPath(const std::string& text);

}  // namespace qvx
