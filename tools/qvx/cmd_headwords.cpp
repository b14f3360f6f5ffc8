// qvx headwords FILE: every plain headword in entry order.

#include <string>

#include "app/engine/file_dictionary.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

int RunHeadwords(const Command& self, const CommandArgs& args) {
  if (int bad = ExpectArguments(self, args.texts, {"FILE"})) return bad;
  auto d = OpenDictionary(args.texts[0]);
  if (!d) return kExitFailure;
  std::string out;
  for (int32_t i = 0; i < d->GetCount(); ++i) {
    out += ToUtf8(d->GetHeadwordText(i));
    out += '\n';
    // Output goes out in pieces once more than 65,536 bytes have gathered, which bounds the memory
    // used for a large dictionary. The test follows the newline, so a piece ends with a whole
    // line.
    if (out.size() > (1 << 16)) {
      WriteOut(out);
      out.clear();
    }
  }
  // Writes what is left since the last piece; it may be empty.
  WriteOut(out);
  return kExitOk;
}

const CommandRegistrar kRegistrar({"headwords", "FILE",
                                   "Prints every headword as plain text, one a line, in entry order.",
                                   {},
                                   &RunHeadwords});

}  // namespace
}  // namespace qvx
