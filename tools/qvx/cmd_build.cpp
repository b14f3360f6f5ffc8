// qvx build SOURCE.tsv [SOURCE.tsv ...] OUT.qvx: compiles TSV sources (read
// as one) into a dictionary file.

#include <new>

#include "tools/qvx/build_command.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

int RunBuild(const Command& self, const CommandArgs& args) {
  // A nonzero result is the exit status for a wrong argument list. This has to come first, because
  // the lines below take the last text without testing for an empty list.
  if (int bad = ExpectArguments(self, args.texts, {"SOURCE.tsv", "OUT.qvx"}, true)) return bad;
  // All texts but the last are sources: a.tsv b.tsv out.qvx gives {a.tsv, b.tsv}, with out.qvx as
  // the output.
  const std::vector<std::string> sources(args.texts.begin(), args.texts.end() - 1);
  // Running out of memory ends in an ordinary failure message naming the output; other exceptions
  // pass through.
  try {
    return BuildFiles(sources, args.texts.back(), nullptr, args.Has("--text"));
  } catch (const std::bad_alloc&) {
    return Failure(args.texts.back() + ": out of memory while building; nothing written");
  }
}

// Registers the command during static initialization. The option listed here must be spelled as in
// the args.Has call above.
const CommandRegistrar kRegistrar(
    {"build", "[--text] SOURCE.tsv [SOURCE.tsv ...] OUT.qvx",
     "Compiles TSV sources, read as one, into the dictionary file OUT.qvx.\n"
     "Header lines \"#key: value\" (the keys id, name, title, rights, about, "
     "string1, string2 and string5, each given once) may stand in any source; "
     "every other non-empty line is HEADWORD<TAB>DEFINITION. Markup is checked "
     "and each violation is reported with its line, the entries are sorted by the "
     "collation, and the block sizes are chosen to fit the reader's limits.\n"
     "With --text, headwords and definitions are plain text: '&', '<' and '>' are "
     "escaped, a literal \\n is a line break, and entries under one headword are "
     "numbered as homographs (bank<sup>1</sup>, bank<sup>2</sup>).",
     {"--text"},
     &RunBuild});

}  // namespace
}  // namespace qvx
