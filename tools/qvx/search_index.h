#pragma once
// The full-text index of a dictionary's definitions: an SQLite database with
// an FTS5 table beside the dictionary, FILE.fts (in the user's cache folder
// when the dictionary's folder is read-only), made by `qvx index` or on
// the first search, and made again when the dictionary's length,
// modification time or count differ from those it records.
//
//   meta(key TEXT PRIMARY KEY, value INTEGER): "version", "length",
//       "mtime_ns", "count" of the dictionary indexed
//   bodies(id INTEGER PRIMARY KEY, body TEXT): each distinct definition as
//       `qvx lookup` prints it (entries often share one), numbered by
//       their number of words, fewest first, ties by first entry
//   entries(entry INTEGER PRIMARY KEY, headword TEXT, body INTEGER)
//   words(term TEXT PRIMARY KEY, docs INTEGER): the number of bodies that
//       hold each word held by 500 or more
//   texts: fts5(body), its content the bodies table; tokenizer unicode61
//       with diacritics removed
//
// A file that SQLite refuses or whose meta does not match is replaced whole
// (built under a temporary name, then renamed over it).

#include <cstdint>
#include <string>
#include <vector>

class FileDictionary;

namespace qvx {

struct SearchHit {
  int32_t entry;         // the first entry with the definition
  std::string headword;  // the headwords of up to four entries that share it
  std::string context;  // a line of the definition, the words between marks
};

// The index's path for a dictionary's host path: beside it, or in the cache
// folder when its folder is read-only (DerivedFilePath).
std::string SearchIndexPath(const std::string& hostPath);
// True when the index beside hostPath is current for d.
bool SearchIndexIsCurrent(FileDictionary& d, const std::string& hostPath);
// Builds the index of d beside hostPath. False with a one-line message in
// *error when it cannot be written.
[[nodiscard]] bool BuildSearchIndex(FileDictionary& d, const std::string& hostPath,
                                    std::string* error);
// The FTS5 query for the user's terms: each term a quoted string (so no text
// is taken as the query language), all of them required; a term with spaces
// is a phrase; a term ending in '*' (not "\*") matches words it begins.
std::string SearchQuery(const std::vector<std::string>& terms);
// How many definitions holding the words make them too common to rank by
// bm25 (Search).
inline constexpr int kCommonMatches = 3000;
// The best-ranked entries whose definitions hold every term, at most limit:
// by bm25 while fewer than commonMatches definitions hold them, else the
// definitions with the fewest words first (the rule is beside Search in
// search_index.cpp); marks go around each matched word in the context.
// False with a one-line message in *error when the index cannot be read.
[[nodiscard]] bool Search(const std::string& hostPath, const std::vector<std::string>& terms,
                          int limit, const std::string& open, const std::string& close,
                          std::vector<SearchHit>* hits, std::string* error,
                          int commonMatches = kCommonMatches);

}  // namespace qvx
