// A dictionary given with --dictionary that cannot be used is refused
// before anything is made in the device folder, with one line naming the
// file and the reason.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

TEST(DictionaryRefused, EachFileIsRefusedWithItsReason) {
  Device device;
  // The bytes of an installed dictionary, so that in the first two cases the name alone can be the
  // reason for the refusal.
  const std::string good = ReadHostFile(device.InstallFolder() + "/Kestrel_Finance.qvx");
  ASSERT_FALSE(good.empty());
  const std::string dir = device.Scratch() + "/given";
  fs::create_directories(dir + "/folder.qvx");
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"a name that is no UTF-8", "kn\xffts.qvx", good, "the file's name is not UTF-8"},
      {"a name without .qvx", "knots.dict", good, "the file's name does not end in .qvx"},
      {"an empty file", "empty.qvx", "", "the file is empty"},
      {"a damaged file", "junk.qvx", "QVX? not at all",
       "not a dictionary the reader can open (damaged, cut short or another format)"},
      {"a file cut short", "cut.qvx", good.substr(0, 100),
       "not a dictionary the reader can open (damaged, cut short or another format)"},
      {"a huge file", "huge.qvx", "",
       "the file holds 4294967296 bytes, more than a dictionary can"},
      {"a folder", "folder.qvx", "", "a folder, not a dictionary file"},
      {"no file at all", "gone.qvx", "", "no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/" + c.name;
    // The folder was made above and the missing file must stay missing, so neither is written.
    if (c.name != "folder.qvx" && c.name != "gone.qvx") {
      ASSERT_TRUE(WriteHostFile(path, c.bytes));
    }
    if (c.name == "huge.qvx") {
      // Grows the empty file to 4 * 2^30 = 4294967296 bytes, the number in the expected line. The
      // 64-bit type is needed, as the shift would overflow an int.
      ASSERT_EQ(truncate(path.c_str(), int64_t{4} << 30), 0);  // sparse
    }
    const RunResult run = device.Run("state\n", {"--dictionary", path});
    EXPECT_EQ(run.exitCode, 1);
    // The script asks for a state, so an empty list shows that the reader stopped before running
    // it.
    EXPECT_TRUE(run.states.empty());
    // The byte FF cannot stand in UTF-8 text, so the message shows U+FFFD (EF BF BD) in its place.
    const std::string shown = c.name == "kn\xffts.qvx" ? dir + "/kn\xef\xbf\xbdts.qvx" : path;
    EXPECT_EQ(run.err.rfind("wordmere: --dictionary " + shown + ": " + c.reason, 0), 0u) << run.err;
    // The first newline must also be the last character.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
    EXPECT_FALSE(fs::exists(device.Path() + "/Dictionaries"));
    // Removing gone.qvx finds nothing and is no error.
    if (c.name != "folder.qvx") fs::remove(path);
  }
}

}  // namespace
