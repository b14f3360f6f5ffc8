/*
 * Finds the .qvx files in the user's data folder and narrows them down to those named on a command
 * line. TakeDictionaryPicks first pulls the -d names out of the arguments, then PickDictionaries
 * matches them against the list from UserDictionaries. A folder that is missing or can't be read
 * gives a shorter list, not an error, so callers must expect an empty one.
 */
#include "tools/qvx/user_dictionaries.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "tools/qvx/host_paths.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

constexpr int kDeviceDepth = 8;  // folders looked into under the device folder

// Needs more than four characters, so a file called just ".qvx" doesn't count and Stem can't
// return an empty name.
bool EndsWithQvx(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".qvx") == 0;
}

// REQUIRES: EndsWithQvx(name), since four characters are cut off unseen.
std::string Stem(const std::string& name) { return name.substr(0, name.size() - 4); }

}  // namespace

std::vector<UserDictionary> UserDictionaries() {
  std::vector<UserDictionary> out;
  const std::string data = UserDataFolder();
  if (data.empty()) return out;
  std::error_code error;
  std::vector<UserDictionary> bundled;
  // A missing device folder sets error, which skips the loop and goes on to the reader's own
  // dictionaries.
  fs::recursive_directory_iterator it(data + "/device", fs::directory_options::skip_permission_denied,
                                      error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (it->is_directory(error)) {
      // Entries directly in device have depth 0. A folder at depth 7 is still entered and one at
      // depth 8 is not.
      if (strcasecmp(name.c_str(), "Dictionaries") == 0 || it.depth() >= kDeviceDepth) {
        it.disable_recursion_pending();
      }
      continue;
    }
    if (EndsWithQvx(name) && it->is_regular_file(error)) bundled.push_back({Stem(name), it->path().string()});
  }
  // Directory iteration has no fixed order, so sorting keeps the list the same from run to run.
  std::sort(bundled.begin(), bundled.end(),
            [](const UserDictionary& a, const UserDictionary& b) { return a.path < b.path; });
  out = bundled;
  std::vector<UserDictionary> own;
  error.clear();
  for (fs::directory_iterator d(data + "/dictionaries", error); !error && d != fs::directory_iterator();
       d.increment(error)) {
    const std::string name = d->path().filename().string();
    if (EndsWithQvx(name) && d->is_regular_file(error)) own.push_back({Stem(name), d->path().string()});
  }
  // Compares bytes, so "Zoo" comes before "animals".
  std::sort(own.begin(), own.end(),
            [](const UserDictionary& a, const UserDictionary& b) { return a.name < b.name; });
  out.insert(out.end(), own.begin(), own.end());
  return out;
}

// On failure *texts is left as it was, but *names may already hold names from earlier pairs.
bool TakeDictionaryPicks(std::vector<std::string>* texts, std::vector<std::string>* names) {
  std::vector<std::string> rest;
  for (size_t k = 0; k < texts->size(); ++k) {
    if ((*texts)[k] != "-d") {
      rest.push_back((*texts)[k]);
      continue;
    }
    if (k + 1 >= texts->size()) return false;
    const std::string& list = (*texts)[++k];
    size_t start = 0;
    while (start <= list.size()) {
      // Clamped to the end for the last name: in "animals,rivers" the comma is at 7, then 14, and
      // start becomes 15, which ends the loop. Empty items, as in "a,,b", are skipped.
      const size_t comma = std::min(list.find(',', start), list.size());
      if (comma > start) names->push_back(list.substr(start, comma - start));
      start = comma + 1;
    }
  }
  *texts = std::move(rest);
  return true;
}

bool PickDictionaries(const std::vector<UserDictionary>& all, const std::vector<std::string>& names,
                      std::vector<UserDictionary>* picked, std::string* error) {
  picked->clear();
  if (names.empty()) {
    *picked = all;
    return true;
  }
  // Going through all keeps its order whatever the order of the names, and a name given twice
  // picks a dictionary once. Two dictionaries of the same name are both picked.
  for (const UserDictionary& d : all) {
    const bool wanted = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      return strcasecmp(n.c_str(), d.name.c_str()) == 0;
    });
    if (wanted) picked->push_back(d);
  }
  for (const std::string& n : names) {
    const bool found = std::any_of(all.begin(), all.end(), [&](const UserDictionary& d) {
      return strcasecmp(n.c_str(), d.name.c_str()) == 0;
    });
    if (!found) {
      *error = "no dictionary is named '" + n + "' (qvx dictionaries lists them)";
      return false;
    }
  }
  return true;
}

std::string DictionaryName(const std::string& path) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which takes the whole path.
  const std::string file = path.substr(path.find_last_of('/') + 1);
  return EndsWithQvx(file) ? Stem(file) : file;
}

bool IsDictionaryPath(const std::string& text) {
  // The ending is enough, so a mistyped .qvx path still counts as a file and not as a word.
  if (EndsWithQvx(text)) return true;
  struct stat st;
  return stat(text.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace qvx
