/*
 * Answers the command lines of a DICT protocol (RFC 2229) session from a set of opened
 * dictionaries. DictLibrary::Add prepares each dictionary once, with a unique name, folded keys,
 * and headword texts and Soundex codes numbered like those keys. DictSession::Handle then checks a
 * line, splits it into words and passes it to Define, Match or Show, which append complete replies
 * to the caller's string and do no network work themselves. Text frames every multi-line reply,
 * and MatchIn carries out the strategies that Match accepts.
 */
#include "tools/qvx/dict_protocol.h"

#include <regex.h>

#include <algorithm>
#include <cctype>
#include <numeric>

#include "platform/sys/file_system.h"
#include "tools/qvx/host_paths.h"
#include "tools/qvx/lookup_text.h"
#include "tools/qvx/pattern.h"
#include "tools/qvx/suggest.h"
#include "tools/qvx/user_dictionaries.h"
#include "tools/qvx/utf8_check.h"

namespace qvx {
namespace {

constexpr size_t kMaxDefinitions = 100;  // definitions one DEFINE gives from one database

struct Strategy {
  const char* name;
  const char* description;
};
// Match checks a strategy against these names and MatchIn compares the same strings, so a name
// added here alone would be accepted but match nothing.
constexpr Strategy kStrategies[] = {
    {"exact", "Match headwords exactly, ignoring case and accents"},
    {"prefix", "Match the headwords that begin with the word"},
    {"substring", "Match the headwords that contain the word"},
    {"suffix", "Match the headwords that end with the word"},
    {"re", "POSIX extended regular expressions"},
    {"regexp", "POSIX basic regular expressions"},
    {"soundex", "Match by the Soundex code"},
    {"lev", "Match near headwords: up to two edits, a swap counting one (default)"},
};

// text made fit for a quoted status-line field: quotes, backslashes and
// controls dropped.
std::string Quotable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    // Bytes of 0x80 and above pass, so UTF-8 letters stay whole.
    if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) out += static_cast<char>(c);
  }
  return out;
}

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for a negative char, which a byte of a UTF-8 letter can
  // be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// True when line has only printable characters and tabs, in well-formed UTF-8.
bool WellFormedLine(std::string_view line) {
  // Line feeds and carriage returns are controls too, so the caller has to strip the line ending
  // before Handle sees the line.
  for (unsigned char c : line) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  }
  return FindInvalidUtf8(line) == std::string_view::npos;
}

// The records of db a strategy takes for word, in key order. *bad set when
// the word is not a valid expression for the strategy.
std::vector<int32_t> MatchIn(const DictDatabase& db, const std::string& strategy,
                             const std::string& word, size_t room, bool* bad) {
  std::vector<int32_t> out;
  // A dictionary without keys has nothing to scan, and no room means that earlier databases used
  // up the limit; both give an empty result without setting *bad.
  if (!db.keys || room == 0) return out;
  const HeadwordKeys& keys = *db.keys;
  const std::u16string key = FoldKey(FromUtf8(word));
  // Tries the records one after another and stops as soon as room is reached, so a broad pattern
  // does not collect more than can be reported.
  auto scan = [&](auto&& take) {
    for (int32_t k = 0; k < keys.Size() && out.size() < room; ++k) {
      if (take(k)) out.push_back(k);
    }
  };
  if (strategy == "exact" || strategy == "prefix") {
    // The keys are sorted, so those beginning with key stand together from its lower bound. An
    // exact match lies in the same run, which is why exact only filters it by equality.
    const int32_t from = keys.LowerBound(key);
    const int32_t to = keys.PrefixEnd(from, key);
    for (int32_t k = from; k < to && out.size() < room; ++k) {
      if (strategy == "prefix" || keys.Key(k) == key) out.push_back(k);
    }
  } else if (strategy == "substring") {
    // An empty key is found in every headword, so it is answered with nothing.
    if (key.empty()) return out;
    scan([&](int32_t k) { return keys.Key(k).find(key) != std::u16string_view::npos; });
  } else if (strategy == "suffix") {
    scan([&](int32_t k) {
      const std::u16string_view s = keys.Key(k);
      return s.size() >= key.size() && s.substr(s.size() - key.size()) == key;
    });
  } else if (strategy == "re" || strategy == "regexp") {
    // Back references can take time exponential in the headword: refused.
    for (size_t i = 0; i + 1 < word.size(); ++i) {
      if (word[i] == '\\' && word[i + 1] >= '1' && word[i + 1] <= '9') {
        *bad = true;
        return out;
      }
    }
    regex_t re;
    const int flags = REG_NOSUB | REG_ICASE | (strategy == "re" ? REG_EXTENDED : 0);
    // The expression is compiled once for each database and run on the headword texts, not on the
    // folded keys: REG_ICASE covers case, but accents count here.
    if (regcomp(&re, word.c_str(), flags) != 0) {
      *bad = true;
      return out;
    }
    scan([&](int32_t k) { return regexec(&re, db.texts[static_cast<size_t>(k)].c_str(), 0, nullptr, 0) == 0; });
    // Needed only after a successful regcomp, so the failing path above returns without it.
    regfree(&re);
  } else if (strategy == "soundex") {
    const uint32_t code = Soundex(word);
    // Code 0 means that the word has no letter from a to z. Headwords without such letters carry 0
    // as well and would otherwise all match.
    if (code == 0) return out;
    scan([&](int32_t k) { return db.soundexes[static_cast<size_t>(k)] == code; });
  } else if (strategy == "lev") {
    // The cap at 1 << 20 keeps the conversion from size_t to int in range.
    for (const Suggestion& s : Suggest(keys, key, static_cast<int>(std::min<size_t>(room, 1 << 20)))) {
      out.push_back(s.record);
    }
  }
  return out;
}

}  // namespace

// Words are parted by spaces and tabs unless quoted: define * "ice cream" gives three words. A
// quote opens only at the start of a word, so it's keeps its apostrophe. A pair of quotes with
// nothing between gives an empty word. False means a quote was left open, with the words before it
// already in *words.
bool SplitCommand(std::string_view line, std::vector<std::string>* words) {
  words->clear();
  size_t p = 0;
  while (true) {
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    if (p >= line.size()) return true;
    std::string word;
    char quote = 0;
    if (line[p] == '"' || line[p] == '\'') quote = line[p++];
    bool closed = quote == 0;
    while (p < line.size()) {
      const char c = line[p];
      // A backslash takes the next character literally, inside quotes and outside, so it can carry
      // a quote or a space into a word. One at the very end of the line stands for itself.
      if (c == '\\' && p + 1 < line.size()) {
        word += line[p + 1];
        p += 2;
        continue;
      }
      if (quote != 0 && c == quote) {
        closed = true;
        ++p;
        // The word ends at its closing quote even when no space follows, so "a"b is read as two
        // words.
        break;
      }
      if (quote == 0 && (c == ' ' || c == '\t')) break;
      word += c;
      ++p;
    }
    if (!closed) return false;
    words->push_back(std::move(word));
  }
}

// Builds the first letter and up to three digits, then packs the four characters into one integer
// so that codes compare in one step. For "tackle", c gives 2, k repeats it and is dropped, l gives
// 4, and zeros fill up: T240, packed as 0x54323430. The result is 0 only when no letter was found,
// as the first byte is otherwise a capital.
uint32_t Soundex(std::string_view text) {
  // Letter codes a..z: vowels and y 0, h and w 9 (they do not part equal codes).
  static const char kCodes[] = "01230129022455012623019202";
  std::string code;
  char last = 0;
  for (unsigned char raw : text) {
    const char c = static_cast<char>(std::tolower(raw));
    // Other characters are skipped without touching last, so a hyphen between two letters of equal
    // code does not part them.
    if (c < 'a' || c > 'z') continue;
    const char d = kCodes[c - 'a'];
    if (code.empty()) {
      code += static_cast<char>(std::toupper(c));
      // The first letter's own digit is remembered, so a second letter with the same code adds
      // nothing.
      last = d;
      continue;
    }
    // Leaving last unchanged is what makes h and w transparent: in "ashcan" the c after the h
    // still repeats the 2 of the s, giving A250.
    if (d == '9') continue;
    if (d != '0' && d != last) code += d;
    // A vowel sets last to 0, so an equal code after it is written again.
    last = d;
    if (code.size() == 4) break;
  }
  if (code.empty()) return 0;
  code.resize(4, '0');
  return static_cast<uint32_t>(code[0]) << 24 | static_cast<uint32_t>(code[1]) << 16 |
         static_cast<uint32_t>(code[2]) << 8 | static_cast<uint32_t>(code[3]);
}

// Fills a new database completely and appends it only at the end, so a file that does not open
// leaves the library as it was, with *error set.
bool DictLibrary::Add(const std::string& path, std::string* error) {
  auto db = std::make_unique<DictDatabase>();
  db->path = path;
  db->dictionary = std::make_unique<FileDictionary>(PathFromHost(path));
  if (!db->dictionary->IsUsable() || db->dictionary->Open() != 0) {
    *error = path + ": not a readable dictionary file";
    return false;
  }
  FileDictionary& d = *db->dictionary;
  db->search.Attach(&d);
  const std::string stem = DictionaryName(path);
  std::string name;
  // The name has to be a single bare word, since clients type it in commands and replies print it
  // without quotes. Each other byte becomes an underscore: "My Words" turns into My_Words.
  for (unsigned char c : stem) {
    name += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
  }
  if (name.empty()) name = "dictionary";
  std::string unique = name;
  // A name already taken gets the first free number from 2 on, so a second My_Words becomes
  // My_Words-2.
  for (int n = 2; Find(unique); ++n) unique = name + "-" + std::to_string(n);
  db->name = unique;
  db->title = Quotable(d.GetTitle());
  if (db->title.empty()) db->title = Quotable(d.GetName());
  db->keys = HeadwordKeys::ForDictionary(d, path);
  // Without keys the database is still added: Define then searches through FindEntries, and Match
  // finds nothing in it.
  if (db->keys) {
    // Headwords read in entry order, so that each block is loaded once.
    const HeadwordKeys& keys = *db->keys;
    std::vector<int32_t> order(static_cast<size_t>(keys.Size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int32_t a, int32_t b) { return keys.Entry(a) < keys.Entry(b); });
    db->texts.resize(order.size());
    db->soundexes.resize(order.size());
    // The loop runs in entry order but stores under the key number k, so texts[k] and soundexes[k]
    // belong to keys.Key(k). MatchIn and Match rely on this.
    for (int32_t k : order) {
      std::string text = ToUtf8(HeadwordBase(d.GetHeadwordText(keys.Entry(k))));
      db->soundexes[static_cast<size_t>(k)] = Soundex(text);
      db->texts[static_cast<size_t>(k)] = std::move(text);
    }
  }
  databases_.push_back(std::move(db));
  return true;
}

// The comparison is exact, case included. The library keeps ownership of the database returned.
DictDatabase* DictLibrary::Find(std::string_view name) const {
  for (const auto& db : databases_) {
    if (db->name == name) return db.get();
  }
  return nullptr;
}

DictSession::DictSession(const DictLibrary& library, DictCounters* counters, std::string host)
    : library_(library), counters_(counters), host_(std::move(host)) {}

// The part in angle brackets is the message id the protocol asks for in a greeting, made from the
// connection count and the host.
std::string DictSession::Banner() const {
  return "220 " + host_ + " qvx dictionary server <mime> <" +
         std::to_string(counters_->connections) + "@" + host_ + ">\r\n";
}

// Sends a status line, the MIME header if the client asked for it, and the text with CR LF line
// ends up to a closing line with a single dot. A text that ends in a line feed gets no extra empty
// line, and an empty text gives just the dot.
void DictSession::Text(const std::string& status, std::string_view text, std::string* out) const {
  *out += status + "\r\n";
  if (mime_) *out += "Content-type: text/plain; charset=utf-8\r\nContent-transfer-encoding: 8bit\r\n\r\n";
  size_t p = 0;
  while (p < text.size()) {
    size_t end = text.find('\n', p);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(p, end - p);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line that begins with a dot gets a second one, so that no line of the text can be taken
    // for the closing dot: ".b" is sent as "..b".
    if (!line.empty() && line[0] == '.') *out += '.';
    *out += line;
    *out += "\r\n";
    p = end + 1;
  }
  *out += ".\r\n";
}

// Appends the whole reply to *out and returns false only after quit, which tells the caller to
// close the connection. Lines that are refused count as commands too.
bool DictSession::Handle(std::string_view line, std::string* out) {
  ++counters_->commands;
  std::vector<std::string> words;
  if (!WellFormedLine(line) || !SplitCommand(line, &words) || words.empty()) {
    *out += "500 syntax error, command not recognized\r\n";
    return true;
  }
  const std::string command = Lower(words[0]);
  if (command == "define") {
    Define(words, out);
  } else if (command == "match") {
    Match(words, out);
  } else if (command == "show") {
    Show(words, out);
  } else if (command == "client") {
    *out += "250 ok\r\n";
  } else if (command == "status") {
    *out += "210 status [connections " + std::to_string(counters_->connections) + ", commands " +
            std::to_string(counters_->commands) + "]\r\n";
  } else if (command == "help") {
    Text("113 help text follows",
         "DEFINE database word         -- look up word in database (* every one, ! the first that has it)\n"
         "MATCH database strategy word -- match headwords (strategy . is the default)\n"
         "SHOW DB                      -- list the databases\n"
         "SHOW STRAT                   -- list the strategies\n"
         "SHOW INFO database           -- tell about a database\n"
         "SHOW SERVER                  -- tell about the server\n"
         "CLIENT info                  -- name the client\n"
         "STATUS                       -- show the server's counters\n"
         "OPTION MIME                  -- put a MIME header before each text\n"
         "HELP                         -- this text\n"
         "QUIT                         -- end the connection",
         out);
    *out += "250 ok\r\n";
  } else if (command == "option") {
    if (words.size() != 2) {
      *out += "501 syntax error, illegal parameters\r\n";
    } else if (Lower(words[1]) == "mime") {
      // Stays on for the rest of the session; there is no command to turn it off.
      mime_ = true;
      *out += "250 ok - using MIME headers\r\n";
    } else {
      *out += "503 command parameter not implemented\r\n";
    }
  } else if (command == "quit") {
    *out += "221 bye\r\n";
    return false;
  } else if (command == "auth" || command == "sasl" || command == "saslauth") {
    *out += "502 command not implemented\r\n";
  } else {
    *out += "500 syntax error, command not recognized\r\n";
  }
  return true;
}

// Both "*" and "!" give all the databases; the callers make the difference by stopping after the
// first one with a result when it is "!". On an unknown name the 550 reply is already written, so
// a caller only has to return.
bool DictSession::PickDatabases(const std::string& which, std::vector<DictDatabase*>* dbs,
                                std::string* out) const {
  if (which == "*" || which == "!") {
    for (const auto& db : library_.Databases()) dbs->push_back(db.get());
  } else if (DictDatabase* db = library_.Find(which)) {
    dbs->push_back(db);
  } else {
    *out += "550 invalid database, use \"SHOW DB\" for list of databases\r\n";
    return false;
  }
  return true;
}

void DictSession::Define(const std::vector<std::string>& words, std::string* out) {
  if (words.size() != 3) {
    *out += "501 syntax error, illegal parameters\r\n";
    return;
  }
  const std::string& which = words[1];
  std::vector<DictDatabase*> dbs;
  if (!PickDatabases(which, &dbs, out)) return;
  const std::u16string word = FromUtf8(words[2]);
  // The definitions are gathered here first because the 150 line, which comes before them, has to
  // give their number.
  std::string body;
  size_t found = 0;
  for (DictDatabase* db : dbs) {
    FileDictionary& d = *db->dictionary;
    std::vector<int32_t> entries;
    if (!db->keys) {
      entries = FindEntries(d, db->search, word);
    } else {
      // Every headword whose key is the word's, whatever its case and
      // accents, with its homographs, in dictionary order.
      const std::u16string key = FoldKey(word);
      const HeadwordKeys& keys = *db->keys;
      // Equal keys stand together in the sorted order, so the walk from the lower bound ends at
      // the first different key.
      for (int32_t k = keys.LowerBound(key); k < keys.Size() && keys.Key(k) == key; ++k) {
        const std::u16string base = HeadwordBase(d.GetHeadwordText(keys.Entry(k)));
        // From the keyed entry on, following entries with the same base headword are its
        // homographs; the first different base ends the run.
        for (int32_t e = keys.Entry(k); e < d.GetCount() && entries.size() < kMaxDefinitions; ++e) {
          if (HeadwordBase(d.GetHeadwordText(e)) != base) break;
          entries.push_back(e);
        }
      }
      std::sort(entries.begin(), entries.end());
    }
    // Caps the list from FindEntries; the keyed branch keeps to the limit while it collects. The
    // limit is for one database, so a search with "*" can return more in all.
    if (entries.size() > kMaxDefinitions) entries.resize(kMaxDefinitions);
    for (int32_t e : entries) {
      const std::string headword = ToUtf8(d.GetHeadwordText(e));
      Text("151 \"" + Quotable(headword) + "\" " + db->name + " \"" + db->title + "\"",
           headword + "\n" + DefinitionText(d, e), &body);
      ++found;
    }
    if (found > 0 && which == "!") break;
  }
  if (found == 0) {
    *out += "552 no match\r\n";
    return;
  }
  *out += "150 " + std::to_string(found) + (found == 1 ? " definition" : " definitions") +
          " retrieved\r\n" + body + "250 ok\r\n";
}

// Checks the number of words, then the database, then the strategy, so a request wrong in both of
// the last two is answered with 550 and not 551.
void DictSession::Match(const std::vector<std::string>& words, std::string* out) {
  if (words.size() != 4) {
    *out += "501 syntax error, illegal parameters\r\n";
    return;
  }
  const std::string& which = words[1];
  std::string strategy = Lower(words[2]);
  if (strategy == ".") strategy = "lev";
  const bool known = std::any_of(std::begin(kStrategies), std::end(kStrategies),
                                 [&](const Strategy& s) { return strategy == s.name; });
  std::vector<DictDatabase*> dbs;
  if (!PickDatabases(which, &dbs, out)) return;
  if (!known) {
    *out += "551 invalid strategy, use \"SHOW STRAT\" for a list of strategies\r\n";
    return;
  }
  std::string body;
  size_t found = 0;
  for (DictDatabase* db : dbs) {
    bool bad = false;
    // The limit holds for the whole reply, so each database gets only the room that the ones
    // before it left.
    std::vector<int32_t> records = MatchIn(*db, strategy, words[3], kMaxMatches - found, &bad);
    if (bad) {
      *out += "501 syntax error, illegal parameters (not a usable expression)\r\n";
      // Nothing of body has been sent yet, so a bad expression gives the error line alone.
      return;
    }
    std::vector<std::string> seen;
    for (int32_t k : records) {
      const std::string& text = db->texts[static_cast<size_t>(k)];
      // Several records can carry the same headword text; a client needs it once for each
      // database. The linear search stays short because room bounds the records.
      if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
      seen.push_back(text);
      body += db->name + " \"" + Quotable(text) + "\"\n";
      ++found;
    }
    if (found > 0 && which == "!") break;
  }
  if (found == 0) {
    *out += "552 no match\r\n";
    return;
  }
  Text("152 " + std::to_string(found) + " matches found", body, out);
  *out += "250 ok\r\n";
}

// Each subcommand is accepted only with its exact number of words. The branches that succeed fall
// through to the shared 250 line, while those that fail write their own status and return before
// it.
void DictSession::Show(const std::vector<std::string>& words, std::string* out) {
  // A bare SHOW leaves this empty, which fits no branch and ends in the 501 reply.
  const std::string what = words.size() >= 2 ? Lower(words[1]) : "";
  if ((what == "db" || what == "databases") && words.size() == 2) {
    if (library_.Databases().empty()) {
      *out += "554 no databases present\r\n";
      return;
    }
    std::string body;
    for (const auto& db : library_.Databases()) body += db->name + " \"" + db->title + "\"\n";
    Text("110 " + std::to_string(library_.Databases().size()) + " databases present", body, out);
  } else if ((what == "strat" || what == "strategies") && words.size() == 2) {
    std::string body;
    for (const Strategy& s : kStrategies) body += std::string(s.name) + " \"" + s.description + "\"\n";
    Text("111 " + std::to_string(std::size(kStrategies)) + " strategies available", body, out);
  } else if (what == "info" && words.size() == 3) {
    const DictDatabase* db = library_.Find(words[2]);
    if (!db) {
      *out += "550 invalid database, use \"SHOW DB\" for list of databases\r\n";
      return;
    }
    FileDictionary& d = *db->dictionary;
    std::string body = db->title + "\n\n" + RenderDefinitionText(d.GetAboutText(), false) + "\n\n" +
                       RenderDefinitionText(d.GetRightsNotice(), false) + "\n\n" +
                       std::to_string(d.GetCount()) + " entries, from " + db->path;
    Text("112 database information follows", body, out);
  } else if (what == "server" && words.size() == 2) {
    std::string body = "qvx dictionary server on " + host_ + "\n";
    for (const auto& db : library_.Databases()) {
      body += "  " + db->name + ": " + std::to_string(db->dictionary->GetCount()) + " entries\n";
    }
    Text("114 server information follows", body, out);
  } else {
    *out += "501 syntax error, illegal parameters\r\n";
    return;
  }
  *out += "250 ok\r\n";
}

}  // namespace qvx
