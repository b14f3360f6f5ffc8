// qvx search [DICT] WORDS... [-d NAME] [--limit N] [--json] and qvx index
// DICT...: full-text search of definitions over the index beside each
// dictionary (search_index.h).

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/engine/file_dictionary.h"
#include "app/engine/storage_values.h"
#include "tools/qvx/lookup_text.h"
#include "tools/qvx/command.h"
#include "tools/qvx/search_index.h"
#include "tools/qvx/user_dictionaries.h"

namespace qvx {
namespace {

// The limit goes to each dictionary's search separately, so three dictionaries can give up to 60
// results. The help text of search states this number as well; change both together.
constexpr int kDefaultHits = 20;

// Opens d's index, building it first when it is missing or out of date.
bool EnsureIndex(FileDictionary& d, const std::string& path) {
  // The notice goes to standard error, which keeps standard output to results alone, as --json
  // needs. On false the reason has been printed already, and the caller has only to return a
  // failure status.
  if (SearchIndexIsCurrent(d, path)) return true;
  std::fprintf(stderr, "qvx: indexing %s (once, while it stays as it is)\n", path.c_str());
  std::string error;
  if (!BuildSearchIndex(d, path, &error)) {
    Failure(error);
    return false;
  }
  return true;
}

int RunSearch(const Command& self, const CommandArgs& args) {
  std::vector<std::string> texts = args.texts;
  std::vector<std::string> names;
  if (!TakeDictionaryPicks(&texts, &names)) return UsageError(self, "-d takes a dictionary name (NAME, or NAME,NAME...)");
  int limit = kDefaultHits;
  // --limit takes a value, so it arrives among the texts. The option and its number are both
  // removed, or they would be searched for as words: "cat --limit 5 dog" leaves "cat dog". This
  // has to come before the dictionary test below, which looks at texts[0].
  for (size_t k = 0; k < texts.size(); ++k) {
    if (texts[k] != "--limit") continue;
    if (k + 1 >= texts.size()) return UsageError(self, "--limit takes a number of results");
    const std::string& v = texts[k + 1];
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), limit);
    // The whole text must be a number: "5x" stops before the end, "0" is below 1, and a number too
    // large for int sets ec.
    if (ec != std::errc() || end != v.data() + v.size() || limit < 1) {
      return UsageError(self, "--limit takes a whole number from 1, not " + v);
    }
    texts.erase(texts.begin() + static_cast<long>(k), texts.begin() + static_cast<long>(k) + 2);
    break;
  }
  std::vector<UserDictionary> dictionaries;
  // Worked out before the erase below, after which texts[0] is a search word. At least two texts
  // are required, so a lone argument is taken as a word even if it is also a dictionary's path.
  const bool named = texts.size() >= 2 && names.empty() && IsDictionaryPath(texts[0]);
  if (texts.size() >= 2 && names.empty() && IsDictionaryPath(texts[0])) {
    dictionaries.push_back({DictionaryName(texts[0]), texts[0]});
    texts.erase(texts.begin());
  } else {
    std::string error;
    if (!PickDictionaries(UserDictionaries(), names, &dictionaries, &error)) return Failure(error);
    if (dictionaries.empty()) return Failure("no dictionaries: name a DICT file, or put one in $XDG_DATA_HOME/wordmere/dictionaries");
  }
  // Reached with no texts by, for example, "-d NAME" alone.
  if (texts.empty()) return UsageError(self, "search takes WORDS...; WORDS is missing");
  const bool json = args.Has("--json");
  const char* noColor = std::getenv("NO_COLOR");
  // Bold is used only when a person is likely to be reading: standard output is a terminal, the
  // output isn't JSON, and NO_COLOR is unset or empty. Otherwise stars mark the words.
  const bool terminal = !json && isatty(STDOUT_FILENO) == 1 && (noColor == nullptr || *noColor == 0);
  const std::string open = terminal ? "\x1b[1m" : json ? "" : "*";
  const std::string close = terminal ? "\x1b[22m" : json ? "" : "*";
  installFolder.clear();
  cardIndex = -1;
  // False only when a DICT leads the words, since the answer's source is then plain. "search cat"
  // gets a heading even if the user has just one dictionary.
  const bool headed = dictionaries.size() > 1 || !names.empty() || !named;
  bool any = false;
  std::string out;
  for (const UserDictionary& u : dictionaries) {
    auto d = OpenDictionary(u.path);
    // Results are held in out until all dictionaries have answered, so a failure at a later one
    // returns without writing the earlier ones' results.
    if (!d || !EnsureIndex(*d, u.path)) return kExitFailure;
    std::vector<SearchHit> hits;
    std::string error;
    if (!Search(u.path, texts, limit, json ? "*" : open, json ? "*" : close, &hits, &error)) {
      return Failure(error);
    }
    // JSON gets an object for every dictionary, with an empty hits array when nothing matched,
    // while the text form passes over such a dictionary.
    if (json) {
      out += "{\"dictionary\":";
      JsonString(&out, u.name);
      out += ",\"title\":";
      JsonString(&out, d->GetTitle());
      out += ",\"hits\":[";
      for (size_t k = 0; k < hits.size(); ++k) {
        out += k ? ",{\"entry\":" : "{\"entry\":";
        out += std::to_string(hits[k].entry) + ",\"headword\":";
        JsonString(&out, hits[k].headword);
        out += ",\"context\":";
        JsonString(&out, hits[k].context);
        out += "}";
      }
      out += "]}\n";
    } else if (!hits.empty()) {
      // any still tells of the dictionaries before this one, so the blank line falls between
      // answers and never before the first. That is why it is updated after the printing.
      if (any) out += "\n";
      if (headed) out += "== " + std::string(d->GetTitle()) + " ==\n";
      for (const SearchHit& h : hits) out += h.headword + "\n    " + h.context + "\n";
    }
    any = any || !hits.empty();
  }
  if (!json && !any) out += "no definition holds every word\n";
  WriteOut(out);
  return any ? kExitOk : kExitFailure;
}

// Builds each index without asking whether the present one is current, which is how a user forces
// a rebuild. It stops at the first failure, leaving the indexes already made in place.
int RunIndex(const Command& self, const CommandArgs& args) {
  if (args.texts.empty()) return UsageError(self, "index takes DICT...; DICT is missing");
  installFolder.clear();
  cardIndex = -1;
  for (const std::string& path : args.texts) {
    auto d = OpenDictionary(path);
    if (!d) return kExitFailure;
    std::string error;
    if (!BuildSearchIndex(*d, path, &error)) return Failure(error);
    std::printf("%s: %d entries indexed\n", SearchIndexPath(path).c_str(), d->GetCount());
  }
  return kExitOk;
}

// This file registers two commands, each with its own registrar, because both work on the same
// DICT.fts files.
const CommandRegistrar kSearch(
    {"search", "[DICT] WORDS... [-d NAME] [--limit N] [--json]",
     "Lists the entries whose definitions hold every one of WORDS, best first: by "
     "bm25, or, when 3000 definitions or more hold them all (words as common as "
     "'the'), the definitions with the fewest words first.\n"
     "A quoted WORD with spaces is a phrase; a WORD ending in * matches the words it "
     "begins. Each entry is shown by its headword and a line of its definition with "
     "the words marked (bold at a terminal, else *between stars*). Without DICT, the "
     "user's dictionaries are searched (qvx dictionaries), or those -d names.\n"
     "The index is DICT.fts, made on first use and again when DICT changes "
     "(qvx index makes it at once). At most --limit results a dictionary (20).\n"
     "Entries that share one definition are one result, their headwords together.\n"
     "--json prints one object a dictionary: dictionary, title, and hits (entry, "
     "headword, context with the words *between stars*).\n"
     "Exit status 1 when no entry holds the words.",
     {"--json"},
     &RunSearch});

const CommandRegistrar kIndex(
    {"index", "DICT...",
     "Makes the full-text index of each DICT's definitions, DICT.fts, for qvx search.",
     {},
     &RunIndex});

}  // namespace
}  // namespace qvx
