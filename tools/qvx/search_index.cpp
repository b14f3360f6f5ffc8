#include "tools/qvx/search_index.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "app/engine/file_dictionary.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/host_paths.h"
#include "tools/qvx/lookup_text.h"

namespace qvx {
namespace {

// 3: bodies numbered by their number of words (older indexes are made again).
constexpr int64_t kIndexVersion = 3;
// The words in at least this many definitions have their count stored (the
// words table), for bm25 (Bm25 below); counting the others is cheap.
constexpr int kCountedWords = 500;

using Stamp = FileStamp;

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, Closer>;

Database OpenIndex(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  return Database(db);
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The meta of an open index; false when it has none that can be read.
bool ReadStamp(sqlite3* db, Stamp* stamp, int64_t* version) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM meta", -1, &st, nullptr) != SQLITE_OK) return false;
  int seen = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const int64_t value = sqlite3_column_int64(st, 1);
    if (key == "length") stamp->length = static_cast<uint64_t>(value), ++seen;
    if (key == "mtime_ns") stamp->mtimeNs = static_cast<uint64_t>(value), ++seen;
    if (key == "count") stamp->count = static_cast<int32_t>(value), ++seen;
    if (key == "version") *version = value, ++seen;
  }
  sqlite3_finalize(st);
  return seen == 4;
}

// SQLite's FTS5 interface, or null when it has none.
fts5_api* Fts5Api(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(st, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(st);
  }
  sqlite3_finalize(st);
  return api;
}

// The number of tokens FTS5 counts in each text (its docsize), by the
// table's own tokenizer; empty when SQLite has no FTS5 interface to give.
std::vector<int32_t> TokenCounts(sqlite3* db, const std::vector<const std::string*>& texts) {
  fts5_api* api = Fts5Api(db);
  void* user = nullptr;
  fts5_tokenizer tokenizer;
  Fts5Tokenizer* made = nullptr;
  const char* options[] = {"remove_diacritics", "2"};
  if (api == nullptr || api->xFindTokenizer(api, "unicode61", &user, &tokenizer) != SQLITE_OK ||
      tokenizer.xCreate(user, options, 2, &made) != SQLITE_OK) {
    return {};
  }
  std::vector<int32_t> counts;
  counts.reserve(texts.size());
  for (const std::string* text : texts) {
    int32_t count = 0;
    auto each = [](void* context, int flags, const char*, int, int, int) {
      if ((flags & FTS5_TOKEN_COLOCATED) == 0) ++*static_cast<int32_t*>(context);
      return SQLITE_OK;
    };
    if (tokenizer.xTokenize(made, &count, FTS5_TOKENIZE_DOCUMENT, text->data(), static_cast<int>(text->size()),
                            each) != SQLITE_OK) {
      counts.clear();
      break;
    }
    counts.push_back(count);
  }
  tokenizer.xDelete(made);
  return counts;
}

}  // namespace

std::string SearchIndexPath(const std::string& hostPath) { return DerivedFilePath(hostPath, ".fts"); }

bool SearchIndexIsCurrent(FileDictionary& d, const std::string& hostPath) {
  Stamp want, have;
  int64_t version = 0;
  if (!StampOf(hostPath, d.GetCount(), &want)) return false;
  struct stat st;
  if (stat(SearchIndexPath(hostPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  Database db = OpenIndex(SearchIndexPath(hostPath), SQLITE_OPEN_READONLY);
  return db && ReadStamp(db.get(), &have, &version) && version == kIndexVersion &&
         have.length == want.length && have.mtimeNs == want.mtimeNs && have.count == want.count;
}

bool BuildSearchIndex(FileDictionary& d, const std::string& hostPath, std::string* error) {
  Stamp stamp;
  if (!StampOf(hostPath, d.GetCount(), &stamp)) {
    *error = hostPath + ": cannot be looked at";
    return false;
  }
  const std::string target = SearchIndexPath(hostPath);
  std::string temporary = target + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    *error = "cannot make " + target + ": the folder does not take new files";
    return false;
  }
  close(fd);
  auto fail = [&](const std::string& what) {
    *error = "cannot make " + target + ": " + what;
    unlink(temporary.c_str());
    return false;
  };
  {
    Database db = OpenIndex(temporary, SQLITE_OPEN_READWRITE);
    if (!db) return fail("SQLite cannot open it");
    if (!Exec(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
                        "CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER);"
                        "CREATE TABLE bodies(id INTEGER PRIMARY KEY, body TEXT);"
                        "CREATE TABLE entries(entry INTEGER PRIMARY KEY, headword TEXT, body INTEGER);"
                        "CREATE VIRTUAL TABLE texts USING fts5(body, content='bodies',"
                        " content_rowid='id', tokenize='unicode61 remove_diacritics 2');")) {
      return fail(sqlite3_errmsg(db.get()));
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* body = nullptr;
    sqlite3_stmt* text_ = nullptr;
    auto prepare = [&](const char* sql, sqlite3_stmt** st) {
      return sqlite3_prepare_v2(db.get(), sql, -1, st, nullptr) == SQLITE_OK;
    };
    if (!prepare("INSERT INTO entries VALUES(?, ?, ?)", &insert) ||
        !prepare("INSERT INTO bodies VALUES(?, ?)", &body) ||
        !prepare("INSERT INTO texts(rowid, body) VALUES(?, ?)", &text_)) {
      const std::string message = sqlite3_errmsg(db.get());
      sqlite3_finalize(insert);
      sqlite3_finalize(body);
      sqlite3_finalize(text_);
      return fail(message);
    }
    // Entries that share a definition (as imported dictionaries often do)
    // share one body in the index. The bodies are numbered by their number
    // of words (tokens, as bm25 counts them), fewest first, ties in the order
    // of their first entry: the FTS5 table's own rowid order is then the
    // order Search gives very common words, and bm25's equal scores (equal
    // lengths) keep coming in the order of their first entry.
    std::unordered_map<std::string, int32_t> ids;
    std::vector<const std::string*> texts;  // by first entry
    std::vector<int32_t> bodyOf(static_cast<size_t>(std::max(d.GetCount(), 0)));
    std::vector<std::string> headwords(bodyOf.size());
    for (int32_t i = 0; i < d.GetCount(); ++i) {
      headwords[static_cast<size_t>(i)] = ToUtf8(d.GetHeadwordText(i));
      auto [at, added] = ids.emplace(DefinitionText(d, i), static_cast<int32_t>(ids.size()));
      if (added) texts.push_back(&at->first);
      bodyOf[static_cast<size_t>(i)] = at->second;
    }
    std::vector<int32_t> order(texts.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
    const std::vector<int32_t> words = TokenCounts(db.get(), texts);
    if (words.size() != texts.size()) return fail("SQLite has no FTS5 tokenizer to count words with");
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return words[static_cast<size_t>(a)] < words[static_cast<size_t>(b)];
    });
    std::vector<int64_t> idOf(texts.size());
    for (size_t k = 0; k < order.size(); ++k) idOf[static_cast<size_t>(order[k])] = static_cast<int64_t>(k);
    bool stepped = true;
    for (size_t k = 0; k < order.size() && stepped; ++k) {
      const std::string& text = *texts[static_cast<size_t>(order[k])];
      for (sqlite3_stmt* st : {body, text_}) {
        sqlite3_bind_int64(st, 1, static_cast<int64_t>(k));
        sqlite3_bind_text(st, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        stepped = stepped && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
      }
    }
    for (int32_t i = 0; i < d.GetCount() && stepped; ++i) {
      const std::string& headword = headwords[static_cast<size_t>(i)];
      sqlite3_bind_int64(insert, 1, i);
      sqlite3_bind_text(insert, 2, headword.data(), static_cast<int>(headword.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert, 3, idOf[static_cast<size_t>(bodyOf[static_cast<size_t>(i)])]);
      stepped = stepped && sqlite3_step(insert) == SQLITE_DONE;
      sqlite3_reset(insert);
    }
    sqlite3_finalize(body);
    sqlite3_finalize(text_);
    if (!stepped) {
      const std::string message = sqlite3_errmsg(db.get());
      sqlite3_finalize(insert);
      return fail(message);
    }
    sqlite3_finalize(insert);
    char meta[768];
    std::snprintf(meta, sizeof meta,
                  "INSERT INTO meta VALUES('version', %lld), ('length', %lld), ('mtime_ns', %lld),"
                  " ('count', %lld);"
                  "CREATE INDEX entries_by_body ON entries(body);"
                  "INSERT INTO texts(texts) VALUES('optimize');"
                  "CREATE VIRTUAL TABLE temp.all_words USING fts5vocab(main, texts, row);"
                  "CREATE TABLE words(term TEXT PRIMARY KEY, docs INTEGER) WITHOUT ROWID;"
                  "INSERT INTO words SELECT term, doc FROM temp.all_words WHERE doc >= %d; COMMIT;",
                  static_cast<long long>(kIndexVersion), static_cast<long long>(stamp.length),
                  static_cast<long long>(stamp.mtimeNs), static_cast<long long>(stamp.count), kCountedWords);
    if (!Exec(db.get(), meta)) return fail(sqlite3_errmsg(db.get()));
    // 'optimize' leaves the merged segments' pages free: 6 MB of GCIDE's
    // 71, given back in 0.6 s.
    if (!Exec(db.get(), "VACUUM")) return fail(sqlite3_errmsg(db.get()));
  }
  chmod(temporary.c_str(), 0644);
  if (rename(temporary.c_str(), target.c_str()) != 0) return fail("it cannot be renamed into place");
  return true;
}

namespace {

struct Phrase {
  std::string text;  // as the user wrote it, without a closing '*'
  bool prefix;
};

// The phrases of the query SearchQuery makes, in its order.
std::vector<Phrase> Phrases(const std::vector<std::string>& terms) {
  std::vector<Phrase> phrases;
  for (const std::string& term : terms) {
    std::string text = term;
    bool prefix = false;
    if (text.size() >= 2 && text.back() == '*' && text[text.size() - 2] != '\\') {
      text.pop_back();
      prefix = true;
    }
    std::string plain;
    for (size_t k = 0; k < text.size(); ++k) {
      if (text[k] == '\\' && k + 1 < text.size() && text[k + 1] == '*') continue;
      plain += text[k];
    }
    if (!plain.empty()) phrases.push_back({plain, prefix});
  }
  return phrases;
}

// bm25 as FTS5's own bm25() computes it, operation for operation (so the
// scores are the same to the bit), but for where a phrase's document count
// comes from: FTS5 counts the definitions that hold each phrase by reading
// them all, 5 ms for "the" on GCIDE, where the count of a common single word
// (argument i of phrase i, -1 when not known) is read from the words table
// the index stores.
struct Bm25Data {
  double avgdl = 0;
  std::vector<double> idf;
  std::vector<double> freq;
};

void Bm25(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int count,
          sqlite3_value** values) {
  const double k1 = 1.2;
  const double b = 0.75;
  auto* data = static_cast<Bm25Data*>(api->xGetAuxdata(fts, 0));
  if (data == nullptr) {
    auto made = std::make_unique<Bm25Data>();
    const int phrases = api->xPhraseCount(fts);
    sqlite3_int64 rows = 0;
    sqlite3_int64 tokens = 0;
    int rc = api->xRowCount(fts, &rows);
    if (rc == SQLITE_OK) rc = api->xColumnTotalSize(fts, -1, &tokens);
    if (rc == SQLITE_OK) made->avgdl = static_cast<double>(tokens) / static_cast<double>(rows);
    for (int i = 0; rc == SQLITE_OK && i < phrases; ++i) {
      sqlite3_int64 hits = i < count ? sqlite3_value_int64(values[i]) : -1;
      if (hits < 0 || api->xPhraseSize(fts, i) != 1) {
        hits = 0;
        rc = api->xQueryPhrase(fts, i, &hits, [](const Fts5ExtensionApi*, Fts5Context*, void* n) {
          ++*static_cast<sqlite3_int64*>(n);
          return SQLITE_OK;
        });
      }
      double idf = std::log((rows - hits + 0.5) / (hits + 0.5));
      if (idf <= 0.0) idf = 1e-6;
      made->idf.push_back(idf);
    }
    made->freq.assign(static_cast<size_t>(phrases), 0.0);
    if (rc == SQLITE_OK) {
      // On a failure FTS5 deletes it itself.
      Bm25Data* kept = made.release();
      rc = api->xSetAuxdata(fts, kept, [](void* p) { delete static_cast<Bm25Data*>(p); });
      if (rc == SQLITE_OK) data = kept;
    }
    if (rc != SQLITE_OK) {
      sqlite3_result_error_code(context, rc);
      return;
    }
  }
  std::fill(data->freq.begin(), data->freq.end(), 0.0);
  int instances = 0;
  int rc = api->xInstCount(fts, &instances);
  for (int i = 0; rc == SQLITE_OK && i < instances; ++i) {
    int phrase = 0, column = 0, offset = 0;
    rc = api->xInst(fts, i, &phrase, &column, &offset);
    if (rc == SQLITE_OK && phrase >= 0 && static_cast<size_t>(phrase) < data->freq.size()) data->freq[phrase] += 1.0;
  }
  double D = 0.0;
  if (rc == SQLITE_OK) {
    int n = 0;
    rc = api->xColumnSize(fts, -1, &n);
    D = static_cast<double>(n);
  }
  if (rc != SQLITE_OK) {
    sqlite3_result_error_code(context, rc);
    return;
  }
  double score = 0.0;
  for (size_t i = 0; i < data->idf.size(); ++i) {
    score += data->idf[i] * ((data->freq[i] * (k1 + 1.0)) / (data->freq[i] + k1 * (1 - b + b * D / data->avgdl)));
  }
  sqlite3_result_double(context, -1.0 * score);
}

// "bm25_known(N, ...)": the rank function with each phrase's document count
// where it is a single word (its only token, by the table's tokenizer) in
// the words table, else -1. Empty when FTS5's interface is not there (then plain bm25).
std::string RankWithCounts(sqlite3* db, const std::vector<Phrase>& phrases) {
  fts5_api* api = Fts5Api(db);
  void* user = nullptr;
  fts5_tokenizer tokenizer;
  Fts5Tokenizer* made = nullptr;
  const char* options[] = {"remove_diacritics", "2"};
  if (api == nullptr || api->xCreateFunction(api, "bm25_known", nullptr, &Bm25, nullptr) != SQLITE_OK ||
      api->xFindTokenizer(api, "unicode61", &user, &tokenizer) != SQLITE_OK ||
      tokenizer.xCreate(user, options, 2, &made) != SQLITE_OK) {
    if (made) tokenizer.xDelete(made);
    return "";
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT docs FROM words WHERE term = ?1", -1, &st, nullptr) != SQLITE_OK) {
    tokenizer.xDelete(made);
    return "";
  }
  std::string rank = "bm25_known(";
  for (size_t k = 0; k < phrases.size(); ++k) {
    std::vector<std::string> tokens;
    auto each = [](void* to, int flags, const char* token, int size, int, int) {
      if ((flags & FTS5_TOKEN_COLOCATED) == 0) static_cast<std::vector<std::string>*>(to)->emplace_back(token, size);
      return SQLITE_OK;
    };
    long long hits = -1;
    if (!phrases[k].prefix &&
        tokenizer.xTokenize(made, &tokens, FTS5_TOKENIZE_QUERY, phrases[k].text.data(),
                            static_cast<int>(phrases[k].text.size()), each) == SQLITE_OK &&
        tokens.size() == 1) {
      sqlite3_bind_text(st, 1, tokens[0].data(), static_cast<int>(tokens[0].size()), SQLITE_TRANSIENT);
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) hits = sqlite3_column_int64(st, 0);
      sqlite3_reset(st);
    }
    rank += (k ? ", " : "") + std::to_string(hits);
  }
  sqlite3_finalize(st);
  tokenizer.xDelete(made);
  return rank + ")";
}

}  // namespace

std::string SearchQuery(const std::vector<std::string>& terms) {
  std::string query;
  for (const Phrase& p : Phrases(terms)) {
    std::string quoted = "\"";
    for (char c : p.text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    if (!query.empty()) query += " AND ";
    query += quoted + (p.prefix ? "\"*" : "\"");
  }
  return query;
}

// How hits are ranked. bm25 (FTS5's own rank) scores every definition that
// holds the words before the best can be known, about 1.5 us each on GCIDE:
// for words as common as "the" or "of" (tens of thousands of definitions)
// that is 0.1 s and more. So the definitions that hold the words are counted
// first, up to commonMatches:
//   - fewer: bm25, best first; definitions that score the same (the same
//     length) in the order of their first entry.
//   - that many or more (on GCIDE only words as common as "the", "of" or
//     "see" come there): the definitions with the fewest words first, ties
//     in the order of their first entry. The index numbers its bodies in
//     that order, so the first hits in rowid order are the answer and the
//     rest are never read. A short definition is the one the words weigh
//     most in, as in bm25 when the words are everywhere.
bool Search(const std::string& hostPath, const std::vector<std::string>& terms, int limit,
            const std::string& open, const std::string& close, std::vector<SearchHit>* hits,
            std::string* error, int commonMatches) {
  hits->clear();
  const std::string query = SearchQuery(terms);
  if (query.empty() || limit < 1) return true;
  const std::string path = SearchIndexPath(hostPath);
  Database db = OpenIndex(path, SQLITE_OPEN_READONLY);
  if (!db) {
    *error = path + ": cannot be opened";
    return false;
  }
  auto failed = [&](sqlite3_stmt* st) {
    *error = path + ": " + sqlite3_errmsg(db.get());
    sqlite3_finalize(st);
    return false;
  };
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM (SELECT 1 FROM texts WHERE texts MATCH ?1 LIMIT ?2)",
                         -1, &st, nullptr) != SQLITE_OK) {
    return failed(st);
  }
  sqlite3_bind_text(st, 1, query.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, commonMatches);
  if (sqlite3_step(st) != SQLITE_ROW) return failed(st);
  const bool common = sqlite3_column_int64(st, 0) >= commonMatches;
  sqlite3_finalize(st);
  st = nullptr;
  const std::string rank = common ? "" : RankWithCounts(db.get(), Phrases(terms));

  // One hit a definition; the entries that share it named together.
  const std::string sql =
      std::string("SELECT (SELECT min(entry) FROM entries WHERE body = t.rowid),"
                  " (SELECT group_concat(headword, ', ') FROM"
                  "   (SELECT headword FROM entries WHERE body = t.rowid ORDER BY entry LIMIT 4)),"
                  " snippet(texts, 0, ?2, ?3, '...', 16) FROM texts AS t"
                  " WHERE texts MATCH ?1") +
      (common ? " ORDER BY rowid" : rank.empty() ? " ORDER BY rank" : " AND rank MATCH ?5 ORDER BY rank") + " LIMIT ?4";
  if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return failed(st);
  sqlite3_bind_text(st, 1, query.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 2, open.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st, 3, close.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 4, limit);
  if (!rank.empty()) sqlite3_bind_text(st, 5, rank.c_str(), -1, SQLITE_TRANSIENT);
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    SearchHit hit;
    hit.entry = static_cast<int32_t>(sqlite3_column_int64(st, 0));
    if (const unsigned char* h = sqlite3_column_text(st, 1)) hit.headword = reinterpret_cast<const char*>(h);
    if (const unsigned char* c = sqlite3_column_text(st, 2)) hit.context = reinterpret_cast<const char*>(c);
    for (char& ch : hit.context) {
      if (ch == '\n' || ch == '\r' || ch == '\t') ch = ' ';
    }
    hits->push_back(std::move(hit));
  }
  if (rc != SQLITE_DONE) return failed(st);
  sqlite3_finalize(st);
  return true;
}

}  // namespace qvx
