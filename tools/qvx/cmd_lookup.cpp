// qvx lookup FILE WORD... [--json]: definitions for people (or, with --json,
// for scripts), or the headwords around where a word would stand (see
// lookup_text.h). "-" reads words from standard input, one a line.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/engine/file_dictionary.h"
#include "app/engine/storage_values.h"
#include "tools/qvx/command.h"
#include "tools/qvx/lookup_text.h"

namespace qvx {
namespace {

int RunLookup(const Command& self, const CommandArgs& args) {
  if (args.texts.size() < 2) return UsageError(self);
  auto d = OpenDictionary(args.texts[0]);
  if (!d) return kExitFailure;
  const bool json = args.Has("--json");
  Style style;
  const char* noColor = std::getenv("NO_COLOR");
  style.terminal = !json && isatty(STDOUT_FILENO) == 1 && (noColor == nullptr || *noColor == 0);
  // Pictures are named by number alone: no folder is needed.
  installFolder.clear();
  cardIndex = -1;
  Lookup lookup(*d, json, style);
  bool allFound = true;
  std::string out;
  auto one = [&](const std::string& word) {
    allFound = lookup.One(word, &out) && allFound;
    if (out.size() >= (1 << 16)) {
      WriteOut(out);
      out.clear();
    }
  };
  for (size_t k = 1; k < args.texts.size(); ++k) {
    if (args.texts[k] != "-") {
      one(args.texts[k]);
      continue;
    }
    char* line = nullptr;
    size_t room = 0;
    ssize_t n;
    while ((n = getline(&line, &room, stdin)) >= 0) {
      std::string word(line, static_cast<size_t>(n));
      while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.pop_back();
      if (!word.empty()) one(word);
    }
    std::free(line);
  }
  WriteOut(out);
  return allFound ? kExitOk : kExitFailure;
}

const CommandRegistrar kRegistrar(
    {"lookup", "FILE WORD... [--json]",
     "Shows each WORD's definition, or the headwords around where it would stand.\n"
     "A word is found when a headword equals it, when it heads numbered homographs\n"
     "(bank for bank(1), bank(2)), or when exactly one headword equals it ignoring\n"
     "letter case. \"-\" reads words from standard input, one a line. The definition\n"
     "is the page's whole text: references as their characters, line breaks, and\n"
     "bold, italic and underline as terminal attributes (not when piped or when\n"
     "NO_COLOR is set). On a miss, the headwords within two edits of the word\n"
     "(one for a word of up to four letters; case and accents ignored, a swap of\n"
     "two letters one edit) are suggested, best first, before the neighbours.\n"
     "A word with wildcards lists the headwords it matches, as a shell would:\n"
     "* any letters, ? one, [abc] one of a set; quote it, and write \\* for a\n"
     "literal star (a headword that holds the pattern's text is shown itself).\n"
     "The suggestions and patterns use FILE.keys, made beside FILE when needed.\n"
     "--json prints one object a word: word, found, and entries (entry, headword,\n"
     "text, html: the page), or suggestions (when any) and the nearest headwords,\n"
     "or for a pattern its matches (entry, headword).\n"
     "Exit status 1 when any word was not found.",
     {"--json"},
     &RunLookup});

}  // namespace
}  // namespace qvx
