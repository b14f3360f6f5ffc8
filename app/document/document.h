#pragma once
// The engine's half of the program's one document: the dictionary, the
// headword search bound to it, the MyWord list, the search history and the
// state the pages share. Start brings them up in a fixed order;
// Shutdown writes the list and the history back and releases everything.
//
// The framework's document class (the shell's GlossaDoc) derives from this
// one, shows the messages the results call for and ends the program when
// start-up fails. Pages read and write the members directly.

#include <cstdint>
#include <memory>
#include <string>

#include "app/document/page_state.h"
#include "app/engine/dictionary_set.h"
#include "app/engine/headword_search.h"
#include "app/engine/history_store.h"
#include "app/engine/word_list.h"

// Extension given to a word-list or history file the program refuses, moved
// aside to it before a new one is written at its path.
inline constexpr char16_t kRefusedListSuffix[] = u".bad";

enum class StartResult {
  kOk = 0,
  kNoDictionary,  // no acceptable dictionary file anywhere
  kNoWordList,    // no MyWord list could be opened or created
  kNoHistory,     // no memory for the history
};

struct ShutdownResult {
  int list = 0;     // StoreList's result, 0 = written
  int history = 0;  // HistoryStore::Store's result, 0 = written
};

class DocumentEngine {
 public:
  DocumentEngine() = default;
  // Runs Shutdown when Start has run and Shutdown has not.
  virtual ~DocumentEngine();
  DocumentEngine(const DocumentEngine&) = delete;
  DocumentEngine& operator=(const DocumentEngine&) = delete;

  // Sets the storage paths from the registry, finds and opens the
  // dictionary, attaches the search, opens the MyWord list (in main memory,
  // else on a card holding the program's folder, else a new "Default List")
  // and loads the history (on the card when there is one), then copies the
  // list's goal into pages.goal. A list or history file that exists but is
  // refused (another version, damaged) is first renamed to its path + ".bad",
  // so that storing the new one never destroys it (a history that cannot be
  // moved aside is then not stored). With another dictionary set (locator.h) it
  // is the one opened, and its own folder holds the list and the history.
  // On a result other than kOk the members stand as far as start-up came.
  [[nodiscard]] StartResult Start();

  // Stores the list, then the history (the second is tried whatever the
  // first gave; kWordListCannotWrite for a refused list and 1 for a refused
  // history that could not be kept aside, which stay as they are),
  // releases the storage paths and destroys the history, the list and the
  // dictionaries. Runs once; later calls return {0, 0}.
  ShutdownResult Shutdown();

  // The state the pages share (page_state.h).
  PageState pages;
  DictionarySet dictionaries;
  HeadwordSearch headwordSearch;
  std::unique_ptr<WordList> wordList;
  std::unique_ptr<HistoryStore> history;

 private:
  bool started_ = false;
  bool shutDown_ = false;
  bool historyStorable_ = true;
  bool listStorable_ = true;
};
