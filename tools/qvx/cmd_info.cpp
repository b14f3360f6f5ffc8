// qvx info FILE: the header and index header as "key: value" lines.

#include <string>

#include "app/engine/file_dictionary.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

// Any non-zero result from ExpectArguments is already the exit status, its message printed, so the
// test relies on kExitOk being 0. OpenDictionary likewise prints its own reason before returning
// null. The lines gather in one string and are written at the end, so a file that can't be opened
// leaves standard output empty.
int RunInfo(const Command& self, const CommandArgs& args) {
  if (int bad = ExpectArguments(self, args.texts, {"FILE"})) return bad;
  auto d = OpenDictionary(args.texts[0]);
  if (!d) return kExitFailure;
  std::string out;
  auto line = [&](const char* key, const std::string& value) {
    out += key;
    out += ": ";
    out += value;
    out += '\n';
  };
  // The keys come out in the order of these calls. The help text below lists the same keys in the
  // same order, so a key added or moved here needs the same change there.
  line("id", std::to_string(d->GetId()));
  line("name", d->GetName());
  line("count", std::to_string(d->GetCount()));
  line("headwords-per-block", std::to_string(d->headwordsPerBlock()));
  line("definitions-per-block", std::to_string(d->definitionsPerBlock()));
  line("title", d->GetTitle());
  line("rights", d->GetRightsNotice());
  line("about", d->GetAboutText());
  line("string1", d->GetHeaderString1());
  line("string2", d->GetHeaderString2());
  line("string5", d->GetHeaderString5());
  line("supplement-bytes", std::to_string(d->supplementLength()));
  WriteOut(out);
  return kExitOk;
}

const CommandRegistrar kRegistrar({"info", "FILE",
                                   "Prints the dictionary's header as \"key: value\" lines.\n"
     "The keys, in order: id, name, count, headwords-per-block, "
     "definitions-per-block, title, rights, about, string1, string2, string5 and "
     "supplement-bytes.",
                                   {},
                                   &RunInfo});

}  // namespace
}  // namespace qvx
