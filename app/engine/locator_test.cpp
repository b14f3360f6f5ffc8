/*
 * Runs the path set-up and the dictionary search against a temporary host folder that stands in
 * for the device, with registry.txt supplying TopDir and linked folders acting as cards. The
 * search tests lay out files, call Found to run InitStoragePaths and then Locate, and compare the
 * path of the dictionary taken. The storage values and the other-dictionary setting are global, so
 * TearDown resets them between fixture tests.
 */
#include "app/engine/locator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine/storage_values.h"
#include "app/engine/testing/reader_test_support.h"
#include "platform/sys/device_file_system.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::u16string kInstall = u"\\Program Files\\Quarnel\\Wordmere\\Finance";

// A device folder in a temporary host folder, current for the test. Cards are
// folders beside it linked in at the root.
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_ = std::make_unique<TempFolder>("locator");
    ASSERT_FALSE(temp_->Path().empty());
    base_ = temp_->Path();
    root_ = base_ / "device";
    fs::create_directories(root_);
    device_ = std::make_unique<DeviceFileSystem>(root_.string());
    SetCurrentFileSystem(device_.get());
    dictionary_ = reader_test::Build({{"asset", "Something owned."}, {"bond", "A loan."}});
  }
  // The file system is detached while device_ still exists, so no global pointer to it is left
  // when the fixture is destroyed.
  void TearDown() override {
    ClearOtherDictionary();
    SetCurrentFileSystem(nullptr);
    ReleaseStoragePaths();
    temp_.reset();
  }

  void SetTopDir(const std::string& value) {
    std::ofstream(root_ / "registry.txt") << "[HKEY_LOCAL_MACHINE\\VEzaz\\Attachments]\n"
                                          << "\"TopDir\"=\"" << value << "\"\n";
  }
  // The host folder of a device path ("Program Files/Quarnel" style, '/').
  void MakeFolder(const std::string& relative) { fs::create_directories(root_ / relative); }
  // With valid false the file exists but holds no dictionary, which separates the Exists check
  // from acceptance by the set.
  void PutDictionary(const fs::path& at, bool valid = true) {
    fs::create_directories(at.parent_path());
    std::ofstream out(at, std::ios::binary);
    if (valid) {
      out.write(reinterpret_cast<const char*>(dictionary_.data()),
                static_cast<std::streamsize>(dictionary_.size()));
    } else {
      out << "not a dictionary";
    }
  }
  // Adds card number n (named "Card n") and returns its host folder.
  fs::path AddCard(int n) {
    fs::path folder = base_ / ("card" + std::to_string(n));
    fs::create_directories(folder);
    fs::create_directory_symlink(folder, root_ / ("Card " + std::to_string(n)));
    return folder;
  }
  // Runs the start-up sequence and gives the path of the dictionary taken.
  std::string Found() {
    // Each call reads the registry again and puts cardIndex back to -1, so a test can change files
    // and call Found repeatedly. The set is local, so no dictionary carries over between calls.
    InitStoragePaths();
    DictionarySet set;
    if (Locate(set) != 0) return "<none>";
    if (set.count() != 1 || !set.GetDictionary(0)) return "<not added>";
    return ToUtf8(set.GetDictionary(0)->GetPath());
  }

  std::unique_ptr<TempFolder> temp_;
  fs::path base_;
  fs::path root_;
  std::unique_ptr<DeviceFileSystem> device_;
  std::vector<uint8_t> dictionary_;
};

// The 218-letter value brings the list path to exactly 259 units, and one letter more makes the
// whole value read as empty. The fallback folder starts with two backslashes because topDir is one
// and the install suffix brings its own.
TEST_F(Device, StoragePathsFollowTheRegistryValue) {
  const std::u16string empty = u"\\\\Quarnel\\Wordmere\\Finance";
  struct Case {
    const char* name;
    std::string registry;  // "" writes no registry file
    std::u16string top;
    std::u16string install;
  } cases[] = {
      {"set", "Program Files", u"\\Program Files", kInstall},
      {"no registry file", "", u"\\", empty},
      {"parent folder", "..\\..\\etc", u"\\", empty},
      {"dots inside a name", "a..b", u"\\", empty},
      {"host separator", "Program Files/x", u"\\", empty},
      {"drive", "C:\\Data", u"\\", empty},
      {"wildcard", "Prog*", u"\\", empty},
      {"quote", "Pro\\\"g", u"\\", empty},
      {"longest that fits", std::string(218, 'p'), u"\\" + std::u16string(218, u'p'),
       u"\\" + std::u16string(218, u'p') + u"\\Quarnel\\Wordmere\\Finance"},
      {"one too long for the list path", std::string(219, 'p'), u"\\", empty},
      {"too long for the value buffer", std::string(400, 'p'), u"\\", empty},
  };
  for (const Case& c : cases) {
    // Without this the case with no registry file would read the value of the case before it.
    fs::remove(root_ / "registry.txt");
    if (!c.registry.empty()) SetTopDir(c.registry);
    // A stale card number shows that InitStoragePaths really resets it.
    cardIndex = 3;
    InitStoragePaths();
    EXPECT_EQ(topDir, c.top) << c.name;
    EXPECT_EQ(installFolder, c.install) << c.name;
    EXPECT_EQ(wordListPath, c.install + u"\\fn_default.mwl") << c.name;
    EXPECT_EQ(historyPath, c.install + u"\\fn_history") << c.name;
    EXPECT_EQ(cardFolder, u"Quarnel Wordmere Finance") << c.name;
    EXPECT_EQ(cardIndex, -1) << c.name;
    EXPECT_LE(wordListPath.size(), 259u) << c.name;
  }
}

// Copies are added one at a time and the earlier ones stay, so each check shows which place wins:
// the card loses to installFolder, and the root wins over both.
TEST_F(Device, MainMemoryWinsAndTheBareNameComesFirst) {
  SetTopDir("Program Files");
  PutDictionary(root_ / "Program Files/Quarnel/Wordmere/Finance/Kestrel_Finance.qvx");
  EXPECT_EQ(Found(), "\\Program Files\\Quarnel\\Wordmere\\Finance\\Kestrel_Finance.qvx");

  PutDictionary(AddCard(1) / "Kestrel_Finance.qvx");
  EXPECT_EQ(Found(), "\\Program Files\\Quarnel\\Wordmere\\Finance\\Kestrel_Finance.qvx");

  PutDictionary(root_ / "kestrel_finance.QVX");  // names match without regard to case
  // The path is the name Locate asked for, not the spelling on disk.
  EXPECT_EQ(Found(), "Kestrel_Finance.qvx");
}

TEST_F(Device, CardsAreSearchedInListingOrder) {
  SetTopDir("Program Files");
  fs::path card1 = AddCard(1);
  fs::path card2 = AddCard(2);
  EXPECT_EQ(Found(), "<none>");  // cards, but no file anywhere

  // A card whose folder lacks the file is passed over, and the search goes on to the next card.
  fs::create_directories(card1 / "Quarnel Wordmere Finance");  // the folder, without the file
  PutDictionary(card2 / "Kestrel_Finance.qvx");
  EXPECT_EQ(Found(), "\\Card 2\\Kestrel_Finance.qvx");

  // Both places on one card come before the next card, so the deeper copy on card 1 beats the one
  // at the root of card 2.
  PutDictionary(card1 / "Quarnel Wordmere Finance" / "Kestrel_Finance.qvx");
  EXPECT_EQ(Found(), "\\Card 1\\Quarnel Wordmere Finance\\Kestrel_Finance.qvx");
}

TEST_F(Device, OnlyTheFirstFiveCardsCount) {
  std::vector<fs::path> cards;
  for (int n = 1; n <= 6; ++n) cards.push_back(AddCard(n));
  ASSERT_EQ(ListCards().size(), 5u);
  // The sixth card gets both the file and the folder, so one set-up shows that neither Locate nor
  // FindCardFolder looks past the fifth.
  PutDictionary(cards[5] / "Kestrel_Finance.qvx");
  fs::create_directories(cards[5] / "Quarnel Wordmere Finance");
  EXPECT_EQ(Found(), "<none>");
  FindCardFolder();
  EXPECT_EQ(cardIndex, -1);
  EXPECT_EQ(cardFolder, u"Quarnel Wordmere Finance");

  PutDictionary(cards[4] / "Kestrel_Finance.qvx");
  EXPECT_EQ(Found(), "\\Card 5\\Kestrel_Finance.qvx");
}

// Both copies in main memory exist but are refused, so the search moves on to the card. Found also
// demands a count of 1, so a refused file must not stay counted in the set.
TEST_F(Device, AFileTheReaderRefusesDoesNotStopTheSearch) {
  SetTopDir("Program Files");
  PutDictionary(root_ / "Kestrel_Finance.qvx", false);
  PutDictionary(root_ / "Program Files/Quarnel/Wordmere/Finance/Kestrel_Finance.qvx", false);
  EXPECT_EQ(Found(), "<none>");
  PutDictionary(AddCard(1) / "Kestrel_Finance.qvx");
  EXPECT_EQ(Found(), "\\Card 1\\Kestrel_Finance.qvx");
}

TEST_F(Device, FindCardFolderTakesTheFirstCardHoldingTheFolder) {
  SetTopDir("Program Files");
  PutDictionary(root_ / "Program Files/Quarnel/Wordmere/Finance/Kestrel_Finance.qvx");
  AddCard(1);
  fs::path card2 = AddCard(2);
  fs::path card3 = AddCard(3);
  EXPECT_EQ(Found(), "\\Program Files\\Quarnel\\Wordmere\\Finance\\Kestrel_Finance.qvx");
  FindCardFolder();
  EXPECT_EQ(cardIndex, -1);  // no card holds the folder yet

  // Card 3 gets its folder first, yet card 2 is taken because the listing order decides. Its index
  // is 1, as the numbers start at 0.
  fs::create_directories(card3 / "quarnel wordmere finance");
  fs::create_directories(card2 / "Quarnel Wordmere Finance");
  FindCardFolder();
  EXPECT_EQ(cardIndex, 1);
  EXPECT_EQ(cardFolder, u"\\Card 2\\Quarnel Wordmere Finance");
  EXPECT_EQ(ImageFolder(), cardFolder);

  // The folder is gone, but a cardIndex other than -1 makes FindCardFolder return at once, so the
  // old result stays.
  fs::remove_all(card2 / "Quarnel Wordmere Finance");
  FindCardFolder();  // already found: left alone
  EXPECT_EQ(cardIndex, 1);

  // Resetting cardIndex sends ImageFolder back to installFolder and lets a new search run. It now
  // reaches card 3, and cardFolder carries the spelling of kCardFolderName, not the lower case on
  // disk.
  InitStoragePaths();
  EXPECT_EQ(ImageFolder(), kInstall);
  FindCardFolder();
  EXPECT_EQ(cardIndex, 2);
  EXPECT_EQ(cardFolder, u"\\Card 3\\Quarnel Wordmere Finance");
}

// Another dictionary is the only one tried, and its list and history are in
// its own folder, never where the bundled dictionary's are, even with a card
// holding the program's folder.
TEST_F(Device, AnotherDictionaryIsTheOnlyOneTriedAndKeepsItsOwnFiles) {
  SetTopDir("Program Files");
  PutDictionary(root_ / "Program Files/Quarnel/Wordmere/Finance/Kestrel_Finance.qvx");
  fs::create_directories(AddCard(1) / "Quarnel Wordmere Finance");
  const std::u16string folder = u"\\Dictionaries\\gloss";
  // Accepted before the file exists, since only emptiness and length are checked. The search that
  // follows finds nothing although the bundled dictionary is in place.
  ASSERT_TRUE(SetOtherDictionary(folder + u"\\gloss.qvx", folder));
  EXPECT_EQ(Found(), "<none>");
  PutDictionary(root_ / "Dictionaries/gloss/gloss.qvx");
  EXPECT_EQ(Found(), "\\Dictionaries\\gloss\\gloss.qvx");
  EXPECT_EQ(installFolder, folder);
  EXPECT_EQ(wordListPath, folder + u"\\fn_default.mwl");
  EXPECT_EQ(historyPath, folder + u"\\fn_history");
  EXPECT_EQ(topDir, u"\\Program Files");
  FindCardFolder();
  EXPECT_EQ(cardIndex, -1);

  // Clearing alone does not change the stored paths; the InitStoragePaths inside Found rebuilds
  // them.
  ClearOtherDictionary();
  EXPECT_EQ(Found(), "\\Program Files\\Quarnel\\Wordmere\\Finance\\Kestrel_Finance.qvx");
  EXPECT_EQ(wordListPath, kInstall + u"\\fn_default.mwl");
}

TEST(StoragePaths, AnotherDictionaryThatCannotBeNamedIsRefused) {
  // This folder has 251 units. The file path in the last case has 257 and fits, but the history
  // path would need 251 + 1 + 10 = 262 and the list path 266, so the pair is refused.
  const std::u16string longFolder = u"\\" + std::u16string(250, u'd');
  struct Case {
    const char* name;
    std::u16string file;
    std::u16string folder;
  } cases[] = {
      {"no file", u"", u"\\gloss"},
      {"no folder", u"\\gloss\\gloss.qvx", u""},
      {"file too long", u"\\" + std::u16string(kPathUnits, u'f'), u"\\gloss"},
      {"history beyond a path", longFolder + u"\\g.qvx", longFolder},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(SetOtherDictionary(c.file, c.folder)) << c.name;
    EXPECT_FALSE(HaveOtherDictionary()) << c.name;
  }
}

TEST(StoragePaths, JoinRefusesWhatDoesNotFit) {
  std::u16string out = u"unchanged";
  EXPECT_TRUE(JoinPath(u"\\a", u"b", &out));
  EXPECT_EQ(out, u"\\a\\b");
  // With 258 units the next call would need 258 + 1 + 1 = 260 and fails, so out still holds the
  // result of this one.
  EXPECT_TRUE(JoinPath(std::u16string(257, u'x'), u"y", &out));  // 259 units
  EXPECT_FALSE(JoinPath(std::u16string(258, u'x'), u"y", &out));
  EXPECT_EQ(out, std::u16string(257, u'x') + u"\\y");
}

}  // namespace
