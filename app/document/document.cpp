#include "app/document/document.h"

#include <algorithm>
#include <vector>

#include "app/engine/file_word_list.h"
#include "app/engine/locator.h"
#include "app/engine/storage_values.h"
#include "platform/sys/file_system.h"

namespace {

constexpr char16_t kDefaultListName[] = u"Default List";

std::unique_ptr<WordList> NewDefaultList() {
  return CreateWordList(0, 1, wordListPath, 200, kDefaultListName);
}

// Moves the refused file at path aside to path + ".bad" (replacing an older
// one), by a rename: a file of any size costs nothing to keep. True when
// there is no file or it was moved; false when it is still at path.
bool KeepRefusedFile(const std::u16string& path) {
  FileSystem& fs = CurrentFileSystem();
  if (!fs.Exists(path)) return true;
  return fs.Rename(path, path + kRefusedListSuffix);
}

// A list for path: the file's, or a new one when there is no usable file
// there (a refused file is kept aside first; *storable is false when it
// could not be, and the new list must not be written over it).
std::unique_ptr<WordList> OpenOrCreateList(bool* storable) {
  std::unique_ptr<WordList> list = OpenWordList(wordListPath);
  if (list) return list;
  *storable = KeepRefusedFile(wordListPath);
  return NewDefaultList();
}

}  // namespace

DocumentEngine::~DocumentEngine() {
  if (started_) Shutdown();
}

StartResult DocumentEngine::Start() {
  started_ = true;
  InitStoragePaths();
  history.reset();
  if (Locate(dictionaries) != 0) return StartResult::kNoDictionary;
  Dictionary* d = dictionaries.GetDictionary(0);
  (void)d->Open();
  (void)headwordSearch.Attach(d);

  wordList = OpenWordList(wordListPath);
  FindCardFolder();
  if (!wordList) {
    if (cardIndex == -1) {
      listStorable_ = KeepRefusedFile(wordListPath);
      wordList = NewDefaultList();
    } else {
      std::u16string onCard;
      if (JoinPath(cardFolder, kWordListFileName, &onCard)) {
        // A refused list in main memory stays where it is; the card's list
        // is used from now on.
        (void)KeepRefusedFile(wordListPath);
        wordListPath = onCard;
        wordList = OpenOrCreateList(&listStorable_);
      }
    }
  }
  if (cardIndex >= 0) {
    std::u16string onCard;
    if (JoinPath(cardFolder, kHistoryFileName, &onCard)) historyPath = onCard;
  }
  history = std::make_unique<HistoryStore>();
  const HistoryStore::LoadResult loaded = history->Load(historyPath);
  // A history file that is there but refused is kept aside before the
  // store is ever written over it; one that cannot be kept is not written
  // over either.
  historyStorable_ = loaded == HistoryStore::kLoaded || loaded == HistoryStore::kNoFile ||
                     KeepRefusedFile(historyPath);

  if (!wordList) return StartResult::kNoWordList;
  if (!history) return StartResult::kNoHistory;
  pages.goal = wordList->GetGoal(0);
  return StartResult::kOk;
}

ShutdownResult DocumentEngine::Shutdown() {
  ShutdownResult result;
  if (shutDown_) return result;
  shutDown_ = true;
  if (wordList) {
    result.list = listStorable_ ? wordList->StoreList(wordListPath) : kWordListCannotWrite;
  }
  if (history) result.history = historyStorable_ ? history->Store(historyPath) : 1;
  ReleaseStoragePaths();
  history.reset();
  wordList.reset();
  dictionaries.RemoveAll();
  return result;
}
