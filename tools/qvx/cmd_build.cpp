// qvx build SOURCE.tsv [SOURCE.tsv ...] OUT.qvx: compiles TSV sources (read
// as one) into a dictionary file.

#include <new>

#include "tools/qvx/build_command.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

int RunBuild(const Command& self, const CommandArgs& args) {
  if (args.texts.size() < 2) return UsageError(self);
  const std::vector<std::string> sources(args.texts.begin(), args.texts.end() - 1);
  try {
    return BuildFiles(sources, args.texts.back(), nullptr, args.Has("--text"));
  } catch (const std::bad_alloc&) {
    return Failure(args.texts.back() + ": out of memory while building; nothing written");
  }
}

const CommandRegistrar kRegistrar(
    {"build", "[--text] SOURCE.tsv [SOURCE.tsv ...] OUT.qvx",
     "Compiles TSV sources, read as one, into a dictionary file.\n"
     "Header lines \"#key: value\"\n"
     "(keys id, name, title, rights, about, string1, string2, string5; each once)\n"
     "may stand in any source; every other non-empty line is HEADWORD<TAB>DEFINITION.\n"
     "Markup is checked (each violation reported with its line), entries are sorted\n"
     "by the collation, and block sizes are chosen to fit the reader's limits.\n"
     "--text: headwords and definitions are plain text: '&', '<' and '>' are escaped,\n"
     "a literal \\n is a line break, and entries under one headword are numbered\n"
     "as homographs (bank<sup>1</sup>, bank<sup>2</sup>).",
     {"--text"},
     &RunBuild});

}  // namespace
}  // namespace qvx
