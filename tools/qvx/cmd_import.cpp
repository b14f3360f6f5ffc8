// qvx import dictd INDEX DATA OUT.qvx, qvx import stardict FILE.ifo OUT.qvx,
// qvx import dsl FILE OUT.qvx:
// dictionaries of other formats as dictionary files.

#include <sys/stat.h>

#include <new>
#include <string>
#include <vector>

#include "tools/qvx/command.h"
#include "tools/qvx/import_dsl.h"
#include "tools/qvx/import_formats.h"
#include "tools/qvx/source_info.h"

namespace qvx {
namespace {

std::string WithoutSuffix(const std::string& path, const std::string& suffix) {
  if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return path.substr(0, path.size() - suffix.size());
  }
  return path;
}

// True when out names one of the inputs, by name or as the same file.
bool IsAnInput(const std::string& out, const std::vector<std::string>& inputs) {
  struct stat o;
  const bool outExists = stat(out.c_str(), &o) == 0;
  for (const std::string& in : inputs) {
    struct stat i;
    if (in == out || (outExists && stat(in.c_str(), &i) == 0 && i.st_dev == o.st_dev &&
                      i.st_ino == o.st_ino)) {
      return true;
    }
  }
  return false;
}

int RunImport(const Command& self, const CommandArgs& args) {
  std::vector<std::string> t = args.texts;
  std::string title;
  if (!TakeTitleOption(&t, &title)) return UsageError(self, "--title takes the dictionary's title");
  const bool dictd = !t.empty() && t[0] == "dictd";
  const bool stardict = !t.empty() && t[0] == "stardict";
  const bool dsl = !t.empty() && t[0] == "dsl";
  if (t.empty()) return UsageError(self, "import takes a format, dictd, stardict or dsl, first");
  if (!dictd && !stardict && !dsl) {
    return UsageError(self, "import takes a format, dictd, stardict or dsl, first, not '" + t[0] + "'");
  }
  if (dsl) {
    if (int bad = ExpectArguments(self, t, {"dsl", "FILE", "OUT.qvx"}, false, "dsl FILE OUT.qvx")) {
      return bad;
    }
  } else if (dictd) {
    if (int bad = ExpectArguments(self, t, {"dictd", "INDEX", "DATA", "OUT.qvx"}, false,
                                  "dictd INDEX DATA OUT.qvx")) {
      return bad;
    }
  } else if (int bad = ExpectArguments(self, t, {"stardict", "FILE.ifo", "OUT.qvx"}, false,
                                         "stardict FILE.ifo OUT.qvx")) {
    return bad;
  }
  std::vector<std::string> inputs(t.begin() + 1, t.end() - 1);
  if (stardict) {
    const std::string base = WithoutSuffix(t[1], ".ifo");
    for (const char* suffix : {".idx", ".idx.gz", ".dict", ".dict.dz", ".syn"}) inputs.push_back(base + suffix);
  }
  if (IsAnInput(t.back(), inputs)) {
    return Failure(t.back() + ": the output is also an input; it is left alone");
  }
  try {
    if (dsl) return ImportDsl(t[1], t[2], title);
    return dictd ? ImportDictd(t[1], t[2], t[3], title) : ImportStardict(t[1], t[2], title);
  } catch (const std::bad_alloc&) {
    return Failure(t.back() + ": out of memory while importing; nothing written");
  }
}

const CommandRegistrar kRegistrar(
    {"import", "[--title TITLE] dictd INDEX DATA OUT.qvx | stardict FILE.ifo OUT.qvx | dsl FILE OUT.qvx",
     "Imports a dictionary of another format, dictd, StarDict or DSL, into OUT.qvx.\n"
     "dictd takes the .index and the .dict or .dict.dz data. StarDict takes the "
     ".ifo, beside its .idx (or .idx.gz) and .dict (or .dict.dz), and its synonyms "
     "(.syn) as entries of their word's text; its plain text, "
     "HTML and markup fields are taken, pictures and sounds left out. DSL takes "
     "the .dsl or .dsl.dz, UTF-16 or UTF-8; its tags are reduced to what the "
     "reader shows, its references kept in bold.\n"
     "Plain text is joined into the paragraphs it means (a blank line, an indented "
     "line, a sense number or a short line ends one; tables keep their lines), a "
     "first line that only repeats the headword is dropped, and words in braces "
     "({word}) are shown in bold, as cross-references that Jump follows. HTML is "
     "reduced to what the reader shows, its links to words in bold. The title, "
     "the About text and the rights come from the source's own description "
     "(dictd's 00-database-* entries, the .ifo, the DSL #NAME); --title gives the "
     "title instead.\nEntries under one "
     "headword are numbered (bank<sup>1</sup>, bank<sup>2</sup>), and a headword "
     "over 199 bytes is skipped.\n"
     "It prints a summary: the entries, what was skipped, the file's size, H and "
     "D.",
     {},
     &RunImport});

}  // namespace
}  // namespace qvx
