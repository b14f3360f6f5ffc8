/*
 * Checks the ring of recent entries in memory and the file it is saved to. The plain tests add,
 * move and walk entries and look at the ring through its raw accessors. Those on the
 * HistoryFileTest fixture store to a temporary folder, inspect or patch the bytes there, and load
 * them again. Entries are mostly numbered 100 + i under matching words, so an expected number
 * tells which addition it came from. A test that swaps in another file system sets it back to null
 * before that local object goes away.
 */
#include "app/engine/history_store.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

#include "platform/sys/half_writing_file_system.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sys/device_file_system.h"
#include "platform/sys/file_system.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The test framework builds a fresh fixture for each test, so file names can repeat between tests.
// The same file has two spellings: HostPath for the standard streams and Path, in UTF-16, for the
// store.
class HistoryFileTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so nothing is written relative to an
  // empty folder name.
  void SetUp() override {
    dir_ = folder_.Path();
    ASSERT_FALSE(dir_.empty());
  }
  std::string HostPath(const char* name) const { return dir_ + "/" + name; }
  std::u16string Path(const char* name) const { return FromUtf8(HostPath(name)); }
  // A file that cannot be opened reads as an empty vector. Callers that index into the result
  // should check its size first.
  Bytes ReadBytes(const char* name) const {
    std::ifstream in(HostPath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Truncating matters because the damage cases reuse one name, and a long file must not leave its
  // tail behind a shorter one. The stream is flushed and closed on return, so a Load right after
  // sees all the bytes.
  void WriteBytes(const char* name, const Bytes& bytes) const {
    std::ofstream out(HostPath(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  TempFolder folder_{"history"};
  std::string dir_;
};

// Reads a little-endian value with no bounds check; four bytes must exist at offset. The top byte
// is made unsigned before the shift, since a value such as 0xFA moved up 24 bits does not fit an
// int. It does not use the store's own GetInt32, so the layout is checked independently.
int32_t At(const Bytes& b, size_t offset) {
  return static_cast<int32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                              static_cast<uint32_t>(b[offset + 3]) << 24);
}

// The inverse of At: -1 becomes four FF bytes. It overwrites in place and never grows the vector,
// so all four bytes must already be there.
void Put(Bytes* b, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i) (*b)[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

std::u16string Word(int i) { return u"word" + FromUtf8(std::to_string(i)); }

// Entries are 100 + i under the text "word<i>".
void AddWords(HistoryStore* h, int from, int to) {
  // The end is exclusive: 0 to 25 adds word0 to word24 as entries 100 to 124.
  for (int i = from; i < to; ++i) h->Add(Word(i).c_str(), 100 + i);
}

// Lists entries oldest first by logical position, so results compare equal wherever the ring's
// head lies.
std::vector<int32_t> Entries(const HistoryStore& h) {
  std::vector<int32_t> out;
  for (int32_t p = 0; p < h.Count(); ++p) out.push_back(h.EntryAt(p));
  return out;
}

TEST(HistoryStore, TwentyFirstAddDropsTheOldest) {
  HistoryStore h;
  AddWords(&h, 0, 20);
  EXPECT_EQ(h.Head(), 0);
  EXPECT_EQ(h.Tail(), 19);
  // Puts the cursor on slot 19, so that the -1 below can only come from the addition that follows.
  h.BeginIteration();
  // Drops entry 100 from slot 0 and reuses that slot: the head moves from 0 to 1 and the tail
  // wraps from 19 to 0.
  h.Add(u"w", 120);
  EXPECT_EQ(h.Count(), 20);
  EXPECT_EQ(h.Head(), 1);
  EXPECT_EQ(h.Tail(), 0);
  EXPECT_EQ(h.Cursor(), -1);  // the iteration ended
  EXPECT_EQ(h.EntryAt(0), 101);
  EXPECT_EQ(h.EntryAt(19), 120);
  EXPECT_EQ(h.FindEntry(100), -1);
}

// Five additions beyond the capacity move the head to slot 5, and the last one, number 24, lands
// in slot 24 mod 20 = 4.
TEST(HistoryStore, RingAfterTwentyFiveAdditions) {
  HistoryStore h;
  AddWords(&h, 0, 25);
  EXPECT_EQ(h.Count(), 20);
  EXPECT_EQ(h.Head(), 5);
  EXPECT_EQ(h.Tail(), 4);
  EXPECT_EQ(h.EntryAt(0), 105);
  EXPECT_EQ(h.EntryAt(19), 124);
  EXPECT_EQ(h.EntryAt(20), -1);
  EXPECT_EQ(h.EntryAt(-1), -1);
  EXPECT_EQ(h.FindEntry(124), 19);
  EXPECT_EQ(h.FindEntry(110), 5);
  // Newest first through the wrap.
  h.BeginIteration();
  for (int i = 24; i >= 5; --i) {
    // Word i stands at position i - 5. The slots run from 4 down to 0 and go on at 19, so the step
    // from word20 to word19 crosses the wrap.
    EXPECT_EQ(h.IterationPosition(), i - 5);
    const char16_t* t = h.NextText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::u16string(t), Word(i));
  }
  EXPECT_EQ(h.IterationPosition(), -1);
  EXPECT_EQ(h.NextText(), nullptr);
}

TEST(HistoryStore, IteratesNewestToOldest) {
  HistoryStore empty;
  // Sets the cursor to the tail, which is 0 and not -1. The count is what ends the walk here.
  empty.BeginIteration();
  EXPECT_EQ(empty.IterationPosition(), -1);  // a walk over an empty store ends at once
  EXPECT_EQ(empty.NextText(), nullptr);
  EXPECT_EQ(empty.FindEntry(0), -1);  // slot 0 holds entry 0, but it is not counted

  HistoryStore h;
  h.Add(u"A", 1);
  h.Add(u"B", 2);
  h.Add(u"C", 3);
  EXPECT_EQ(h.BeginIteration(), 0);
  const char16_t* expected[] = {u"C", u"B", u"A"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(h.IterationPosition(), 2 - i);
    const char16_t* t = h.NextText();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::u16string(t), expected[i]);
  }
  EXPECT_EQ(h.IterationPosition(), -1);
  EXPECT_EQ(h.NextText(), nullptr);
}

// The ring keeps duplicates, and FindEntry scans from the head, so the entry stored twice is found
// at position 0 and not 2.
TEST(HistoryStore, FindEntryGivesTheOlderOfTwo) {
  HistoryStore h;
  h.Add(u"A", 7);
  h.Add(u"B", 8);
  h.Add(u"A", 7);
  h.Add(u"C", 9);
  EXPECT_EQ(h.FindEntry(7), 0);
  EXPECT_EQ(h.FindEntry(9), 3);
  EXPECT_EQ(h.FindEntry(5), -1);
}

TEST(HistoryStore, MoveToNewest) {
  struct Case {
    const char* shows;
    int added;  // entries 100.. added
    int32_t p;
    // Oldest first, as Entries returns them.
    std::vector<int32_t> after;
  };
  // After 23 additions the head is slot 3 and the tail slot 2. Moving position 0 therefore shifts
  // 19 entries down by one, through slots 19 and 0, before 103 lands at the tail.
  const Case cases[] = {
      {"newest stays", 3, 2, {100, 101, 102}},
      {"oldest of three", 3, 0, {101, 102, 100}},
      {"middle of three", 3, 1, {100, 102, 101}},
      {"outside the range changes nothing", 3, 3, {100, 101, 102}},
      {"negative changes nothing", 3, -1, {100, 101, 102}},
      {"across the wrap", 23, 0, {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
                                  117, 118, 119, 120, 121, 122, 103}},
  };
  for (const Case& c : cases) {
    HistoryStore h;
    AddWords(&h, 0, c.added);
    // The result is 0 even for a position out of range, so only the entries show whether something
    // moved.
    EXPECT_EQ(h.MoveToNewest(c.p), 0) << c.shows;
    EXPECT_EQ(Entries(h), c.after) << c.shows;
  }
  // Texts travel with their entries.
  HistoryStore h;
  // The longer text comes first on purpose: "B" moves into its slot, and without zeroing the rest
  // that slot would read "Bong text".
  h.Add(u"long text", 1);
  h.Add(u"B", 2);
  h.MoveToNewest(0);
  h.BeginIteration();
  EXPECT_EQ(std::u16string(h.NextText()), u"long text");
  EXPECT_EQ(std::u16string(h.NextText()), u"B");
}

TEST(HistoryStore, AddCutsTextsTo199Units) {
  HistoryStore h;
  std::u16string longText(300, u'x');
  h.Add(longText.c_str(), 1);
  h.Add(nullptr, 2);
  h.BeginIteration();
  // The walk is newest first, so the entry added with a null text is read before the cut one.
  EXPECT_EQ(std::u16string(h.NextText()), u"");
  EXPECT_EQ(std::u16string(h.NextText()), std::u16string(199, u'x'));
}

TEST_F(HistoryFileTest, StoresTheLayoutAndLoadsItBack) {
  HistoryStore h;
  AddWords(&h, 0, 22);  // wraps: head 2, tail 1
  h.BeginIteration();
  h.NextText();  // cursor 0
  ASSERT_EQ(h.Store(Path("fn_history")), 0);

  Bytes b = ReadBytes("fn_history");
  // The reads below index without checks, so a wrong size has to stop the test here.
  ASSERT_EQ(b.size(), 8104u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 4), (Bytes{0xBE, 0xBA, 0xDE, 0xFA}));
  EXPECT_EQ(At(b, 4), 1);
  EXPECT_EQ(At(b, 8), 2);    // head
  EXPECT_EQ(At(b, 12), 1);   // tail
  EXPECT_EQ(At(b, 16), 0);   // cursor
  EXPECT_EQ(At(b, 20), 20);  // count
  EXPECT_EQ(At(b, 24), 120);                       // slot 0 entry
  EXPECT_EQ(b[28], 'w');                           // slot 0 text, UTF-16LE
  EXPECT_EQ(b[29], 0);
  // Slot 2 starts at 24 + 808 = 832. Slots are written in slot order, not age order, so the oldest
  // entry is not first in the file.
  EXPECT_EQ(At(b, 24 + 404 * 2), 102);             // slot 2: the oldest
  EXPECT_EQ(b[24 + 404 * 19 + 4 + 2 * 5], '9');    // slot 19: "word19"

  HistoryStore loaded(Path("fn_history"));
  EXPECT_EQ(loaded.Head(), 2);
  EXPECT_EQ(loaded.Tail(), 1);
  EXPECT_EQ(loaded.Cursor(), 0);
  EXPECT_EQ(Entries(loaded), Entries(h));
  // Storing the loaded ring under a new name must give the same bytes, which covers texts, padding
  // and cursor along with the entries.
  ASSERT_EQ(loaded.Store(Path("again")), 0);
  EXPECT_EQ(ReadBytes("again"), b);
}

TEST_F(HistoryFileTest, DamagedFilesLoadAsEmpty) {
  HistoryStore h;
  // Gives head 0, tail 2, cursor 0 and count 3, the values that the patches below contradict.
  AddWords(&h, 0, 3);
  ASSERT_EQ(h.Store(Path("good")), 0);
  const Bytes good = ReadBytes("good");

  struct Case {
    const char* shows;
    size_t offset;  // where value is patched, or SIZE_MAX for none
    int32_t value;
    // A number above the file's length pads with zeros, which is how the 8105-byte case is made.
    size_t keep;  // bytes kept
    // Rows with two defects pin the order of the checks: version 2 in a cut file reports the
    // version, not the size.
    HistoryStore::LoadResult result;
  };
  const size_t none = SIZE_MAX;
  // Tail 5 fails because 0 + 3 - 1 = 2, and cursor 10 because it lies 10 past the head with only 3
  // entries. The huge head must be refused by its range before head + count - 1 is computed, as
  // that sum would overflow.
  const Case cases[] = {
      {"intact", none, 0, 8104, HistoryStore::kLoaded},
      {"another signature", 0, 0x036CBABE, 8104, HistoryStore::kForeign},
      {"version 2", 4, 2, 8104, HistoryStore::kOtherVersion},
      {"empty file", none, 0, 0, HistoryStore::kForeign},
      {"half a signature", none, 0, 2, HistoryStore::kForeign},
      {"signature only", none, 0, 4, HistoryStore::kWrongSize},
      {"another signature, cut", 0, 0x036CBABE, 12, HistoryStore::kForeign},
      {"version 2, cut", 4, 2, 12, HistoryStore::kOtherVersion},
      {"count 21", 20, 21, 8104, HistoryStore::kInconsistent},
      {"count -1", 20, -1, 8104, HistoryStore::kInconsistent},
      {"head 20", 8, 20, 8104, HistoryStore::kInconsistent},
      {"tail -1", 12, -1, 8104, HistoryStore::kInconsistent},
      {"tail not head + count - 1", 12, 5, 8104, HistoryStore::kInconsistent},
      {"cursor -2", 16, -2, 8104, HistoryStore::kInconsistent},
      {"cursor 20", 16, 20, 8104, HistoryStore::kInconsistent},
      {"cursor on the oldest entry", 16, 0, 8104, HistoryStore::kLoaded},
      {"cursor on an empty slot", 16, 10, 8104, HistoryStore::kInconsistent},
      {"huge head", 8, 0x7FFFFFFF, 8104, HistoryStore::kInconsistent},
      {"cut after the version", none, 0, 8, HistoryStore::kWrongSize},
      {"cut after head", none, 0, 12, HistoryStore::kWrongSize},
      {"cut after count", none, 0, 24, HistoryStore::kWrongSize},
      {"cut inside the first slot", none, 0, 30, HistoryStore::kWrongSize},
      {"one byte short", none, 0, 8103, HistoryStore::kWrongSize},
      {"one byte over", none, 0, 8105, HistoryStore::kWrongSize},
  };
  for (const Case& c : cases) {
    // A fresh copy per row, so patches do not add up.
    Bytes b = good;
    // Patching comes before cutting: Put needs its four bytes to exist, and in the full file they
    // do.
    if (c.offset != none) Put(&b, c.offset, c.value);
    b.resize(c.keep);
    WriteBytes("damaged", b);
    // Load is called separately because the constructor discards its result.
    HistoryStore loaded;
    EXPECT_EQ(loaded.Load(Path("damaged")), c.result) << c.shows;
    if (c.result != HistoryStore::kLoaded) {
      EXPECT_EQ(loaded.Count(), 0) << c.shows;
      EXPECT_EQ(loaded.Head(), 0) << c.shows;
      EXPECT_EQ(loaded.Tail(), 0) << c.shows;
      EXPECT_EQ(loaded.Cursor(), 0) << c.shows;
      EXPECT_EQ(loaded.EntryAt(0), -1) << c.shows;
    } else {
      EXPECT_EQ(Entries(loaded), (std::vector<int32_t>{100, 101, 102})) << c.shows;
    }
  }
  // The constructor reports nothing for a missing file and just leaves the store empty.
  HistoryStore missing(Path("nothing here"));
  EXPECT_EQ(missing.Count(), 0);
  EXPECT_EQ(missing.Load(Path("nothing here")), HistoryStore::kNoFile);
  EXPECT_EQ(missing.Load(FromUtf8(dir_)), HistoryStore::kNoFile);  // a folder
}

TEST_F(HistoryFileTest, UnterminatedTextsEndInsideTheSlot) {
  HistoryStore h;
  h.Add(u"A", 5);
  ASSERT_EQ(h.Store(Path("good")), 0);
  // Slot 0's text begins at byte 28, after 24 header bytes and 4 for the entry. Only the low bytes
  // are overwritten; the high ones are already zero, since the stored "A" is zero-padded.
  Bytes b = ReadBytes("good");

  // A text filling all 200 units gets its last unit forced to zero.
  for (size_t i = 28; i < 28 + 400; i += 2) b[i] = 'q';
  WriteBytes("full", b);
  HistoryStore full(Path("full"));
  full.BeginIteration();
  EXPECT_EQ(std::u16string(full.NextText()), std::u16string(199, u'q'));
}

// An empty store may be loaded with any cursor; its first entry must leave a
// store that loads again.
TEST_F(HistoryFileTest, AStoreOfALoadedEmptyHistoryLoadsAgain) {
  struct Case {
    const char* shows;
    // Used for both fields, because an empty ring loads only when head and tail are equal.
    int32_t head;    // and tail
    int32_t cursor;  // as the file holds it
    int32_t cursorAfterAdd;
  };
  // In the first row the new entry goes to slot 0. A cursor left at 5 would lie 5 past the head
  // with only one entry, and Load would answer kInconsistent. In the second, slot 0 lies 13 past
  // head 7, with the same outcome.
  const Case cases[] = {
      {"cursor past the first slot", 0, 5, 0},
      {"cursor 0 with the ring elsewhere", 7, 0, 7},
      {"cursor already on the head", 3, 3, 3},
      {"iteration over", 9, -1, -1},
  };
  for (const Case& c : cases) {
    // All zeros leaves the count at 0 and the slots blank, so only the fields set below differ.
    Bytes b(8104, 0);
    Put(&b, 0, static_cast<int32_t>(0xFADEBABE));
    Put(&b, 4, 1);
    Put(&b, 8, c.head);
    Put(&b, 12, c.head);
    Put(&b, 16, c.cursor);
    WriteBytes("empty", b);
    HistoryStore h;
    ASSERT_EQ(h.Load(Path("empty")), HistoryStore::kLoaded) << c.shows;
    h.Add(u"bond", 42);
    EXPECT_EQ(h.Cursor(), c.cursorAfterAdd) << c.shows;
    ASSERT_EQ(h.Store(Path("again")), 0) << c.shows;
    HistoryStore again;
    EXPECT_EQ(again.Load(Path("again")), HistoryStore::kLoaded) << c.shows;
    EXPECT_EQ(again.Cursor(), c.cursorAfterAdd) << c.shows;
    EXPECT_EQ(again.EntryAt(0), 42) << c.shows;
  }
}

TEST_F(HistoryFileTest, FailedSaveKeepsThePreviousFile) {
  HistoryStore h;
  AddWords(&h, 0, 2);
  ASSERT_EQ(h.Store(Path("fn_history")), 0);
  const Bytes before = ReadBytes("fn_history");

  // The change is needed: Store returns 0 without writing when the file already holds the same
  // bytes, and the failing write would not be reached.
  h.Add(u"more", 9);
  HalfWritingFileSystem failing;
  SetCurrentFileSystem(&failing);
  // The result is kept and judged only after the file system is set back.
  int result = h.Store(Path("fn_history"));
  SetCurrentFileSystem(nullptr);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadBytes("fn_history"), before);

  // A missing folder is not created; the file cannot be opened for writing, and Store returns 1.
  EXPECT_EQ(h.Store(Path("no such folder/fn_history")), 1);
}

// A history that has not changed since its file was written is not written
// again: the store succeeds even where every write would fail.
TEST_F(HistoryFileTest, AnUnchangedHistoryIsNotWrittenAgain) {
  HistoryStore h;
  AddWords(&h, 0, 2);
  ASSERT_EQ(h.Store(Path("fn_history")), 0);
  HalfWritingFileSystem failing;
  SetCurrentFileSystem(&failing);
  // The comparison with the existing file succeeds, so Store returns before it opens anything for
  // writing.
  const int unchanged = h.Store(Path("fn_history"));
  h.Add(u"more", 9);
  // Shows that writes do fail here, without which the 0 above would prove little.
  const int changed = h.Store(Path("fn_history"));
  SetCurrentFileSystem(nullptr);
  EXPECT_EQ(unchanged, 0);
  EXPECT_EQ(changed, 1);
}

// On the device, a history path that holds anything but a regular file is
// never written through or replaced: Store gives 1 and all stays as it was.
TEST_F(HistoryFileTest, StoreRefusesWhatIsNoRegularFile) {
  namespace fs = std::filesystem;
  // Serves as the root of the device file system. The link targets lie beside it in dir_, so a
  // write that followed a link would show up outside.
  const fs::path device = dir_ + "/device";
  // The inner folder makes "folder" non-empty, so its removal or replacement would be noticed
  // below.
  fs::create_directories(device / "folder" / "inside");
  // Opening a fifo normally waits for the other end, so a Store that simply opened it could hang
  // instead of failing.
  ASSERT_EQ(mkfifo((device / "fifo").c_str(), 0644), 0);
  WriteBytes("outside", {1, 2, 3});
  fs::create_symlink(HostPath("outside"), device / "link");
  // The target does not exist, and a write through the link would create it.
  fs::create_symlink(HostPath("nowhere"), device / "dangling");
  DeviceFileSystem onDevice(device.string());
  SetCurrentFileSystem(&onDevice);
  HistoryStore h;
  AddWords(&h, 0, 3);
  for (const char16_t* path : {u"\\folder", u"\\fifo", u"\\link", u"\\dangling"}) {
    EXPECT_EQ(h.Store(path), 1) << ToUtf8(path);
  }
  SetCurrentFileSystem(nullptr);
  EXPECT_TRUE(fs::is_directory(device / "folder" / "inside"));
  EXPECT_TRUE(fs::is_fifo(device / "fifo"));
  // Reads the link itself, so a regular file put in its place would be caught even with the same
  // content.
  EXPECT_EQ(fs::read_symlink(device / "link"), HostPath("outside"));
  EXPECT_EQ(ReadBytes("outside"), (Bytes{1, 2, 3}));
  EXPECT_TRUE(fs::is_symlink(device / "dangling"));
  // exists follows links, so the target is tested by its own path.
  EXPECT_FALSE(fs::exists(HostPath("nowhere")));
  // The four names made above have no extension, so a leftover working file with one would stand
  // out.
  for (const auto& entry : fs::directory_iterator(device)) {
    EXPECT_EQ(entry.path().extension(), "") << "left behind: " << entry.path();
  }
}

}  // namespace
