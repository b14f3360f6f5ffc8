// qvx import dictd INDEX DATA OUT.qvx, qvx import stardict FILE.ifo OUT.qvx:
// dictionaries of other formats as dictionary files.

#include <sys/stat.h>

#include <new>
#include <string>
#include <vector>

#include "tools/qvx/command.h"
#include "tools/qvx/import_formats.h"

namespace qvx {
namespace {

std::string WithoutSuffix(const std::string& path, const std::string& suffix) {
  // The path must be longer than the suffix, so a bare ".ifo" stays as it is. The comparison is
  // case-sensitive: words.ifo becomes words, but words.IFO is returned unchanged.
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
    // Equal names match even when no such file exists yet. Otherwise device and inode are
    // compared, which also finds the same file behind another spelling, a hard link or a symbolic
    // link.
    if (in == out || (outExists && stat(in.c_str(), &i) == 0 && i.st_dev == o.st_dev &&
                      i.st_ino == o.st_ino)) {
      return true;
    }
  }
  return false;
}

int RunImport(const Command& self, const CommandArgs& args) {
  const auto& t = args.texts;
  // The emptiness test guards t[0], because the argument count is checked further down, once the
  // format is known.
  const bool dictd = !t.empty() && t[0] == "dictd";
  const bool stardict = !t.empty() && t[0] == "stardict";
  if (t.empty()) return UsageError(self, "import takes a format, dictd or stardict, first");
  if (!dictd && !stardict) {
    return UsageError(self, "import takes a format, dictd or stardict, first, not '" + t[0] + "'");
  }
  if (dictd) {
    if (int bad = ExpectArguments(self, t, {"dictd", "INDEX", "DATA", "OUT.qvx"}, false,
                                  "dictd INDEX DATA OUT.qvx")) {
      return bad;
    }
  } else if (int bad = ExpectArguments(self, t, {"stardict", "FILE.ifo", "OUT.qvx"}, false,
                                         "stardict FILE.ifo OUT.qvx")) {
    return bad;
  }
  // Drops the format word and the output, so dictd INDEX DATA OUT.qvx leaves {INDEX, DATA}. The
  // count checks above keep this range valid.
  std::vector<std::string> inputs(t.begin() + 1, t.end() - 1);
  if (stardict) {
    const std::string base = WithoutSuffix(t[1], ".ifo");
    // The user names just the .ifo, so its companions are added by name, whether they exist or
    // not: words.ifo adds words.idx, words.idx.gz, words.dict and words.dict.dz.
    for (const char* suffix : {".idx", ".idx.gz", ".dict", ".dict.dz"}) inputs.push_back(base + suffix);
  }
  // Must come before the import starts, as writing the output could otherwise destroy a source.
  if (IsAnInput(t.back(), inputs)) {
    return Failure(t.back() + ": the output is also an input; it is left alone");
  }
  try {
    // The fixed positions rely on the exact counts checked above: four texts for dictd, three for
    // stardict.
    return dictd ? ImportDictd(t[1], t[2], t[3]) : ImportStardict(t[1], t[2]);
  } catch (const std::bad_alloc&) {
    return Failure(t.back() + ": out of memory while importing; nothing written");
  }
}

const CommandRegistrar kRegistrar(
    {"import", "dictd INDEX DATA OUT.qvx | stardict FILE.ifo OUT.qvx",
     "Imports a dictionary of another format, dictd or StarDict, into OUT.qvx.\n"
     "dictd takes the .index and the .dict or .dict.dz data. StarDict takes the "
     ".ifo, beside its .idx (or .idx.gz) and .dict (or .dict.dz); its plain text, "
     "HTML and markup fields are taken, pictures and sounds left out. Plain text "
     "is escaped and HTML reduced to what the reader shows; entries under one "
     "headword are numbered (bank<sup>1</sup>, bank<sup>2</sup>), and a headword "
     "over 199 bytes is skipped.\n"
     "It prints a summary: the entries, what was skipped, the file's size, H and "
     "D.",
     {},
     &RunImport});

}  // namespace
}  // namespace qvx
