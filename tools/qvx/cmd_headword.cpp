// qvx headword FILE INDEX [--raw]: one headword, plain or as stored.

#include <string>

#include "app/engine/file_dictionary.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

int RunHeadword(const Command& self, const CommandArgs& args) {
  if (int bad = ExpectArguments(self, args.texts, {"FILE", "INDEX"})) return bad;
  auto d = OpenDictionary(args.texts[0]);
  if (!d) return kExitFailure;
  int32_t index = 0;
  // Both output forms below use index, so a text that does not parse as an entry of this
  // dictionary ends the command here with the returned status.
  if (int failed = ParseEntryIndex(args.texts[1], *d, &index)) return failed;
  // The raw form writes the stored bytes without any conversion, while the plain form goes through
  // UTF-16 text and back to UTF-8. Both end with a newline.
  if (args.Has("--raw")) {
    WriteOut(std::string(d->GetHeadword(index)) + "\n");
  } else {
    WriteOut(ToUtf8(d->GetHeadwordText(index)) + "\n");
  }
  return kExitOk;
}

const CommandRegistrar kRegistrar({"headword", "FILE INDEX [--raw]",
                                   "Prints headword INDEX as plain text (markup dropped) and a newline.\n"
     "With --raw it prints the stored bytes, markup included.",
                                   {"--raw"},
                                   &RunHeadword});

}  // namespace
}  // namespace qvx
