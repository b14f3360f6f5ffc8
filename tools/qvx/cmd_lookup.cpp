// qvx lookup [FILE] WORD... [-d NAME] [--json]: definitions for people (or,
// with --json, for scripts), suggestions and the headwords around where a
// word would stand, or the headwords a pattern matches (see lookup_text.h).
// "-" reads words from standard input, one a line. Without FILE, the user's
// dictionaries (user_dictionaries.h) are looked in, each answer headed by its
// dictionary's title.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/engine/file_dictionary.h"
#include "app/engine/storage_values.h"
#include "tools/qvx/command.h"
#include "tools/qvx/lookup_text.h"
#include "tools/qvx/user_dictionaries.h"

namespace qvx {
namespace {

struct Source {
  std::string name;
  std::unique_ptr<FileDictionary> dictionary;
  std::unique_ptr<Lookup> lookup;
};

// Calls each(word) for each word of texts, "-" reading standard input.
template <typename Each>
void ForEachWord(const std::vector<std::string>& texts, Each&& each) {
  for (const std::string& text : texts) {
    if (text != "-") {
      each(text);
      continue;
    }
    char* line = nullptr;
    size_t room = 0;
    ssize_t n;
    while ((n = getline(&line, &room, stdin)) >= 0) {
      std::string word(line, static_cast<size_t>(n));
      while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.pop_back();
      if (!word.empty()) each(word);
    }
    std::free(line);
  }
}

std::string JsonText(std::string_view s) {
  std::string out;
  JsonString(&out, s);
  return out;
}

int RunLookup(const Command& self, const CommandArgs& args) {
  std::vector<std::string> texts = args.texts;
  std::vector<std::string> names;
  if (!TakeDictionaryPicks(&texts, &names)) return UsageError(self, "-d takes a dictionary name (NAME, or NAME,NAME...)");
  // A dictionary file alone names no word (a word that is also a file's
  // name is looked up in the user's dictionaries only with -d).
  if (texts.empty() || (names.empty() && texts.size() == 1 && IsDictionaryPath(texts[0]))) {
    return UsageError(self, "lookup takes [FILE] WORD... [-d NAME] [--json]; WORD is missing");
  }
  const bool json = args.Has("--json");
  Style style;
  const char* noColor = std::getenv("NO_COLOR");
  style.terminal = !json && isatty(STDOUT_FILENO) == 1 && (noColor == nullptr || *noColor == 0);
  // Pictures are named by number alone: no folder is needed.
  installFolder.clear();
  cardIndex = -1;
  bool allFound = true;
  std::string out;
  auto spill = [&] {
    if (out.size() >= (1 << 16)) {
      WriteOut(out);
      out.clear();
    }
  };

  if (names.empty() && texts.size() >= 2 && IsDictionaryPath(texts[0])) {
    auto d = OpenDictionary(texts[0]);
    if (!d) return kExitFailure;
    Lookup lookup(*d, json, style);
    texts.erase(texts.begin());
    ForEachWord(texts, [&](const std::string& word) {
      allFound = lookup.One(word, &out) && allFound;
      spill();
    });
    WriteOut(out);
    return allFound ? kExitOk : kExitFailure;
  }

  std::vector<UserDictionary> picked;
  std::string error;
  if (!PickDictionaries(UserDictionaries(), names, &picked, &error)) return Failure(error);
  if (picked.empty()) {
    return Failure("no dictionaries: name a FILE, or put one in $XDG_DATA_HOME/wordmere/dictionaries");
  }
  std::vector<Source> sources;
  for (const UserDictionary& u : picked) {
    Source s;
    s.name = u.name;
    s.dictionary = OpenDictionary(u.path);
    if (!s.dictionary) return kExitFailure;
    s.lookup = std::make_unique<Lookup>(*s.dictionary, json, style);
    sources.push_back(std::move(s));
  }
  bool first = true;
  ForEachWord(texts, [&](const std::string& word) {
    std::vector<std::string> answers(sources.size());
    std::vector<bool> found(sources.size());
    bool any = false;
    for (size_t k = 0; k < sources.size(); ++k) {
      found[k] = sources[k].lookup->One(word, &answers[k]);
      any = any || found[k];
      // Each lookup separates its own answers; here the heading does.
      if (!answers[k].empty() && answers[k][0] == '\n') answers[k].erase(0, 1);
    }
    allFound = any && allFound;
    for (size_t k = 0; k < sources.size(); ++k) {
      if (json) {
        // {"dictionary":NAME,"title":TITLE, then the lookup's own fields.
        out += "{\"dictionary\":" + JsonText(sources[k].name) +
               ",\"title\":" + JsonText(sources[k].dictionary->GetTitle()) + "," +
               answers[k].substr(1);
        continue;
      }
      if (any && !found[k]) continue;  // a miss is shown only when all missed
      if (!first) out += "\n";
      first = false;
      const std::string title = sources[k].dictionary->GetTitle();
      out += style.terminal ? "\x1b[1m== " + title + " ==\x1b[22m\n" : "== " + title + " ==\n";
      out += answers[k];
    }
    spill();
  });
  WriteOut(out);
  return allFound ? kExitOk : kExitFailure;
}

const CommandRegistrar kRegistrar(
    {"lookup", "[FILE] WORD... [-d NAME] [--json]",
     "Shows each WORD's definition, or the headwords around where it would "
     "stand.\n"
     "A word is found when a headword equals it, when it heads numbered "
     "homographs (bank for bank(1), bank(2)), or when exactly one headword equals "
     "it ignoring letter case. \"-\" reads words from standard input, one a "
     "line.\n"
     "The definition is the page's whole text: references as their characters, "
     "line breaks, and bold, italic and underline as terminal attributes (not "
     "when piped or when NO_COLOR is set).\n"
     "On a miss, the headwords within two edits of the word (one for a word of up "
     "to four letters; case and accents ignored, a swap of two letters one edit) "
     "are suggested, best first, before the neighbours.\n"
     "A word with wildcards lists the headwords it matches, as a shell would: * "
     "any letters, ? one, [abc] one of a set; quote it, and write \\* for a "
     "literal star (a headword that holds the pattern's text is shown itself). "
     "The suggestions and patterns use FILE.keys, made beside FILE when needed.\n"
     "Without FILE, every one of the user's dictionaries (qvx dictionaries), or "
     "those -d names (NAME,NAME... or -d again), is looked in; each answer is "
     "headed \"== TITLE ==\", and misses are shown only when no dictionary has "
     "it.\n"
     "--json prints one object a word (and dictionary: dictionary, title): word, "
     "found, and entries (entry, headword, text, html: the page), or suggestions "
     "(when any) and the nearest headwords, or for a pattern its matches (entry, "
     "headword).\n"
     "The exit status is 1 when any word was not found.",
     {"--json"},
     &RunLookup});

}  // namespace
}  // namespace qvx
