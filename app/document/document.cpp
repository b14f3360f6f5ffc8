#include "app/document/document.h"

#include <algorithm>
#include <vector>

#include "app/engine/file_word_list.h"
#include "app/engine/locator.h"
#include "app/engine/storage_values.h"
#include "platform/sys/file_system.h"

namespace {

constexpr char16_t kDefaultListName[] = u"Default List";
constexpr int64_t kCopyChunkBytes = 64 * 1024;

std::unique_ptr<WordList> NewDefaultList() {
  return CreateWordList(0, 1, wordListPath, 200, kDefaultListName);
}

// Copies the refused file at path to path + ".bad" (replacing an older
// copy), chunk by chunk, so a file of any size is kept. True when there is
// no file or it was kept; false when it could not be read or copied.
bool KeepRefusedFile(const std::u16string& path) {
  FileSystem& fs = CurrentFileSystem();
  if (!fs.Exists(path)) return true;
  std::unique_ptr<ReadFile> in = fs.OpenRead(path);
  if (!in) return false;
  const int64_t length = in->Length();
  if (length < 0) return false;
  std::unique_ptr<WriteFile> out = fs.OpenReplace(path + kRefusedListSuffix);
  if (!out) return false;
  std::vector<uint8_t> chunk(static_cast<size_t>(std::min<int64_t>(kCopyChunkBytes, length)));
  for (int64_t done = 0; done < length;) {
    const int64_t n = std::min<int64_t>(kCopyChunkBytes, length - done);
    if (ReadFully(*in, chunk.data(), n) != n || !out->Write(chunk.data(), n)) return false;
    done += n;
  }
  return out->Commit();
}

void KeepRefusedList(const std::u16string& path) { (void)KeepRefusedFile(path); }

// A list for path: the file's, or a new one when there is no usable file
// there (a refused file is kept aside first).
std::unique_ptr<WordList> OpenOrCreateList() {
  std::unique_ptr<WordList> list = OpenWordList(wordListPath);
  if (list) return list;
  KeepRefusedList(wordListPath);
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
      KeepRefusedList(wordListPath);
      wordList = NewDefaultList();
    } else {
      std::u16string onCard;
      if (JoinPath(cardFolder, kWordListFileName, &onCard)) {
        // A refused list in main memory stays where it is; the card's list
        // is used from now on.
        KeepRefusedList(wordListPath);
        wordListPath = onCard;
        wordList = OpenOrCreateList();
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
  if (wordList) result.list = wordList->StoreList(wordListPath);
  if (history) result.history = historyStorable_ ? history->Store(historyPath) : 1;
  ReleaseStoragePaths();
  history.reset();
  wordList.reset();
  dictionaries.RemoveAll();
  return result;
}
