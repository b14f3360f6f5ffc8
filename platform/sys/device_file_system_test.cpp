/*
 * Runs DeviceFileSystem against real folders, links and files on the host. Each test gets a new
 * temporary base folder with the device root one level below it, so that entries beside the root
 * stand for everything a device path must not reach. The tests arrange the tree directly through
 * the host, act through device paths, and then check both the returned value and what is left on
 * the host.
 */
#include "platform/sys/device_file_system.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Holds the temporary tree for one test. base_ is the outside world and root_ the folder given to
// DeviceFileSystem; each test constructs the device itself, most of them after filling the tree.
class DeviceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/device_fs_testXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    root_ = base_ / "root";
    fs::create_directories(root_);
  }
  // remove_all deletes links without entering them, which matters because one test links back to
  // base_ from inside it.
  void TearDown() override { fs::remove_all(base_); }

  static void Put(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed by the end of this statement, and the
    // device sees the full content.
    std::ofstream(path, std::ios::binary) << content;
  }
  // A missing file also reads as an empty string here, so tests that care about absence ask
  // fs::exists.
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string ReadAll(FileSystem& device, std::u16string_view path) {
    auto file = device.OpenRead(path);
    // The marker keeps a refused open apart from a file that opened but is empty.
    if (!file) return "<none>";
    std::string text(static_cast<size_t>(file->Length()), '\0');
    file->Read(text.data(), file->Length());
    return text;
  }

  fs::path base_;
  fs::path root_;
};

TEST_F(DeviceFolder, ResolvesDevicePathsWithoutRegardToCase) {
  Put(root_ / "Program Files" / "Quarnel" / "dict.qvx", "dictionary");
  DeviceFileSystem device(root_.string());
  ASSERT_TRUE(device.IsUsable());
  struct Case {
    const char16_t* path;
    const char* expected;
  } cases[] = {
      {u"\\Program Files\\Quarnel\\dict.qvx", "dictionary"},
      {u"\\PROGRAM FILES\\quarnel\\DICT.QVX", "dictionary"},
      {u"\\\\Program Files\\\\Quarnel\\dict.qvx", "dictionary"},  // repeated separators
      {u"Program Files\\Quarnel\\dict.qvx", "dictionary"},        // from the root
      {u"\\Program Files\\Quarnel\\other.qvx", "<none>"},
      {u"\\Program Files\\Quarnel", "<none>"},  // a folder is not a readable file
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(device, c.path), c.expected) << ToUtf8(c.path);
  }
  EXPECT_TRUE(device.Exists(u"\\program files\\QUARNEL"));
  EXPECT_TRUE(device.Exists(u"\\Program Files\\Quarnel\\Dict.qvx"));
  // The two edge cases of SplitPath: a lone backslash is the root and exists, while an empty path
  // is refused.
  EXPECT_TRUE(device.Exists(u"\\"));
  EXPECT_FALSE(device.Exists(u"\\Program Files\\Nothing"));
  EXPECT_FALSE(device.Exists(u""));
}

TEST_F(DeviceFolder, NoPathReachesOutsideTheFolder) {
  Put(base_ / "secret.txt", "secret");
  Put(root_ / "inner" / "file.txt", "inner");
  // These links pass the name check, so the paths through them can be turned down only by the walk
  // or by the final open. The paths with "..", '/', ':' or '*' fail earlier, in SplitPath.
  fs::create_directory_symlink(base_, root_ / "inner" / "up");  // a link below the root
  fs::create_symlink(base_ / "secret.txt", root_ / "top.txt");   // a file link at the root
  DeviceFileSystem device(root_.string());
  const char16_t* refused[] = {
      u"\\..\\secret.txt",
      u"\\inner\\..\\..\\secret.txt",
      u"..\\secret.txt",
      u"\\inner\\.\\file.txt",
      u"/tmp/secret.txt",
      u"\\inner/file.txt",
      u"C:\\inner\\file.txt",
      u"\\inner\\up\\secret.txt",
      u"\\top.txt",
      u"\\inner\\fi*e.txt",
      u"\\inner\\file.txt\u0001",
  };
  std::string hostPath = (base_ / "secret.txt").string();
  // A host path that really exists is still refused, since '/' is not allowed in a device name.
  std::u16string absolute = FromUtf8(hostPath);
  EXPECT_EQ(ReadAll(device, absolute), "<none>");
  EXPECT_FALSE(device.OpenReplace(absolute));
  for (const char16_t* path : refused) {
    EXPECT_EQ(ReadAll(device, path), "<none>") << ToUtf8(path);
    EXPECT_FALSE(device.Exists(path)) << ToUtf8(path);
    EXPECT_FALSE(device.OpenReplace(path)) << ToUtf8(path);
  }
  EXPECT_EQ(Slurp(base_ / "secret.txt"), "secret");
  // An ordinary path into the same folder works, which shows that the refusals above come from the
  // paths and not from a faulty setup.
  EXPECT_EQ(ReadAll(device, u"\\inner\\file.txt"), "inner");
}

TEST_F(DeviceFolder, CardsAreRootLinksToFoldersAndListInNameOrder) {
  fs::create_directories(base_ / "card_b" / "Quarnel Wordmere Finance");
  fs::create_directories(base_ / "card_a");
  Put(base_ / "card_a" / "word.mwl", "on the card");
  fs::create_directories(root_ / "Windows");
  Put(root_ / "registry.txt", "");
  // Both cards lie outside root_ and are reached only through these links. The third link has no
  // target and must appear neither in the listing nor in Exists.
  fs::create_directory_symlink(base_ / "card_b", root_ / "Storage Card");
  fs::create_directory_symlink(base_ / "card_a", root_ / "a card");
  fs::create_symlink(base_ / "missing", root_ / "Broken");
  DeviceFileSystem device(root_.string());

  std::vector<DirectoryEntry> entries;
  ASSERT_TRUE(device.ListRoot(&entries));
  std::vector<std::pair<std::string, uint32_t>> listed;
  for (const auto& e : entries) listed.emplace_back(ToUtf8(e.name), e.attributes);
  // Order is part of the comparison. Plain byte order would put "Storage Card" and "Windows" ahead
  // of "a card"; folding the case gives the order here. A folder is 0x10, and a card adds 0x100 to
  // that.
  std::vector<std::pair<std::string, uint32_t>> expected = {
      {"a card", 0x110}, {"registry.txt", 0}, {"Storage Card", 0x110}, {"Windows", 0x10}};
  EXPECT_EQ(listed, expected);

  EXPECT_TRUE(device.Exists(u"\\storage card"));
  EXPECT_TRUE(device.Exists(u"\\Storage Card\\Quarnel Wordmere Finance"));
  // The card is named in another case, so OpenFolder first finds "a card" by folded name and only
  // then follows it as a root link.
  EXPECT_EQ(ReadAll(device, u"\\A Card\\WORD.mwl"), "on the card");
  EXPECT_FALSE(device.Exists(u"\\Broken"));
}

TEST_F(DeviceFolder, ReplaceWritesAtomicallyAndKeepsTheExistingName) {
  Put(root_ / "data" / "FN_History", "old");
  DeviceFileSystem device(root_.string());

  {
    auto file = device.OpenReplace(u"\\Data\\fn_history");
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("new!", 4));
    // The bytes written so far are in the temporary file beside the target. Leaving this block
    // destroys the writer, which removes that file.
    EXPECT_EQ(Slurp(root_ / "data" / "FN_History"), "old");  // not before Commit
  }
  EXPECT_EQ(Slurp(root_ / "data" / "FN_History"), "old");  // dropped without Commit
  // The temporary name is built from the existing spelling, not from the requested "fn_history".
  EXPECT_FALSE(fs::exists(root_ / "data" / "FN_History.new"));

  auto file = device.OpenReplace(u"\\Data\\fn_history");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("new!", 4));
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(Slurp(root_ / "data" / "FN_History"), "new!");
  EXPECT_FALSE(fs::exists(root_ / "data" / "fn_history"));

  auto fresh = device.OpenReplace(u"\\data\\New.mwl");
  ASSERT_TRUE(fresh);
  // Committing without a Write is allowed and leaves an empty file, under the requested spelling
  // because no match existed.
  ASSERT_TRUE(fresh->Commit());
  EXPECT_TRUE(fs::exists(root_ / "data" / "New.mwl"));

  EXPECT_FALSE(device.OpenReplace(u"\\missing\\x.mwl"));  // folders are not made
  EXPECT_FALSE(device.OpenReplace(u"\\data"));            // a folder is not replaced
}

TEST_F(DeviceFolder, ATemporaryLinkIsNotFollowedWhenWriting) {
  Put(base_ / "victim", "keep");
  fs::create_directories(root_ / "data");
  // The link sits at the very name the writer uses for its temporary file. It must be removed and
  // not written through, or the text would land in victim.
  fs::create_symlink(base_ / "victim", root_ / "data" / "f.new");
  DeviceFileSystem device(root_.string());
  auto file = device.OpenReplace(u"\\data\\f");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->Write("x", 1));
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(Slurp(base_ / "victim"), "keep");
  EXPECT_EQ(Slurp(root_ / "data" / "f"), "x");
}

TEST_F(DeviceFolder, AFailedWriteLeavesThePreviousFileWhole) {
  Put(root_ / "data" / "list.mwl", "previous");
  DeviceFileSystem device(root_.string());
  auto file = device.OpenReplace(u"\\data\\list.mwl");
  ASSERT_TRUE(file);
  // A file-size limit makes the write stop part-way, as a full card would.
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails with an
  // error instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered, so the old value can be put back without privileges. Of the
  // 100 bytes, 4 fit; the attempt to write the other 96 fails, and Commit must then refuse.
  small.rlim_cur = 4;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string big(100, 'x');
  bool wrote = file->Write(big.data(), static_cast<int64_t>(big.size()));
  bool committed = file->Commit();
  // The limit covers the whole process, so it is lifted before the checks, which may write output
  // of their own.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(committed);
  // The temporary file goes away with the writer, so the writer must be destroyed before looking
  // for it.
  file.reset();
  EXPECT_EQ(Slurp(root_ / "data" / "list.mwl"), "previous");
  EXPECT_FALSE(fs::exists(root_ / "data" / "list.mwl.new"));
}

// A rename moves only a regular file, within one folder, over nothing but
// a regular file; whatever it refuses stays as it was.
TEST_F(DeviceFolder, RenameMovesOnlyARegularFileOverARegularFile) {
  Put(base_ / "outside", "someone else's");
  Put(root_ / "data" / "plain", "plain");
  Put(root_ / "data" / "Old.BAD", "older copy");
  Put(root_ / "data" / "other" / "x", "");
  fs::create_directories(root_ / "data" / "folder");
  fs::create_symlink(base_ / "outside", root_ / "data" / "link");
  fs::create_symlink(base_ / "outside", root_ / "data" / "link.bad");
  ASSERT_EQ(mkfifo((root_ / "data" / "fifo").c_str(), 0644), 0);
  DeviceFileSystem device(root_.string());
  struct Case {
    const char* what;
    std::u16string from, to;
    bool renamed;
  };
  // The cases share one tree and run in order. The successful one has to come last because it uses
  // up "plain", the source of several others.
  const Case cases[] = {
      {"a link is not moved", u"\\data\\link", u"\\data\\moved", false},
      {"a folder is not moved", u"\\data\\folder", u"\\data\\moved", false},
      {"a FIFO is not moved", u"\\data\\fifo", u"\\data\\moved", false},
      {"nothing there", u"\\data\\absent", u"\\data\\moved", false},
      {"not over a folder", u"\\data\\plain", u"\\data\\folder", false},
      {"not over a link", u"\\data\\plain", u"\\data\\link.bad", false},
      {"not into another folder", u"\\data\\plain", u"\\data\\other\\plain", false},
      {"over a file of the name in another case", u"\\data\\plain", u"\\data\\old.bad", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device.Rename(c.from, c.to), c.renamed) << c.what;
  }
  // The moved content appears under the existing spelling, although the target was given as
  // "old.bad".
  EXPECT_EQ(Slurp(root_ / "data" / "Old.BAD"), "plain");
  EXPECT_FALSE(fs::exists(root_ / "data" / "plain"));
  EXPECT_FALSE(fs::exists(root_ / "data" / "moved"));
  EXPECT_TRUE(fs::is_directory(root_ / "data" / "folder"));
  EXPECT_TRUE(fs::is_symlink(root_ / "data" / "link.bad"));
  // Neither refused link case may touch the file the links point to.
  EXPECT_EQ(Slurp(base_ / "outside"), "someone else's");
}

// The constructor does not create the folder, so rootFd_ stays -1 and the operations fail, even
// the question whether the root exists.
TEST_F(DeviceFolder, AMissingFolderIsUnusable) {
  DeviceFileSystem device((base_ / "absent").string());
  EXPECT_FALSE(device.IsUsable());
  std::vector<DirectoryEntry> entries;
  EXPECT_FALSE(device.ListRoot(&entries));
  EXPECT_FALSE(device.Exists(u"\\"));
  EXPECT_FALSE(device.OpenReplace(u"\\x"));
}

}  // namespace
