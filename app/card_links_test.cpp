/*
 * Tests the card link record against real links and processes in a temporary folder. The fixture
 * makes a device folder and two card folders, a and b, for links to point to. Some tests write the
 * record by hand to play the part of other runs; the others go through RecordCardLink and so carry
 * the test's own process id. Results are checked in the folder and in the record's exact text.
 */
#include "app/card_links.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The id of a process that has ended.
long EndedProcess() {
  const pid_t child = fork();
  // _exit skips the exit handlers and stream flushing the child inherited from the test program.
  if (child == 0) _exit(0);
  // Waiting also reaps the child; until then its id would still answer kill as if the process ran.
  waitpid(child, nullptr, 0);
  return child;
}

// A missing record reads as an empty string.
std::string Record(const fs::path& device) {
  std::ifstream in(device / kCardRecordName, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CardLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    fs::create_directories(Device());
    fs::create_directories(Card("a"));
    fs::create_directories(Card("b"));
  }
  fs::path Device() const { return fs::path(temp_.Path()) / "device"; }
  std::string Card(const std::string& name) const { return temp_.Path() + "/" + name; }
  void WriteRecord(const std::string& text) const {
    std::ofstream(Device() / kCardRecordName, std::ios::binary) << text;
  }

  TempFolder temp_{"card_links"};
};

TEST_F(CardLinks, TheLinksOfAnEndedRunGoAndNothingElse) {
  const long ended = EndedProcess();
  // The parent process serves as the other running reader: it is alive and its id is not ours.
  const long running = getppid();
  fs::create_directory_symlink(Card("a"), Device() / "Storage Card");   // the ended run's
  fs::create_directory_symlink(Card("b"), Device() / "Storage Card2");  // replaced since
  fs::create_directory_symlink(Card("a"), Device() / "Storage Card3");  // a running reader's
  fs::create_directory_symlink(Card("b"), Device() / "Storage Card4");  // never recorded
  // Storage Card2 is recorded with target a but now points to b, so its link stays while its line
  // goes. The last line has no tabs, so it is lost when the record is rewritten.
  WriteRecord(std::to_string(ended) + "\tStorage Card\t" + Card("a") + "\n" +
              std::to_string(ended) + "\tStorage Card2\t" + Card("a") + "\n" +
              std::to_string(running) + "\tStorage Card3\t" + Card("a") + "\n" + "not a line\n");
  RemoveStaleCardLinks(Device().string());
  EXPECT_FALSE(fs::is_symlink(Device() / "Storage Card"));
  EXPECT_TRUE(fs::is_symlink(Device() / "Storage Card2"));
  EXPECT_TRUE(fs::is_symlink(Device() / "Storage Card3"));
  EXPECT_TRUE(fs::is_symlink(Device() / "Storage Card4"));
  EXPECT_TRUE(fs::is_directory(Card("a")));
  EXPECT_EQ(Record(Device()), std::to_string(running) + "\tStorage Card3\t" + Card("a") + "\n");
}

TEST_F(CardLinks, ARunForgetsItsOwnLinksAndTheEmptyRecordGoes) {
  ASSERT_TRUE(RecordCardLink(Device().string(), "Storage Card", Card("a")));
  ASSERT_TRUE(RecordCardLink(Device().string(), "Storage Card2", Card("b")));
  EXPECT_EQ(Record(Device()), std::to_string(getpid()) + "\tStorage Card\t" + Card("a") + "\n" +
                                  std::to_string(getpid()) + "\tStorage Card2\t" + Card("b") +
                                  "\n");
  // Both lines carry this process's id, so nothing is kept and WriteRecord deletes the file
  // instead of writing an empty one.
  ForgetCardLinks(Device().string());
  EXPECT_FALSE(fs::exists(Device() / kCardRecordName));
}

// A record that cannot be written is reported, and the one before stays.
TEST_F(CardLinks, ARecordThatCannotBeWrittenIsToldAndTheOldOneStays) {
  ASSERT_TRUE(RecordCardLink(Device().string(), "Storage Card", Card("a")));
  const std::string before = Record(Device());
  // A folder where the new record would be written first.
  fs::create_directory(Device() / (std::string(kCardRecordName) + ".new"));
  // The name and target are acceptable here, so the false comes from WriteRecord.
  EXPECT_FALSE(RecordCardLink(Device().string(), "Storage Card2", Card("b")));
  EXPECT_EQ(Record(Device()), before);
}

TEST_F(CardLinks, ANameOrTargetThatWouldBreakTheRecordIsRefused) {
  EXPECT_FALSE(RecordCardLink(Device().string(), "Storage\tCard", Card("a")));
  EXPECT_FALSE(RecordCardLink(Device().string(), "Storage Card", Card("a") + "\nx"));
  // The refusal comes before the record is read or written, so no file appears.
  EXPECT_FALSE(fs::exists(Device() / kCardRecordName));
}

}  // namespace
