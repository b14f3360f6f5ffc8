#pragma once
// The dictionary server protocol (RFC 2229) over qvx dictionaries, without
// the network: a DictLibrary holds the databases, a DictSession turns one
// client's command lines into replies. dict_server.h carries them over TCP.
//
// Commands: DEFINE db word (db a name, "*" every database, "!" the first that
// has the word), MATCH db strategy word (strategies in kStrategies; "." the
// default, lev), SHOW DB|DATABASES, SHOW STRAT|STRATEGIES, SHOW INFO db,
// SHOW SERVER, CLIENT text, STATUS, HELP, OPTION MIME, QUIT. A reply is the
// protocol's status lines and dot-escaped text blocks, CRLF-ended.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "tools/qvx/headword_keys.h"

namespace qvx {

constexpr size_t kMaxCommandBytes = 1024;  // a command line with its CRLF, as the protocol says
constexpr size_t kMaxMatches = 10000;      // matches listed by one MATCH, all databases

struct DictDatabase {
  std::string name;   // the file's name without ".qvx", letters, digits, '-' and '_'
  std::string title;  // the dictionary's title, quotes and controls removed
  std::string path;
  std::unique_ptr<FileDictionary> dictionary;
  HeadwordSearch search;
  std::unique_ptr<HeadwordKeys> keys;
  std::vector<std::string> texts;    // record k's base headword, UTF-8
  std::vector<uint32_t> soundexes;   // record k's Soundex code, four letters packed
};

class DictLibrary {
 public:
  // Opens the dictionary at a host path; false with a one-line message in
  // *error when it does not open or is refused.
  [[nodiscard]] bool Add(const std::string& path, std::string* error);
  const std::vector<std::unique_ptr<DictDatabase>>& Databases() const { return databases_; }
  DictDatabase* Find(std::string_view name) const;

 private:
  std::vector<std::unique_ptr<DictDatabase>> databases_;
};

// What STATUS reports, shared by a server's sessions.
struct DictCounters {
  int64_t connections = 0;
  int64_t commands = 0;
};

class DictSession {
 public:
  DictSession(const DictLibrary& library, DictCounters* counters, std::string host);
  // The 220 greeting line.
  std::string Banner() const;
  // Appends the reply to one command line (without its line end) to out.
  // False once the client has said QUIT.
  bool Handle(std::string_view line, std::string* out);

 private:
  // The databases `which` names ("*" and "!" all of them, in order); false,
  // with the 550 reply in *out, when it names none.
  bool PickDatabases(const std::string& which, std::vector<DictDatabase*>* dbs,
                     std::string* out) const;
  void Define(const std::vector<std::string>& words, std::string* out);
  void Match(const std::vector<std::string>& words, std::string* out);
  void Show(const std::vector<std::string>& words, std::string* out);
  // Appends a 1xx status line then text, dot-escaped and ended by ".".
  void Text(const std::string& status, std::string_view text, std::string* out) const;

  const DictLibrary& library_;
  DictCounters* counters_;
  std::string host_;
  bool mime_ = false;
};

// Splits a command line into its words: atoms, and strings in double or
// single quotes; a backslash takes the next character as it is. False when a
// quote is not closed.
[[nodiscard]] bool SplitCommand(std::string_view line, std::vector<std::string>* words);
// The American Soundex code of text's letters ("R163" for "Robert"), packed
// into four bytes; 0 when text has no letter.
uint32_t Soundex(std::string_view text);

}  // namespace qvx
