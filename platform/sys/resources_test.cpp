/*
 * Exercises the resource registry through its public functions: tables go in by
 * RegisterStringTable or RegisterBitmapTable, and lookups are then checked against them. The
 * registry is shared by the whole process, so the fixture empties it before and after each test.
 * Besides plain lookups, the cases cover cut texts, the length limit and refused tables, which
 * must leave the registry as it was.
 */
#include "platform/sys/resources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetResources(); }
  void TearDown() override { ResetResources(); }
};

const StringResource kStrings[] = {
    {102, u"Edit"},
    {103, u"Help"},
    {65000, u""},
    {65026, u"Back"},
};

TEST_F(ResourcesTest, TextsAreFoundByNumber) {
  ASSERT_EQ(RegisterStringTable(kStrings, 4), ResourceResult::kOk);
  EXPECT_EQ(FindText(102), u"Edit");
  EXPECT_EQ(LoadStringText(65026), u"Back");
  // FindText gives an empty view for the registered empty text 65000 and for an unknown number
  // alike; HasText tells them apart.
  EXPECT_TRUE(HasText(65000));
  EXPECT_EQ(FindText(65000), u"");
  EXPECT_FALSE(HasText(104));
  EXPECT_EQ(LoadStringText(104), u"");
}

TEST_F(ResourcesTest, LoadStringCutsToTheBufferAndTerminates) {
  ASSERT_EQ(RegisterStringTable(kStrings, 4), ResourceResult::kOk);
  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  // Room for 4 units means 3 of text and the terminator, so "Edit" is cut to "Edi".
  EXPECT_EQ(LoadString(102, buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"Edi");
  EXPECT_EQ(LoadString(102, buffer, 1), 0);
  EXPECT_EQ(buffer[0], u'\0');
  // The call before left a 0 here; the mark shows that an unknown id writes the terminator itself.
  buffer[0] = u'x';
  EXPECT_EQ(LoadString(999, buffer, 4), 0);  // unknown: an empty text
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(LoadString(102, nullptr, 4), 0);
  EXPECT_EQ(LoadString(102, buffer, 0), 0);
}

TEST_F(ResourcesTest, TheLongestTextFitsTheStandardBuffer) {
  static const std::u16string longest(kMaxResourceText - 1, u'a');
  static const std::u16string tooLong(kMaxResourceText, u'a');
  const StringResource ok[] = {{1, longest.c_str()}};
  // The good row stands first, so registering rows before the whole table is checked would leave
  // number 2 behind.
  const StringResource bad[] = {{2, u"fine"}, {3, tooLong.c_str()}};
  ASSERT_EQ(RegisterStringTable(ok, 1), ResourceResult::kOk);
  char16_t buffer[kMaxResourceText];
  EXPECT_EQ(LoadString(1, buffer, kMaxResourceText), kMaxResourceText - 1);
  EXPECT_EQ(RegisterStringTable(bad, 2), ResourceResult::kTextTooLong);
  EXPECT_FALSE(HasText(2));  // a refused table registers nothing
}

TEST_F(ResourcesTest, RefusedTables) {
  // The clash is inside one table: rows must be compared with each other, not just with those
  // registered earlier.
  const StringResource clash[] = {{7, u"one"}, {7, u"two"}};
  const StringResource nullText[] = {{8, nullptr}};
  EXPECT_EQ(RegisterStringTable(clash, 2), ResourceResult::kDuplicate);
  EXPECT_FALSE(HasText(7));
  EXPECT_EQ(RegisterStringTable(nullText, 1), ResourceResult::kNullData);
  EXPECT_EQ(RegisterStringTable(nullptr, 1), ResourceResult::kNullData);

  ASSERT_EQ(RegisterStringTable(kStrings, 4), ResourceResult::kOk);
  EXPECT_EQ(RegisterStringTable(kStrings, 4), ResourceResult::kOk);  // the same again
  const StringResource other[] = {{102, u"Change"}};
  EXPECT_EQ(RegisterStringTable(other, 1), ResourceResult::kDuplicate);
  EXPECT_EQ(FindText(102), u"Edit");
}

TEST_F(ResourcesTest, BitmapBytesAreFoundByNumber) {
  static const uint8_t kBytes[] = {'B', 'M', 1, 2, 3};
  const BitmapResource rows[] = {{128, kBytes, sizeof kBytes}};
  ASSERT_EQ(RegisterBitmapTable(rows, 1), ResourceResult::kOk);
  const uint8_t* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(FindBitmapResource(128, &data, &size));
  EXPECT_EQ(data, kBytes);
  EXPECT_EQ(size, sizeof kBytes);
  EXPECT_FALSE(FindBitmapResource(129, &data, &size));

  // The same bytes with another size (2 instead of 5) make a different bitmap, so the number
  // counts as taken.
  const BitmapResource clash[] = {{128, kBytes, 2}};
  EXPECT_EQ(RegisterBitmapTable(clash, 1), ResourceResult::kDuplicate);
  const BitmapResource none[] = {{130, nullptr, 0}};
  EXPECT_EQ(RegisterBitmapTable(none, 1), ResourceResult::kNullData);
}

}  // namespace
