/*
 * Runs DocumentEngine through start-up and shutdown on a device folder built in a temporary
 * directory, with a small dictionary made for the tests. The fixture installs the clock and file
 * system the engine works through, and a test may then remove the dictionary, add a card or plant
 * damaged files before Start. What the engine did is read from its members, from the results of
 * Shutdown and from the files left on disk. Several tests start a second document to see what the
 * first one stored.
 */
#include "app/document/document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/engine/file_word_list.h"
#include "app/engine/storage_values.h"
#include "app/engine/testing/reader_test_support.h"
#include "platform/sys/clock.h"
#include "platform/sys/device_file_system.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr char kInstall[] = "Program Files/Quarnel/Wordmere/Finance";
constexpr char kCardFolder[] = "Quarnel Wordmere Finance";

// A device whose registry points at "Program Files", with the dictionary in
// the install folder unless a test says otherwise.
class Document : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock(1'700'000'000);
    temp_ = std::make_unique<TempFolder>("document");
    base_ = temp_->Path();
    root_ = base_ / "device";
    fs::create_directories(root_ / kInstall);
    std::ofstream(root_ / "registry.txt") << "[HKEY_LOCAL_MACHINE\\VEzaz\\Attachments]\n"
                                          << "\"TopDir\"=\"Program Files\"\n";
    device_ = std::make_unique<DeviceFileSystem>(root_.string());
    SetCurrentFileSystem(device_.get());
    dictionary_ = reader_test::Build({{"asset", "Owned."}, {"bond", "A loan."}, {"yield", "Income."}});
    Write(root_ / kInstall / "Kestrel_Finance.qvx", dictionary_);
  }
  void TearDown() override {
    // Documents are locals of the test bodies, so their destructors have already run Shutdown by
    // now, while the device file system was still installed and the folder still there.
    SetCurrentFileSystem(nullptr);
    ReleaseStoragePaths();
    ClearClock();
    temp_.reset();
  }

  static void Write(const fs::path& at, const std::vector<uint8_t>& bytes) {
    // Creates the parent folders first, so a test can write to a place that does not exist yet.
    fs::create_directories(at.parent_path());
    std::ofstream(at, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> Read(const fs::path& at) {
    // A missing file gives an empty vector, so comparing with known bytes also proves that the
    // file exists.
    std::ifstream in(at, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  fs::path AddCard() {
    fs::path folder = base_ / "card";
    fs::create_directories(folder / kCardFolder);
    // The card is a folder outside the device, reached through a link at the device's root. The
    // path returned is the real one, so tests look at the card's files without going through the
    // link.
    fs::create_directory_symlink(folder, root_ / "Storage Card");
    return folder / kCardFolder;
  }
  // Starts a document, lets it add to the list and the history, shuts it down.
  void RunOnce(int32_t entry) {
    DocumentEngine doc;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(doc.Start(), StartResult::kOk);
    ASSERT_EQ(doc.wordList->AddWord(entry), 0);
    doc.history->Add(u"bond", entry);
    const ShutdownResult r = doc.Shutdown();
    EXPECT_EQ(r.list, 0);
    EXPECT_EQ(r.history, 0);
  }

  std::unique_ptr<TempFolder> temp_;
  fs::path base_;
  fs::path root_;
  std::unique_ptr<DeviceFileSystem> device_;
  std::vector<uint8_t> dictionary_;
};

TEST_F(Document, StartsWithTheSharedStateOfANewDocument) {
  DocumentEngine doc;
  ASSERT_EQ(doc.Start(), StartResult::kOk);
  EXPECT_EQ(doc.pages.screenMode, ScreenMode::kList);
  EXPECT_EQ(doc.pages.previousScreenMode, ScreenMode::kList);
  EXPECT_EQ(doc.pages.textSize, TextSize::kSmall);
  EXPECT_EQ(doc.dictionaries.GetDictionary(0)->GetCount(), 3);
  bool exact = false;
  // The entries are asset 0, bond 1 and yield 2.
  EXPECT_EQ(doc.headwordSearch.Find(u"bond", &exact), 1);
  EXPECT_TRUE(exact);
  // PageState starts with a goal of 0, so 30 shows that Start copied the new list's goal.
  EXPECT_EQ(doc.pages.goal, 30);
}

TEST_F(Document, MissingDictionaryIsReported) {
  fs::remove(root_ / kInstall / "Kestrel_Finance.qvx");
  DocumentEngine doc;
  // Start gives up before it opens a list or history, yet it has already marked itself started.
  // The destructor therefore still runs Shutdown, which skips both null members.
  EXPECT_EQ(doc.Start(), StartResult::kNoDictionary);
}

TEST_F(Document, ListAndHistoryLiveInMainMemoryWithoutACardAndComeBack) {
  RunOnce(2);
  EXPECT_TRUE(fs::exists(root_ / kInstall / "fn_default.mwl"));
  EXPECT_TRUE(fs::exists(root_ / kInstall / "fn_history"));
  DocumentEngine doc;
  ASSERT_EQ(doc.Start(), StartResult::kOk);
  EXPECT_EQ(doc.wordList->GetCount(0), 1);
  // Entry 2 is the one RunOnce added, so the list was read back from the file and not made anew.
  EXPECT_EQ(doc.wordList->GetWordAt(0, 0), 2);
  EXPECT_EQ(doc.history->EntryAt(0), 2);
}

TEST_F(Document, ACardHoldingTheProgramsFolderTakesANewListAndTheHistory) {
  const fs::path card = AddCard();
  // With no list in main memory and a card present, Start moves both paths to the card before
  // anything is stored.
  RunOnce(1);
  EXPECT_TRUE(fs::exists(card / "fn_default.mwl"));
  EXPECT_TRUE(fs::exists(card / "fn_history"));
  EXPECT_FALSE(fs::exists(root_ / kInstall / "fn_default.mwl"));
}

TEST_F(Document, AListInMainMemoryStaysThereWhenACardAppears) {
  RunOnce(1);
  const fs::path card = AddCard();
  // The list from the first run opens in main memory, so Start never looks for one on the card.
  // The history path moves to the card whenever there is one, wherever the list is. The second
  // word thus joins the first in the old list, giving a count of 2.
  RunOnce(0);
  DocumentEngine doc;
  ASSERT_EQ(doc.Start(), StartResult::kOk);
  EXPECT_EQ(doc.wordList->GetCount(0), 2);
  EXPECT_FALSE(fs::exists(card / "fn_default.mwl"));
  EXPECT_TRUE(fs::exists(card / "fn_history"));
}

TEST_F(Document, ARefusedListIsKeptAsideBeforeANewOneIsWritten) {
  const std::vector<uint8_t> damaged = {0xBE, 0xBA, 0x6C, 0x03, 7, 0, 0, 0, 1, 2, 3};
  Write(root_ / kInstall / "fn_default.mwl", damaged);
  RunOnce(0);
  EXPECT_EQ(Read(root_ / kInstall / "fn_default.mwl.bad"), damaged);
  DocumentEngine doc;
  ASSERT_EQ(doc.Start(), StartResult::kOk);
  // The one word is RunOnce's, added to the new list that took the damaged file's place.
  EXPECT_EQ(doc.wordList->GetCount(0), 1);
}

// Refused files are moved aside, not copied; one that cannot be moved is
// never written over, and the shut-down says so.
TEST_F(Document, RefusedFilesAreRenamedAsideOrLeftAlone) {
  const std::vector<uint8_t> list = {0xBE, 0xBA, 0x6C, 0x03, 7, 0, 0, 0, 1, 2, 3};
  const std::vector<uint8_t> history(9000, 0x7f);
  struct Case {
    const char* what;
    bool movable;
  };
  for (const Case& c : {Case{"movable", true}, Case{"a folder at .bad", false}}) {
    SCOPED_TRACE(c.what);
    const fs::path install = root_ / kInstall;
    // The first case leaves .bad files behind and new files at both paths, so each case clears the
    // former and writes the refused files again.
    fs::remove_all(install / "fn_default.mwl.bad");
    fs::remove_all(install / "fn_history.bad");
    Write(install / "fn_default.mwl", list);
    Write(install / "fn_history", history);
    if (!c.movable) {
      // A file cannot be renamed onto a folder, so KeepRefusedFile fails and Start marks the list
      // and the history as not storable.
      fs::create_directories(install / "fn_default.mwl.bad");
      fs::create_directories(install / "fn_history.bad");
    }
    DocumentEngine doc;
    // Start succeeds in both cases: the document works with a new list in memory even when that
    // list may not be stored.
    ASSERT_EQ(doc.Start(), StartResult::kOk);
    ASSERT_EQ(doc.wordList->AddWord(1), 0);
    doc.history->Add(u"bond", 1);
    const ShutdownResult r = doc.Shutdown();
    if (c.movable) {
      EXPECT_EQ(r.list, 0);
      EXPECT_EQ(r.history, 0);
      EXPECT_EQ(Read(install / "fn_default.mwl.bad"), list);
      EXPECT_EQ(Read(install / "fn_history.bad"), history);
      EXPECT_NE(Read(install / "fn_default.mwl"), list);
    } else {
      EXPECT_EQ(r.list, kWordListCannotWrite);
      EXPECT_EQ(r.history, 1);
      EXPECT_EQ(Read(install / "fn_default.mwl"), list);
      EXPECT_EQ(Read(install / "fn_history"), history);
    }
  }
}

TEST_F(Document, AFailedHistoryStoreStillWritesTheList) {
  DocumentEngine doc;
  ASSERT_EQ(doc.Start(), StartResult::kOk);
  ASSERT_EQ(doc.wordList->AddWord(1), 0);
  // A folder where the history file would go cannot be replaced.
  fs::create_directories(root_ / kInstall / "fn_history" / "x");
  const ShutdownResult r = doc.Shutdown();
  EXPECT_EQ(r.list, 0);
  EXPECT_NE(r.history, 0);
  EXPECT_TRUE(fs::exists(root_ / kInstall / "fn_default.mwl"));
  EXPECT_EQ(doc.Shutdown().list, 0);  // runs once
}

}  // namespace
