// Shut-down saves that cannot be made: the message on the error stream as
// well as in its box, exit code 1, and whatever stood at the path left as
// it was. And a refused history kept aside by a rename, whatever its size.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_points.h"

namespace {

namespace fs = std::filesystem;

const char kListMessage[] =
    "wordmere: Unable to write out MyWord List, please make sure you have at least 10KB of free "
    "memory on your device.\nStoreList returned: 6\n";
const char kHistoryMessage[] =
    "wordmere: Unable to write out search history, please contact Wordmere Support at "
    "support@wordmere.example.\nHistory Store() returned: 1\n";

// Looks up the first headword, puts it on the list and ends as the script
// does (no screen is left to show a message on).
std::string LookUpAndKeep() {
  return "clock 1700000000\n" + Tap(kFirstRow) + Tap(kMyWordBox) + "state\n";
}

std::string Kind(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  if (S_ISLNK(st.st_mode)) return "link to " + fs::read_symlink(path).string();
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISREG(st.st_mode)) return "file: " + ReadHostFile(path);
  return "other";
}

TEST(ShutdownSaves, AFileThatCannotBeWrittenIsToldAndLeftAsItWas) {
  struct Case {
    const char* what;
    const char* file;     // in the install folder: the one that cannot be written
    const char* message;  // on stderr, the whole of it
    const char* written;  // the other file, written all the same
    std::function<void(const Device&, const std::string& path)> make;
  };
  const auto folder = [](const Device&, const std::string& p) { fs::create_directories(p + "/x"); };
  const auto fifo = [](const Device&, const std::string& p) {
    ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
  };
  const auto dangling = [](const Device& d, const std::string& p) {
    fs::create_symlink(d.Scratch() + "/nowhere", p);
  };
  const auto linked = [](const Device& d, const std::string& p) {
    ASSERT_TRUE(WriteHostFile(d.Scratch() + "/elsewhere", "someone else's file"));
    fs::create_symlink(d.Scratch() + "/elsewhere", p);
  };
  const auto stuck = [](const Device&, const std::string& p) {
    ASSERT_TRUE(WriteHostFile(p, "a damaged list"));
    fs::create_directories(p + ".bad");  // it cannot be moved aside
  };
  const Case cases[] = {
      {"history is a folder", "fn_history", kHistoryMessage, "fn_default.mwl", folder},
      {"history is a FIFO", "fn_history", kHistoryMessage, "fn_default.mwl", fifo},
      {"history is a dangling link", "fn_history", kHistoryMessage, "fn_default.mwl", dangling},
      {"history links to a file elsewhere", "fn_history", kHistoryMessage, "fn_default.mwl",
       linked},
      {"list is a folder", "fn_default.mwl", kListMessage, "fn_history", folder},
      {"list is a FIFO", "fn_default.mwl", kListMessage, "fn_history", fifo},
      {"list links to a file elsewhere", "fn_default.mwl", kListMessage, "fn_history", linked},
      {"a refused list cannot be moved aside", "fn_default.mwl", kListMessage, "fn_history", stuck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Device device;
    const std::string path = device.InstallFolder() + "/" + c.file;
    c.make(device, path);
    const std::string before = Kind(path);
    const std::string elsewhere = ReadHostFile(device.Scratch() + "/elsewhere");
    const RunResult run = device.Run(LookUpAndKeep());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.message);
    ASSERT_EQ(run.states.size(), 1u) << run.out;
    EXPECT_EQ(run.State(0)["history"].size(), 1u);
    EXPECT_EQ(Kind(path), before);
    EXPECT_EQ(ReadHostFile(device.Scratch() + "/elsewhere"), elsewhere);
    EXPECT_FALSE(fs::exists(path + ".new"));
    EXPECT_TRUE(HostFileExists(device.InstallFolder() + "/" + c.written));
  }
}

// A device folder that is full (here: a file-size limit, which stops
// writes whoever runs the test): both files are reported, and both old
// files stay whole.
TEST(ShutdownSaves, AFullDeviceFolderKeepsTheOldFilesAndTellsOfBoth) {
  Device device;
  ASSERT_EQ(device.Run(LookUpAndKeep()).exitCode, 0);
  const std::string history = ReadHostFile(device.InstallFolder() + "/fn_history");
  const std::string list = ReadHostFile(device.InstallFolder() + "/fn_default.mwl");
  ASSERT_FALSE(history.empty());
  ASSERT_FALSE(list.empty());
  const std::string script = device.Scratch() + "/full.script";
  ASSERT_TRUE(WriteHostFile(script, "tap 90 60\ntype bond\n" + Tap(kFirstRow) + Tap(kMyWordBox)));
  // The error stream is a pipe: a file would be held to the limit as well.
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(err[1], 2);
    close(err[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    const struct rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    execl(WORDMERE_PROGRAM, WORDMERE_PROGRAM, "--device", device.Path().c_str(), "--script",
          script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  std::string told;
  char chunk[4096];
  for (ssize_t n; (n = read(err[0], chunk, sizeof chunk)) > 0;) told.append(chunk, n);
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(told, std::string(kListMessage) + kHistoryMessage);
  EXPECT_EQ(ReadHostFile(device.InstallFolder() + "/fn_history"), history);
  EXPECT_EQ(ReadHostFile(device.InstallFolder() + "/fn_default.mwl"), list);
  EXPECT_FALSE(fs::exists(device.InstallFolder() + "/fn_history.new"));
  EXPECT_FALSE(fs::exists(device.InstallFolder() + "/fn_default.mwl.new"));
}

// The message goes to the error stream even when the box was there to be
// seen and answered.
TEST(ShutdownSaves, TheMessageIsOnStderrWhenTheBoxWasAnsweredToo) {
  Device device;
  fs::create_directories(device.InstallFolder() + "/fn_history");
  const RunResult run = device.Run(Tap(kFirstRow) + Tap(kCloseBox) + "state\nkey RETURN\n");
  EXPECT_EQ(run.exitCode, 1);
  ASSERT_EQ(run.states.size(), 1u) << run.out;
  EXPECT_EQ("wordmere: " + run.State(0)["modal"].text + "\n", kHistoryMessage);
  EXPECT_EQ(run.err, kHistoryMessage);
}

// A refused history of any size is renamed to .bad, not copied: the same
// file (inode) and no more space on the disk.
TEST(ShutdownSaves, ARefusedHistoryIsRenamedAside) {
  Device device;
  const std::string history = device.InstallFolder() + "/fn_history";
  ASSERT_TRUE(WriteHostFile(history, "refused"));
  ASSERT_EQ(truncate(history.c_str(), int64_t{64} << 20), 0);  // sparse
  struct stat old;
  ASSERT_EQ(stat(history.c_str(), &old), 0);
  const RunResult run = device.Run(LookUpAndKeep());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  struct stat kept;
  ASSERT_EQ(stat((history + ".bad").c_str(), &kept), 0);
  EXPECT_EQ(kept.st_ino, old.st_ino);
  EXPECT_EQ(kept.st_size, int64_t{64} << 20);
  struct stat written;
  ASSERT_EQ(stat(history.c_str(), &written), 0);
  EXPECT_EQ(written.st_size, 8104);
  const RunResult again = device.Run("state\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.State(0)["history"].size(), 1u);
}

}  // namespace
