// qvx definition FILE INDEX: the plain definition text, bytes as they are.

#include <string>

#include "app/engine/file_dictionary.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

int RunDefinition(const Command& self, const CommandArgs& args) {
  if (int bad = ExpectArguments(self, args.texts, {"FILE", "INDEX"})) return bad;
  auto d = OpenDictionary(args.texts[0]);
  // The pointer must be tested before the index is parsed, since ParseEntryIndex takes the
  // dictionary by reference.
  if (!d) return kExitFailure;
  int32_t index = 0;
  // A nonzero result is returned as the exit status, and index is not used then.
  if (int failed = ParseEntryIndex(args.texts[1], *d, &index)) return failed;
  // No newline is added, unlike in the headword command, so redirected output holds the
  // definition's bytes and nothing more.
  WriteOut(d->GetDefinitionText(index));
  return kExitOk;
}

const CommandRegistrar kRegistrar({"definition", "FILE INDEX",
                                   "Prints definition INDEX as plain text, exactly its bytes.\n"
     "Tags are dropped, <br> becomes CR LF and a reference becomes '_'; nothing "
     "is added.",
                                   {},
                                   &RunDefinition});

}  // namespace
}  // namespace qvx
