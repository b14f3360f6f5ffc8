// The first start on a disk too full for the user's device folder: the
// program says so and leaves nothing half-made behind (run where a small
// tmpfs can be mounted, skipped elsewhere).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "tests/e2e/e2e_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(FirstStartFullDisk, SaysNoSpaceAndLeavesNoHalfMadeFolder) {
  TempFolder home("full_disk");
  ASSERT_FALSE(home.Path().empty());
  const std::string data = home.Path() + "/data";
  fs::create_directories(data);
  // Room for the folders and the pictures, not for the dictionary.
  if (mount("tmpfs", data.c_str(), "tmpfs", 0, "size=128k") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here";
  }
  const std::string script = home.Path() + "/state.script";
  const std::string err = home.Path() + "/run.err";
  ASSERT_TRUE(WriteHostFile(script, "state\n"));
  std::vector<std::string> argv = {WORDMERE_PROGRAM, "--script", script};
  std::vector<std::string> env = {"XDG_DATA_HOME=" + data};
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.push_back(*e);
  }
  std::vector<char*> rawArgv, rawEnv;
  for (std::string& a : argv) rawArgv.push_back(a.data());
  for (std::string& e : env) rawEnv.push_back(e.data());
  rawArgv.push_back(nullptr);
  rawEnv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, rawArgv[0], &actions, nullptr, rawArgv.data(), rawEnv.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0) waitpid(pid, &status, 0);
  const bool made = fs::exists(data + "/wordmere/device");
  const bool halfMade = fs::exists(data + "/wordmere/device.new");
  umount2(data.c_str(), MNT_DETACH);
  ASSERT_EQ(spawned, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadHostFile(err),
            "wordmere: cannot make " + data + "/wordmere/device: No space left on device\n");
  EXPECT_FALSE(made);
  EXPECT_FALSE(halfMade);
}

}  // namespace
