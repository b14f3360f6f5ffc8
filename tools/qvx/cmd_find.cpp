// qvx find FILE TEXT: where TEXT stands among the headwords.

#include <string>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

int RunFind(const Command& self, const CommandArgs& args) {
  if (int bad = ExpectArguments(self, args.texts, {"FILE", "TEXT"})) return bad;
  auto d = OpenDictionary(args.texts[0]);
  if (!d) return kExitFailure;
  HeadwordSearch search;
  // The search is given a raw pointer to the dictionary. Since d is declared before search, it is
  // destroyed after it, and the pointer holds for the search's whole life.
  search.Attach(d.get());
  bool exact = false;
  const int32_t index = search.Find(FromUtf8(args.texts[1]).c_str(), &exact);
  // A near result is an answer, not a failure: both forms return kExitOk, so a script has to read
  // the word after the index to tell them apart.
  WriteOut(std::to_string(index) + (exact ? " exact\n" : " near\n"));
  return kExitOk;
}

const CommandRegistrar kRegistrar({"find", "FILE TEXT",
                                   "Searches TEXT as the reader does and prints \"INDEX exact\" or \"INDEX "
     "near\".\n"
     "exact: a headword equals TEXT under the collation; near: INDEX is where "
     "TEXT would stand. Put -- before a TEXT that is --help.",
                                   {},
                                   &RunFind});

}  // namespace
}  // namespace qvx
