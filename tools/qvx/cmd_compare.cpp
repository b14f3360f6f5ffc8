// qvx compare A B: the collation's verdict on two texts.

#include "app/engine/headword_search.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

int RunCompare(const Command& self, const CommandArgs& args) {
  if (int bad = ExpectArguments(self, args.texts, {"A", "B"})) return bad;
  // The converted texts are temporaries that live until the end of this statement, so both c_str()
  // pointers stay valid throughout the call.
  const int r = HeadwordSearch::CompareHeadwords(FromUtf8(args.texts[0]).c_str(),
                                                 FromUtf8(args.texts[1]).c_str());
  // Just the sign of r counts, so a result of 7 prints 1. The verdict is in the output; the exit
  // status is the same for all three.
  WriteOut(r < 0 ? "-1\n" : r > 0 ? "1\n" : "0\n");
  return kExitOk;
}

const CommandRegistrar kRegistrar({"compare", "A B",
                                   "Prints -1, 0 or 1: whether headword text A sorts before, equal to or after "
     "B.",
                                   {},
                                   &RunCompare});

}  // namespace
}  // namespace qvx
