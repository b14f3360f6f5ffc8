/*
 * Stores and loads word lists as real files in a temporary folder and compares them byte by byte.
 * The expected bytes are put together by hand in the fixture, so the layout is checked
 * independently of the code that writes it. The clock is set by the tests, which makes creation
 * times, seeds and times added exact numbers. Tests of failing input or output replace the current
 * file system for a few calls, keep the results in variables, and put it back before checking
 * them.
 */
#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

#include "platform/sys/half_writing_file_system.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/engine/file_word_list.h"
#include "platform/sys/clock.h"
#include "platform/sys/file_system.h"

namespace {

using Bytes = std::vector<uint8_t>;
// In hex this is 0x5F5E1000, so its bytes differ enough for a partly read value to be told from a
// whole one.
constexpr int32_t kNow = 1600000000;

// Gives a test its own folder and a clock starting at kNow. The clock is shared state outside the
// fixture, so TearDown clears it for whatever test runs next.
class WordListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock(kNow);
    dir_ = folder_.Path();
    // An empty folder name would turn Path("x") into "/x", at the root of the disk. A fatal
    // failure in SetUp keeps the test body from running.
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { ClearClock(); }
  std::u16string Path(const char* name) const { return FromUtf8(dir_ + "/" + name); }
  Bytes ReadBytes(const char* name) const {
    // Reads with a standard stream, not through CurrentFileSystem(), so a replaced file system
    // cannot influence the check. A file that cannot be opened gives an empty vector.
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void WriteBytes(const char* name, const Bytes& bytes) const {
    // Truncation matters because tests reuse one name for several contents; a shorter one must not
    // keep the tail of a longer one. Binary mode prevents newline translation.
    std::ofstream out(dir_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The 132-byte file of a new "Default List" made at kNow.
  static Bytes EmptyListFile() {
    // Seven 4-byte fields and an unused-here gap at offset 8 fill the first 32 bytes; the name
    // takes 50 two-byte units, and 32 + 100 = 132. Entries follow directly, and how many there are
    // shows only in the file's length.
    Bytes b(132, 0);
    Put(&b, 0, static_cast<int32_t>(0x036CBABE));
    Put(&b, 4, 1);
    Put(&b, 12, kNow);
    Put(&b, 16, 200);
    Put(&b, 20, 4);
    Put(&b, 24, kNow);
    Put(&b, 28, 30);
    const char16_t name[] = u"Default List";
    // The name is ASCII, so only the low byte of a unit is set; the zeros already in b supply the
    // high bytes and the terminator.
    for (size_t i = 0; name[i] != 0; ++i) b[32 + 2 * i] = static_cast<uint8_t>(name[i]);
    return b;
  }
  static void Put(Bytes* b, size_t offset, int32_t value) {
    // Low byte first: the signature 0x036CBABE is stored as BE BA 6C 03. Shifting the unsigned
    // value avoids depending on how a negative one shifts.
    for (int i = 0; i < 4; ++i) (*b)[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  }
  // Appends an entry (index, time, mark).
  static void AppendEntry(Bytes* b, int32_t entry, int32_t time, uint8_t mark) {
    size_t at = b->size();
    // An entry is 12 bytes: index at 0, time at 4, mark at 8, then three bytes of padding left
    // zero.
    b->resize(at + 12, 0);
    Put(b, at, entry);
    Put(b, at + 4, time);
    (*b)[at + 8] = mark;
  }

  TempFolder folder_{"mwl"};
  std::string dir_;
};

TEST_F(WordListFileTest, NewListStoresAs132BytesAndReopens) {
  auto list = CreateWordList(0, 1, Path("fn_default.mwl"), 200, u"Default List");
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(CurrentFileSystem().Exists(Path("fn_default.mwl")));  // nothing written yet
  ASSERT_EQ(list->StoreList(Path("fn_default.mwl")), 0);
  EXPECT_EQ(ReadBytes("fn_default.mwl"), EmptyListFile());

  // Moves the clock so that a seed or creation time of kNow can only have come from the file.
  SetClock(kNow + 999);
  auto again = OpenWordList(Path("fn_default.mwl"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetCount(0), 0);
  EXPECT_EQ(std::u16string(again->GetName()), u"Default List");
  EXPECT_EQ(again->GetGoal(0), 30);
  EXPECT_EQ(again->GetSortOrder(0), 4);
  EXPECT_EQ(again->GetSeed(), kNow);
  EXPECT_EQ(again->GetCreated(), kNow);
}

TEST_F(WordListFileTest, EntriesMarksSeedAndOrderSurvive) {
  auto list = CreateWordList(0, 1, u"", 200, u"Mine");
  for (int32_t e : {9, 3, 6}) {
    list->AddWord(e);
    // The words get the times kNow, kNow + 60 and kNow + 120. The clock ends at kNow + 180, which
    // NewSeed then takes as the seed.
    AdvanceClock(60);
  }
  list->SetGoal(0, 45);
  list->NewSeed(0);
  list->SortBy(kSortRandom);
  // Set after the shuffle, so the mark belongs to whichever word the random order put at position
  // 1.
  list->SetMark(0, 1, 1);
  std::vector<int32_t> order;
  for (int p = 0; p < 3; ++p) order.push_back(list->GetWordAt(0, p));
  ASSERT_EQ(list->StoreList(Path("mine.mwl")), 0);

  Bytes b = ReadBytes("mine.mwl");
  ASSERT_EQ(b.size(), 132u + 3 * 12);
  EXPECT_EQ(b[20], 16);       // sort order
  EXPECT_EQ(b[28], 45);       // goal
  // Past the 132-byte header and one whole entry, the mark is byte 8 of the second entry: offset
  // 152.
  EXPECT_EQ(b[132 + 12 + 8], 1);  // mark of position 1
  EXPECT_EQ(b[132 + 12 + 9], 0);  // padding

  auto again = OpenWordList(Path("mine.mwl"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetSeed(), kNow + 180);
  EXPECT_EQ(again->GetSortOrder(0), kSortRandom);
  EXPECT_EQ(again->GetGoal(0), 45);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(again->GetWordAt(0, p), order[p]);
    EXPECT_EQ(again->IsMarked(0, p), p == 1 ? 1 : 0);
    EXPECT_EQ(again->GetTimeAt(0, p), list->GetTimeAt(0, p));
  }
  // The stored seed reproduces the stored order.
  again->SortBy(kSortByIndex);
  again->Resort();  // still by index
  // The list is by index again, as it was before its first shuffle, and the seed is unchanged, so
  // the shuffle must give the same result.
  again->SortBy(kSortRandom);
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(again->GetWordAt(0, p), order[p]);
    EXPECT_EQ(again->IsMarked(0, p), p == 1 ? 1 : 0);  // marks travel with their words
  }
}

TEST_F(WordListFileTest, ReadsAtMostAThousandWholeEntries) {
  Bytes b = EmptyListFile();
  // Indexes rise from 0, so the by-index order of the header agrees with the file order and
  // position 999 holds 999 either way. Entry 1000 is the one dropped.
  for (int i = 0; i < 1001; ++i) AppendEntry(&b, i, kNow + i, 0);
  WriteBytes("big.mwl", b);
  auto list = OpenWordList(Path("big.mwl"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(0), 1000);
  EXPECT_EQ(list->GetWordAt(0, 999), 999);
  ASSERT_EQ(list->StoreList(Path("big.mwl")), 0);
  // Storing over the same name shrinks the file from 12144 to 12132 bytes.
  EXPECT_EQ(ReadBytes("big.mwl").size(), 132u + 12 * 1000);

  Bytes ragged = EmptyListFile();
  AppendEntry(&ragged, 4, kNow, 1);
  AppendEntry(&ragged, 5, kNow, 0);
  // Leaves 11 of 12 bytes. Index, time and mark of the second entry are all present and only
  // padding is missing, yet it does not count as an entry.
  ragged.resize(ragged.size() - 1);  // the second entry is cut
  WriteBytes("ragged.mwl", ragged);
  auto cut = OpenWordList(Path("ragged.mwl"));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->GetCount(0), 1);
  EXPECT_EQ(cut->IsMarked(0, 0), 1);
}

TEST_F(WordListFileTest, FilesCutShort) {
  const Bytes full = EmptyListFile();
  struct Case {
    const char* shows;
    size_t keep;
    bool opens;
    int32_t version, sortOrder, goal, seed;
  };
  // Eight bytes, signature and version, are the least that opens; header fields beyond the cut
  // read as zero. A cut at 26 keeps the two low bytes of the seed at offset 24, so 0x5F5E1000
  // reads as 0x1000, or 4096.
  const Case cases[] = {
      {"empty file", 0, false, 0, 0, 0, 0},
      {"inside the signature", 3, false, 0, 0, 0, 0},
      {"inside the version", 7, false, 0, 0, 0, 0},
      {"signature and version only", 8, true, 1, 0, 0, 0},
      {"cut inside the seed", 26, true, 1, 4, 0, kNow & 0xFFFF},
      {"cut before the name", 32, true, 1, 4, 30, kNow},
  };
  for (const Case& c : cases) {
    WriteBytes("cut.mwl", Bytes(full.begin(), full.begin() + static_cast<long>(c.keep)));
    auto list = OpenWordList(Path("cut.mwl"));
    EXPECT_EQ(list != nullptr, c.opens) << c.shows;
    if (!list) continue;
    EXPECT_EQ(list->GetVersion(), c.version) << c.shows;
    EXPECT_EQ(list->GetSortOrder(0), c.sortOrder) << c.shows;
    EXPECT_EQ(list->GetGoal(0), c.goal) << c.shows;
    EXPECT_EQ(list->GetSeed(), c.seed) << c.shows;
    EXPECT_EQ(list->GetCount(0), 0) << c.shows;
    EXPECT_EQ(std::u16string(list->GetName()), u"") << c.shows;
    // An unrecognised order still takes words, appended.
    list->AddWord(8);
    list->AddWord(2);
    // By index, 8 and 2 become 2, 8, so position 1 holds 8. With order 0 nothing is sorted and the
    // later word, 2, stays last.
    EXPECT_EQ(list->GetWordAt(0, 1), c.sortOrder == 4 ? 8 : 2) << c.shows;
  }
}

TEST_F(WordListFileTest, LoadListResultCodes) {
  Bytes good = EmptyListFile();
  AppendEntry(&good, 3, kNow, 0);
  Bytes otherSignature = good;
  otherSignature[0] = 0xBF;
  Bytes version2 = good;
  Put(&version2, 4, 2);
  Bytes version0 = good;
  Put(&version0, 4, 0);
  struct Case {
    const char* shows;
    const Bytes* bytes;  // null: no file
    int result;
  };
  // Parentheses make this three bytes of 0xBE; braces would make two bytes, 3 and 0xBE. Too short
  // to compare as a signature, it must give the read error and not kWordListNotAList.
  const Bytes tiny(3, 0xBE);
  const Case cases[] = {
      {"a list", &good, kWordListOk},
      {"no file", nullptr, kWordListCannotOpen},
      {"another signature", &otherSignature, kWordListNotAList},
      {"version 2", &version2, kWordListBadVersion},
      {"version 0", &version0, kWordListBadVersion},
      {"shorter than a signature", &tiny, kWordListReadFailed},
  };
  for (const Case& c : cases) {
    std::u16string path = Path(c.bytes ? "codes.mwl" : "absent.mwl");
    if (c.bytes) WriteBytes("codes.mwl", *c.bytes);
    FileWordList list;
    // A goal and a word are put in first, so the zeros expected after a failed load show that the
    // old contents were cleared.
    list.SetGoal(0, 77);
    list.AddWord(1);
    EXPECT_EQ(list.LoadList(0, path), c.result) << c.shows;
    if (c.result != kWordListOk) {
      EXPECT_EQ(list.GetCount(0), 0) << c.shows;
      EXPECT_EQ(list.GetGoal(0), 0) << c.shows;
      EXPECT_EQ(list.GetVersion(), 0) << c.shows;
      // Looks at the slot itself, beyond the count of 0: the word added above must be wiped, not
      // merely hidden by the count.
      EXPECT_EQ(list.EntryAt(0).timeAdded, 0) << c.shows;
      EXPECT_EQ(OpenWordList(path), nullptr) << c.shows;
    }
  }
  EXPECT_EQ(OpenWordList(FromUtf8(dir_)), nullptr);  // a folder
}

TEST_F(WordListFileTest, NameWithoutTerminatorIsBoundedButKept) {
  Bytes b = EmptyListFile();
  // Fills all 50 units, leaving no room for a terminator.
  for (int u = 0; u < 50; ++u) b[32 + 2 * u] = static_cast<uint8_t>('a' + u % 26);
  AppendEntry(&b, 1, kNow, 0);
  b.back() = 0x5A;  // foreign padding is kept too
  WriteBytes("name.mwl", b);
  auto list = OpenWordList(Path("name.mwl"));
  ASSERT_NE(list, nullptr);
  std::u16string name = list->GetName();
  EXPECT_EQ(name.size(), 49u);
  EXPECT_EQ(name[48], u'a' + 48 % 26);
  ASSERT_EQ(list->StoreList(Path("copy.mwl")), 0);
  // The whole file must match, including the 50th name unit that GetName leaves out and the
  // padding byte 0x5A. GetName ran before the store, so ending the returned name must not alter
  // the stored one.
  EXPECT_EQ(ReadBytes("copy.mwl"), b);
}

TEST_F(WordListFileTest, SeekFailureGivesFour) {
  // Passes length and reads on to a real file but refuses to seek, so opening succeeds and the
  // load fails only once it seeks.
  class NoSeekFile : public ReadFile {
   public:
    explicit NoSeekFile(std::unique_ptr<ReadFile> inner) : inner_(std::move(inner)) {}
    int64_t Length() override { return inner_->Length(); }
    bool Seek(int64_t) override { return false; }
    int64_t Read(void* buffer, int64_t n) override { return inner_->Read(buffer, n); }

   private:
    std::unique_ptr<ReadFile> inner_;
  };
  class NoSeekFileSystem : public HostFileSystem {
   public:
    std::unique_ptr<ReadFile> OpenRead(std::u16string_view path) override {
      auto inner = HostFileSystem::OpenRead(path);
      // A file that cannot be opened stays null, so it still counts as an open failure.
      if (!inner) return nullptr;
      return std::make_unique<NoSeekFile>(std::move(inner));
    }
  };
  WriteBytes("ok.mwl", EmptyListFile());
  NoSeekFileSystem fs;
  // The current file system is now a pointer to a local object; it has to be set back before fs
  // goes out of scope.
  SetCurrentFileSystem(&fs);
  FileWordList list;
  int result = list.LoadList(Path("ok.mwl"));
  auto opened = OpenWordList(Path("ok.mwl"));
  SetCurrentFileSystem(nullptr);
  EXPECT_EQ(result, kWordListSeekFailed);
  EXPECT_EQ(opened, nullptr);  // a list that fails to load is not handed out
}

TEST_F(WordListFileTest, FailedSaveKeepsThePreviousFile) {
  auto list = CreateWordList(0, 1, u"", 200, u"Default List");
  list->AddWord(1);
  ASSERT_EQ(list->StoreList(Path("fn_default.mwl")), 0);
  const Bytes before = ReadBytes("fn_default.mwl");

  // Makes the list differ from its file. An unchanged list is not written at all, so StoreList
  // would return 0 and the failure would never happen.
  list->AddWord(2);
  HalfWritingFileSystem failing;
  SetCurrentFileSystem(&failing);
  int result = list->StoreList(Path("fn_default.mwl"));
  SetCurrentFileSystem(nullptr);
  EXPECT_EQ(result, kWordListCannotWrite);
  EXPECT_EQ(ReadBytes("fn_default.mwl"), before);
  EXPECT_EQ(list->GetCount(0), 2);  // the list itself is unchanged

  EXPECT_EQ(list->StoreList(Path("no such folder/x.mwl")), kWordListCannotWrite);
}

// A list that has not changed since its file was written is not written
// again; a list one entry shorter than its file is.
TEST_F(WordListFileTest, AnUnchangedListIsNotWrittenAgain) {
  auto list = CreateWordList(0, 1, u"", 200, u"Default List");
  list->AddWord(1);
  list->AddWord(2);
  ASSERT_EQ(list->StoreList(Path("fn_default.mwl")), 0);
  HalfWritingFileSystem failing;
  SetCurrentFileSystem(&failing);
  // Any attempt to write gives kWordListCannotWrite here, so a result of 0 proves that none was
  // made.
  const int unchanged = list->StoreList(Path("fn_default.mwl"));
  // The remaining entry still equals the first one in the file, so comparing only the entries both
  // have would miss the change; the length has to count too.
  list->RemoveAt(0, 1);
  const int shorter = list->StoreList(Path("fn_default.mwl"));
  SetCurrentFileSystem(nullptr);
  EXPECT_EQ(unchanged, kWordListOk);
  EXPECT_EQ(shorter, kWordListCannotWrite);
}

}  // namespace
