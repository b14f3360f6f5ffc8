/*
 * Drives the device folder preparation and the dictionary checks on real files in temporary
 * folders, and judges them by return value, text on stderr and what is left on disk. The update
 * tests first lay out a bundled tree, then call PrepareUserDevice and read the user's tree back.
 * Failures are provoked through the file system itself, by a name too long for a temporary copy or
 * a disk too small, so no fake stands between the code and the system. The two checks that return
 * a reason run from tables, in which an empty reason means accepted.
 */
#include "app/user_device.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/engine/testing/reader_test_support.h"
#include "platform/testing/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Replaces a file that is already there and stamps it with the present time, so a test that needs
// a chosen modification time must set it after this call. The stream is a temporary, closed at the
// end of its statement, so the bytes can be read back at once.
void Put(const fs::path& at, const std::string& bytes) {
  fs::create_directories(at.parent_path());
  std::ofstream(at, std::ios::binary) << bytes;
}

// A missing file reads as "", so comparing with a non-empty text also proves that the file exists.
std::string Get(const fs::path& at) {
  std::ifstream in(at, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A name the host takes but whose temporary copy (name + ".new") it cannot:
// the copy fails, whoever runs the test.
std::string LongestName(const std::string& end = "") {
  // 255 bytes is the usual Linux limit for one path element. With ".qvx" this gives 251 letters
  // and the ending; adding ".new" makes 259, which fails with ENAMETOOLONG even for root.
  return std::string(255 - end.size(), 'n') + end;
}

class UserDevice : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running; with an empty path the folders below
  // would be relative and land in the working directory.
  void SetUp() override { ASSERT_FALSE(temp_.Path().empty()); }
  fs::path Bundled() const { return fs::path(temp_.Path()) / "bundled"; }
  fs::path User() const { return fs::path(temp_.Path()) / "user" / "device"; }

  TempFolder temp_{"user_device"};
};

TEST_F(UserDevice, AFirstCopyThatFailsLeavesNoFolderAndSaysWhy) {
  Put(Bundled() / "registry.txt", "[x]\n");
  Put(Bundled() / "Program Files" / LongestName(), "pictures");
  Put(Bundled() / "zz.txt", "after the failed file");
  ::testing::internal::CaptureStderr();
  const bool made = PrepareUserDevice(Bundled(), User());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(made);
  EXPECT_FALSE(fs::exists(User()));
  // Appending to the string names a sibling, "user/device.new", where the / operator would name a
  // child of the device folder.
  EXPECT_FALSE(fs::exists(User().string() + ".new"));
  EXPECT_NE(err.find("cannot make " + User().string() + ": File name too long"), std::string::npos)
      << err;
}

// The same on a file system that is full, where the host can make one (the
// test is skipped where mounting is not allowed).
TEST_F(UserDevice, AFirstCopyOnAFullDiskLeavesNoFolderAndSaysNoSpace) {
  const fs::path small = fs::path(temp_.Path()) / "small";
  fs::create_directories(small);
  // Mounting needs privileges, hence the skip. The limit of 64 KiB is a quarter of the 256 KiB
  // dictionary put in the bundled folder, so the copy must run out of space.
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here";
  }
  Put(Bundled() / "registry.txt", "[x]\n");
  Put(Bundled() / "Program Files" / "big.qvx", std::string(256 * 1024, 'x'));
  const fs::path user = small / "device";
  ::testing::internal::CaptureStderr();
  const bool made = PrepareUserDevice(Bundled(), user);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Looked up before the unmount, which takes the small file system and anything left on it out of
  // sight.
  const bool leftSomething = fs::exists(user) || fs::exists(user.string() + ".new");
  // A lazy detach succeeds even while something still holds the mount busy.
  umount2(small.c_str(), MNT_DETACH);
  EXPECT_FALSE(made);
  EXPECT_FALSE(leftSomething);
  EXPECT_NE(err.find("cannot make " + user.string() + ": No space left on device"),
            std::string::npos)
      << err;
}

// A dictionary's copy takes its modification time, by which the next start
// knows it current; a changed dictionary replaces it whole.
TEST_F(UserDevice, ADictionaryCopyKeepsItsTimeAndIsRenewedWhenChanged) {
  const fs::path bundled = Bundled() / "Program Files" / "knots.qvx";
  const fs::path copy = User() / "Program Files" / "knots.qvx";
  Put(Bundled() / "registry.txt", "[x]\n");
  Put(bundled, "the first dictionary");
  // Well in the past, so a copy stamped with the time of copying could not pass for one that took
  // over the source's time.
  const auto first = fs::file_time_type::clock::now() - std::chrono::hours(50);
  fs::last_write_time(bundled, first);
  ASSERT_TRUE(PrepareUserDevice(Bundled(), User()));
  EXPECT_EQ(Get(copy), "the first dictionary");
  EXPECT_EQ(fs::last_write_time(copy), first);

  Put(bundled, "the second dictionary");
  const auto second = first + std::chrono::hours(1);
  // Must follow Put, which has just set the time to now. The new file differs from the user's copy
  // in both time and size (21 bytes against 20).
  fs::last_write_time(bundled, second);
  ASSERT_TRUE(PrepareUserDevice(Bundled(), User()));
  EXPECT_EQ(Get(copy), "the second dictionary");
  EXPECT_EQ(fs::last_write_time(copy), second);
  EXPECT_FALSE(fs::exists(copy.string() + ".new"));
}

TEST_F(UserDevice, AFailedDictionaryUpdateIsToldAndTheOldCopyStays) {
  const std::string dictionary = LongestName(".qvx");
  Put(Bundled() / "Program Files" / dictionary, "the new dictionary");
  Put(Bundled() / "Program Files" / "pr_img" / "a.bmp", "new picture");
  Put(Bundled() / "Program Files" / "readme.txt", "copied although the update failed");
  // With a user folder already present the call updates instead of making a first copy, so a
  // failure only warns and the result stays true. The sizes, 3 bytes against 18, mark the
  // dictionary as changed whatever the times are.
  Put(User() / "Program Files" / dictionary, "old");
  Put(User() / "Program Files" / "pr_img" / "a.bmp", "old picture");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(PrepareUserDevice(Bundled(), User()));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(
      err.find("cannot update the dictionary " + (User() / "Program Files" / dictionary).string() +
               ": File name too long; its old copy stays in use"),
      std::string::npos)
      << err;
  EXPECT_EQ(Get(User() / "Program Files" / dictionary), "old");
  // Pictures belong to their dictionary: new ones beside the old dictionary would mix two
  // editions, so they stay when its update fails.
  EXPECT_EQ(Get(User() / "Program Files" / "pr_img" / "a.bmp"), "old picture");
  EXPECT_EQ(Get(User() / "Program Files" / "readme.txt"), "copied although the update failed");
}

TEST(DictionaryName, RefusesWhatCannotNameItsFolder) {
  struct Case {
    const char* what;
    std::string name;
    const char* problem;  // "" = accepted
  };
  // A hex escape ends at the first character that is no hex digit, here the "u" and the "t". The
  // last name has 101 letters, 105 bytes with its ending.
  const Case cases[] = {
      {"a plain name", "knots.qvx", ""},
      {"any letter case", "Knots.QVX", ""},
      {"UTF-8 letters", "n\xc5\x93uds.qvx", ""},
      {"bytes that are no UTF-8", "kn\xffts.qvx", "the file's name is not UTF-8"},
      {"another extension", "knots.dict", "the file's name does not end in .qvx"},
      {"no name before .qvx", ".qvx", "the file's name does not end in .qvx"},
      {"a character the device refuses", "kn?ts.qvx",
       "the file's name cannot name a device folder"},
      {"over 100 bytes", std::string(101, 'k') + ".qvx", "the file's name cannot name"},
  };
  for (const Case& c : cases) {
    const std::string problem = DictionaryNameProblem(c.name);
    // Accepted names need their own branch: the other one tests only how the message begins, and
    // any message begins with "".
    if (*c.problem == 0) {
      EXPECT_EQ(problem, "") << c.what;
    } else {
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.what << ": " << problem;
    }
  }
}

TEST(DictionaryFile, NamesWhyAFileCannotBeOpened) {
  TempFolder temp("dictionary_file");
  const fs::path dir = temp.Path();
  const std::vector<uint8_t> good = reader_test::Build({{"bowline", "A loop."}});
  Put(dir / "good.qvx", std::string(good.begin(), good.end()));
  Put(dir / "empty.qvx", "");
  Put(dir / "junk.qvx", "not a dictionary at all, just some words");
  std::string cut(good.begin(), good.begin() + good.size() / 2);
  Put(dir / "cut.qvx", cut);
  fs::create_directories(dir / "folder.qvx");
  // Opening a FIFO for reading blocks until a writer comes, so a check that opened the file before
  // looking at its type would hang here.
  ASSERT_EQ(mkfifo((dir / "fifo.qvx").c_str(), 0644), 0);
  Put(dir / "huge.qvx", "");
  // 3 << 30 is 3221225472, too large for a 32-bit int, hence the int64_t. It lies above the limit
  // of 2147483647 while taking up almost no disk space.
  ASSERT_EQ(truncate((dir / "huge.qvx").c_str(), int64_t{3} << 30), 0);  // sparse
  struct Case {
    const char* file;
    const char* problem;
  };
  const Case cases[] = {
      {"good.qvx", ""},
      {"missing.qvx", "no such file"},
      {"folder.qvx", "a folder, not a dictionary file"},
      {"fifo.qvx", "not a regular file"},
      {"empty.qvx", "the file is empty"},
      {"huge.qvx", "the file holds 3221225472 bytes, more than a dictionary can (2147483647)"},
      {"junk.qvx", "not a dictionary the reader can open"},
      {"cut.qvx", "not a dictionary the reader can open"},
  };
  for (const Case& c : cases) {
    const std::string problem = DictionaryFileProblem((dir / c.file).string());
    if (*c.problem == 0) {
      EXPECT_EQ(problem, "") << c.file;
    } else {
      EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << c.file << ": " << problem;
    }
  }
}

// A refused file makes nothing in the device folder and tells one line.
TEST(DictionaryFolder, ARefusedFileMakesNoFolder) {
  TempFolder temp("dictionary_folder");
  const fs::path device = fs::path(temp.Path()) / "device";
  fs::create_directories(device);
  Put(fs::path(temp.Path()) / "junk.qvx", "junk");
  DictionaryFolder out;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(PrepareDictionaryFolder(device.string(), temp.Path() + "/junk.qvx", &out));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(fs::exists(device / "Dictionaries"));
  // Compared whole, not searched, so a second line or a stray warning fails the test too.
  EXPECT_EQ(err, "wordmere: --dictionary " + temp.Path() +
                     "/junk.qvx: not a dictionary the reader can open (damaged, cut short or "
                     "another format)\n");
}

}  // namespace
