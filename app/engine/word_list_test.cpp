/*
 * Exercises the list in memory: creation, adding and removing, marks, ranges, sort orders and the
 * seeded shuffle. Nothing is stored or loaded. The clock is set by the fixture and stepped between
 * additions, so times added are distinct and the time-based orders have no ties. Tests start
 * either from a created list, sorted by index, or from a bare FileWordList whose order is 0, which
 * keeps words as they were appended.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/engine/file_word_list.h"
#include "app/engine/list_random.h"
#include "platform/sys/clock.h"
#include "platform/sys/file_system.h"

namespace {

constexpr int32_t kNow = 1700000000;

// Sets the clock before a test and clears it afterwards, as it is shared beyond the fixture. Lists
// made by NewList therefore have kNow as both creation time and seed.
class WordListTest : public ::testing::Test {
 protected:
  void SetUp() override { SetClock(kNow); }
  void TearDown() override { ClearClock(); }

  static std::unique_ptr<WordList> NewList() {
    return CreateWordList(0, 1, u"unused", 200, u"Default List");
  }
  // Adds the entries, one second apart.
  static void Add(WordList* list, const std::vector<int32_t>& entries) {
    for (int32_t e : entries) {
      list->AddWord(e);
      // The first entry gets the current time, the next one a second more, and so on; after n
      // entries the clock stands n seconds later.
      AdvanceClock(1);
    }
  }
  static std::vector<int32_t> Words(WordList* list) {
    std::vector<int32_t> out;
    for (int32_t p = 0; p < list->GetCount(0); ++p) out.push_back(list->GetWordAt(0, p));
    return out;
  }
};

TEST_F(WordListTest, CreatedListDefaults) {
  auto list = CreateWordList(0, 1, u"x.mwl", 200, u"Default List");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(0), 0);
  EXPECT_EQ(list->GetVersion(), 1);
  EXPECT_EQ(list->GetSortOrder(0), kSortByIndex);
  EXPECT_EQ(list->GetGoal(0), 30);
  EXPECT_EQ(list->GetCreated(), kNow);
  EXPECT_EQ(list->GetSeed(), kNow);
  EXPECT_EQ(list->GetSpare2(), 200);
  EXPECT_EQ(std::u16string(list->GetName()), u"Default List");
  EXPECT_EQ(list->Reserved(), 0);

  // Version 1 is accepted; 0 and 2 give no list at all.
  EXPECT_EQ(CreateWordList(0, 2, u"x.mwl", 200, u"n"), nullptr);
  EXPECT_EQ(CreateWordList(0, 0, u"x.mwl", 200, u"n"), nullptr);
  // Of 80 units 49 are kept, as the fiftieth place is for the terminator.
  std::u16string longName(80, u'n');
  auto cut = CreateWordList(0, 1, u"x.mwl", 200, longName.c_str());
  EXPECT_EQ(std::u16string(cut->GetName()), std::u16string(49, u'n'));
}

TEST_F(WordListTest, AddWordFollowsTheStoredOrder) {
  struct Case {
    const char* shows;
    int32_t order;
    std::vector<int32_t> after;  // adding 30, 10, 20
  };
  const Case cases[] = {
      {"by index", kSortByIndex, {10, 20, 30}},
      {"by index descending", kSortByIndexDescending, {30, 20, 10}},
      {"oldest first: the new one last", kSortOldestFirst, {30, 10, 20}},
      {"newest first: the new one first", kSortNewestFirst, {20, 10, 30}},
      {"unrecognised: appended", 0, {30, 10, 20}},
  };
  for (const Case& c : cases) {
    FileWordList list;  // all-zero header: order 0
    // Order 0 cannot be set through SetSortOrder, which refuses it, so that row relies on the
    // order a bare list starts with.
    if (c.order != 0) {
      ASSERT_EQ(list.SetSortOrder(c.order), 0);
    }
    Add(&list, {30, 10, 20});
    EXPECT_EQ(Words(&list), c.after) << c.shows;
  }
}

TEST_F(WordListTest, AddWordToAFullList) {
  auto list = NewList();
  // Fills positions 0 to 999; an early failure stops here so that the check of the full list is
  // not misleading.
  for (int i = 0; i < kWordListCapacity; ++i) ASSERT_EQ(list->AddWord(i), 0);
  EXPECT_EQ(list->AddWord(5000), kWordListFull);
  EXPECT_EQ(list->GetCount(0), kWordListCapacity);
  EXPECT_EQ(list->FindWord(0, 5000), -1);
}

TEST_F(WordListTest, RemoveAt) {
  FileWordList list;
  // Oldest first keeps the words in the order added, so position and time added rise together.
  list.SetSortOrder(kSortOldestFirst);
  Add(&list, {7, 8, 9});
  EXPECT_EQ(list.RemoveAt(0, 3), 0);   // == count
  EXPECT_EQ(list.RemoveAt(0, -1), 0);
  EXPECT_EQ(Words(&list), (std::vector<int32_t>{7, 8, 9}));
  EXPECT_EQ(list.RemoveAt(0, 0), 0);
  EXPECT_EQ(Words(&list), (std::vector<int32_t>{8, 9}));
  // The word 8 moved from position 1 to 0 and took its time with it.
  EXPECT_EQ(list.GetTimeAt(0, 0), kNow + 1);
  // Position 2 is now just past the count. Its slot must be zeroed, not left holding a second copy
  // of 9.
  const WordListEntry& old = list.EntryAt(2);
  EXPECT_EQ(old.entry, 0);
  EXPECT_EQ(old.timeAdded, 0);
  EXPECT_EQ(old.mark, 0);
}

TEST_F(WordListTest, FindWordMarksAndEmptyPositions) {
  auto list = NewList();
  Add(list.get(), {5, 3, 5});  // by index: 3, 5, 5
  // Both 1 and 2 hold a 5; the lower position wins.
  EXPECT_EQ(list->FindWord(0, 5), 1);
  EXPECT_EQ(list->FindWord(0, 4), -1);

  // Only the low 8 bits of 0x1FF are kept, giving 0xFF.
  EXPECT_EQ(list->SetMark(0, 1, 0x1FF), 0);
  EXPECT_EQ(list->IsMarked(0, 1), 0xFF);
  // The toggle treats the mark as zero or nonzero and does not flip bits: 0xFF becomes 0, and the
  // next toggle gives 1, not 0xFF again.
  EXPECT_EQ(list->ToggleMark(0, 1), 0);
  EXPECT_EQ(list->IsMarked(0, 1), 0);
  EXPECT_EQ(list->ToggleMark(0, 1), 0);
  EXPECT_EQ(list->IsMarked(0, 1), 1);

  // Positions outside the list read as empty entries.
  for (int32_t p : {3, -1, 999, 1000, 5000}) {
    // 3 is the count, 999 the last slot the list could have, and 1000 and 5000 lie beyond its
    // capacity, so both kinds of outside position are covered.
    EXPECT_EQ(list->GetWordAt(0, p), -1) << p;
    // The result code comes back in place of a time, so callers have to know that 9 means an empty
    // entry.
    EXPECT_EQ(list->GetTimeAt(0, p), kWordListEmptyEntry) << p;
    EXPECT_EQ(list->SetMark(0, p, 1), kWordListEmptyEntry) << p;
    EXPECT_EQ(list->ToggleMark(0, p), kWordListEmptyEntry) << p;
    EXPECT_EQ(list->IsMarked(0, p), 0) << p;
  }
  EXPECT_EQ(list->SetGoal(0, 120), 0);  // unchecked
  EXPECT_EQ(list->GetGoal(0), 120);
}

TEST_F(WordListTest, GetWordsAndTimes) {
  auto list = NewList();
  Add(list.get(), {1, 2, 3});
  struct Case {
    const char* shows;
    int32_t start, n;
    int result;
    std::vector<int32_t> words;
  };
  // In the last row start + n is 1 + 0x7FFFFFFF, which does not fit in 32 bits; the end must still
  // come out as the count, 3. A start equal to the count is an empty range and succeeds, while -1
  // is an empty entry.
  const Case cases[] = {
      {"all", 0, 3, 0, {1, 2, 3}},
      {"middle", 1, 1, 0, {2}},
      {"clipped at count", 2, 10, 0, {3}},
      {"start at count", 3, 5, 0, {}},
      {"negative start is an empty entry", -1, 3, kWordListEmptyEntry, {}},
      {"huge n", 1, 0x7FFFFFFF, 0, {2, 3}},
  };
  for (const Case& c : cases) {
    // The -7 fill shows writes past the expected words, and shows that an error at the first
    // position wrote nothing.
    std::vector<int32_t> out(8, -7);
    EXPECT_EQ(list->GetWords(0, c.start, c.n, out.data()), c.result) << c.shows;
    std::vector<int32_t> expected = c.words;
    expected.resize(8, -7);
    EXPECT_EQ(out, expected) << c.shows;
  }
  int32_t times[3] = {};
  EXPECT_EQ(list->GetTimes(0, 0, 3, times), 0);
  EXPECT_EQ(times[0], kNow);
  EXPECT_EQ(times[2], kNow + 2);
}

TEST_F(WordListTest, SortOrders) {
  auto list = NewList();
  Add(list.get(), {40, 10, 30, 20});  // added in that order, a second apart
  EXPECT_EQ(list->SortBy(kSortOldestFirst), 0);
  EXPECT_EQ(Words(list.get()), (std::vector<int32_t>{40, 10, 30, 20}));
  EXPECT_EQ(list->SortBy(kSortNewestFirst), 0);
  EXPECT_EQ(Words(list.get()), (std::vector<int32_t>{20, 30, 10, 40}));
  EXPECT_EQ(list->SortBy(kSortByIndexDescending), 0);
  EXPECT_EQ(Words(list.get()), (std::vector<int32_t>{40, 30, 20, 10}));
  EXPECT_EQ(list->GetSortOrder(0), kSortByIndexDescending);

  // Valid codes are single bits, but they cannot be combined: 3 is 1 + 2 and 5 is 1 + 4, and both
  // are refused.
  for (int32_t bad : {0, 3, 5, 32, -1}) {
    EXPECT_EQ(list->SortBy(bad), kWordListBadSortOrder) << bad;
    EXPECT_EQ(list->SetSortOrder(bad), kWordListBadSortOrder) << bad;
  }
  // The refused codes left both the stored order and the positions alone.
  EXPECT_EQ(list->GetSortOrder(0), kSortByIndexDescending);
  EXPECT_EQ(Words(list.get()), (std::vector<int32_t>{40, 30, 20, 10}));

  EXPECT_EQ(list->SetSortOrder(kSortRandom), 0);
  EXPECT_EQ(list->GetSortOrder(0), kSortRandom);
  EXPECT_EQ(Words(list.get()), (std::vector<int32_t>{40, 30, 20, 10}));  // not moved
}

// Pins the generator's output, because the shuffle depends on it: other numbers would turn a saved
// seed into a different order at the next random sort.
TEST(ListRandom, FixedSequence) {
  ListRandom r(1);
  EXPECT_EQ(r.Next(), 41);
  EXPECT_EQ(r.Next(), 18467);
  EXPECT_EQ(r.Next(), 6334);
  EXPECT_EQ(r.Next(), 26500);
  ListRandom negative(-5);  // the seed's bits, taken unsigned
  // 0xFFFFFFFB is -5 in two's complement, so both generators start from the same bits.
  ListRandom same(static_cast<int32_t>(0xFFFFFFFBu));
  EXPECT_EQ(negative.Next(), same.Next());
}

TEST_F(WordListTest, RandomOrderComesFromTheSeed) {
  auto list = NewList();
  std::vector<int32_t> entries;
  for (int i = 0; i < 12; ++i) entries.push_back(100 + i);
  Add(list.get(), entries);
  ASSERT_EQ(list->SortBy(kSortRandom), 0);
  std::vector<int32_t> first = Words(list.get());
  EXPECT_NE(first, entries);
  std::vector<int32_t> sortedFirst = first;
  // Sorting a copy and comparing it with the ascending input shows that the shuffle neither lost
  // nor repeated a word.
  std::sort(sortedFirst.begin(), sortedFirst.end());
  EXPECT_EQ(sortedFirst, entries);  // a permutation

  // Pinned: the same seed gives this order on every build.
  EXPECT_EQ(list->GetSeed(), kNow);
  EXPECT_EQ(first, (std::vector<int32_t>{110, 102, 101, 104, 109, 103, 107, 106, 111, 108, 100, 105}));

  // Returning to index order first gives the second shuffle the same starting arrangement as the
  // first.
  list->SortBy(kSortByIndex);
  list->SortBy(kSortRandom);
  EXPECT_EQ(Words(list.get()), first);

  SetClock(kNow + 12345);
  EXPECT_EQ(list->NewSeed(0), kNow + 12345);
  EXPECT_EQ(Words(list.get()), first);  // NewSeed does not sort
  list->SortBy(kSortRandom);
  EXPECT_NE(Words(list.get()), first);
}

TEST_F(WordListTest, ClearEntriesRemovesThoseEntries) {
  struct Case {
    const char* shows;
    int32_t positions[4];
    std::vector<int32_t> after;
  };
  // Positions refer to the list as it was before the call. In the first row 0, 2, 4 and 5 are the
  // words 1, 3, 5 and 6; removing one at a time from the front would shift the rest and hit
  // others. In the second row only position 1 counts, since 6 equals the count.
  const Case cases[] = {
      {"four positions", {0, 2, 4, 5}, {2, 4}},
      {"outside and repeated positions are skipped", {1, 1, -1, 6}, {1, 3, 4, 5, 6}},
      {"in any order", {5, 0, 3, 1}, {3, 5}},
  };
  for (const Case& c : cases) {
    auto list = NewList();
    Add(list.get(), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(list->ClearEntries(0, c.positions), 0) << c.shows;
    EXPECT_EQ(Words(list.get()), c.after) << c.shows;
  }
  FileWordList unordered;
  Add(&unordered, {1, 2});
  const int32_t none[4] = {-1, -1, -1, -1};
  // Nothing is removed, yet the result is an error: it comes from the closing re-sort, which does
  // not know order 0.
  EXPECT_EQ(unordered.ClearEntries(0, none), kWordListBadSortOrder);
}

}  // namespace
