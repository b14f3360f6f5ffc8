// qvx dictionaries: the user's dictionaries (user_dictionaries.h), one a line:
// name, title, entry count and path, separated by tabs.

#include <cstdio>
#include <string>

#include "app/engine/file_dictionary.h"
#include "tools/qvx/command.h"
#include "tools/qvx/host_paths.h"
#include "tools/qvx/user_dictionaries.h"

namespace qvx {
namespace {

int RunDictionaries(const Command& self, const CommandArgs& args) {
  // The command takes no arguments, so a single one is already a usage error; the message quotes
  // the first.
  if (!args.texts.empty()) {
    return UsageError(self, "dictionaries takes nothing; '" + args.texts[0] + "' is one argument too many");
  }
  std::string out;
  for (const UserDictionary& u : UserDictionaries()) {
    // Opened anew in each round and destroyed at its end, so the listing does not hold all
    // dictionaries open together.
    FileDictionary d(PathFromHost(u.path));
    // An unusable file still gets a line with the same four columns, a note for its title and 0
    // for its count. It neither stops the listing nor changes the exit status.
    if (!d.IsUsable()) {
      out += u.name + "\t(not a readable dictionary)\t0\t" + u.path + "\n";
      continue;
    }
    out += u.name + "\t" + d.GetTitle() + "\t" + std::to_string(d.GetCount()) + "\t" + u.path + "\n";
  }
  WriteOut(out);
  return kExitOk;
}

const CommandRegistrar kRegistrar(
    {"dictionaries", "",
     "Lists the user's dictionaries: the bundled one of the device folder "
     "($XDG_DATA_HOME/wordmere/device) and each .qvx in "
     "$XDG_DATA_HOME/wordmere/dictionaries; one a line: name, title, entries, path, "
     "tab-separated. qvx lookup, search and serve use them when no file is named.",
     {},
     &RunDictionaries});

}  // namespace
}  // namespace qvx
