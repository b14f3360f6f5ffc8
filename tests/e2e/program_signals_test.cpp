// SIGINT, SIGTERM and SIGHUP end every host the way its close box does:
// the history and the MyWord list are written and the exit code is 0. And
// a reader that was killed leaves no card behind for the next run.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_points.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program running on a device, its standard output a pipe the test
// reads (a script that prints more than the pipe holds waits for it).
class Running {
 public:
  Running(const Device& device, std::vector<std::string> args,
          const std::vector<std::string>& extraEnv = {}) {
    std::vector<std::string> argv = {WORDMERE_PROGRAM, "--device", device.Path()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    std::vector<char*> rawArgv, rawEnv;
    for (std::string& a : argv) rawArgv.push_back(a.data());
    for (std::string& e : env) rawEnv.push_back(e.data());
    rawArgv.push_back(nullptr);
    rawEnv.push_back(nullptr);
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    errPath_ = device.Scratch() + "/signals" + std::to_string(++runs_) + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, device.Scratch().c_str());
    if (posix_spawn(&pid_, rawArgv[0], &actions, nullptr, rawArgv.data(), rawEnv.data()) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    out_ = out[0];
  }
  ~Running() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  bool Started() const { return pid_ > 0; }

  // The next line of its output, waiting at most 30 s; false at its end.
  bool ReadLine(std::string* line) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
      const size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        *line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd p{out_, POLLIN, 0};
      if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Reads its output to the end and waits for it (at most 30 s): the exit
  // code, 128 + the signal that ended it, or -1 when it did not end.
  int Finish(size_t* lines = nullptr) {
    std::string line;
    size_t count = 0;
    while (ReadLine(&line)) ++count;
    if (lines) *lines = count;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void Signal(int number) const { kill(pid_, number); }

  // True once the program has a handler of its own for the signal (its
  // status in /proc lists it as caught), waiting at most 30 s.
  bool Catches(int number) const {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
      std::string line;
      while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        if (caught & (1ull << (number - 1))) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  std::string Err() const { return ReadHostFile(errPath_); }

 private:
  static inline int runs_ = 0;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::string errPath_;
};

// Looks up the first headword, then prints its state many times over: far
// more than a pipe holds, so the run waits for the test to read.
std::string LongScript(const Device& device) {
  std::string script = "clock 1700000000\n" + Tap(kFirstRow) + Tap(kMyWordBox);
  for (int i = 0; i < 3000; ++i) script += "state\n";
  const std::string path = device.Scratch() + "/long.script";
  EXPECT_TRUE(WriteHostFile(path, script));
  return path;
}

// What a run that ended the close box's way left: its history and list.
void ExpectSaved(const Device& device) {
  const RunResult next = device.Run("state\n");
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.State(0)["history"].size(), 1u);
  EXPECT_EQ(next.State(0)["wordList"]["count"].Int(), 1);
}

TEST(ProgramSignals, EachEndsTheHeadlessHostAsItsCloseBoxDoes) {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    Device device;
    Running run(device, {"--headless", "--script", LongScript(device)});
    ASSERT_TRUE(run.Started());
    std::string first;
    ASSERT_TRUE(run.ReadLine(&first));
    run.Signal(number);
    size_t lines = 0;
    EXPECT_EQ(run.Finish(&lines), 0);
    EXPECT_LT(lines, 2999u);  // the script ended early
    EXPECT_EQ(run.Err(), "");
    ExpectSaved(device);
  }
}

// A free port on 127.0.0.1, for the web host.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(s);
  return port;
}

TEST(ProgramSignals, EachEndsTheWebHostAsItsCloseBoxDoes) {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(number));
    Device device;
    const int port = FreePort();
    ASSERT_NE(port, 0);
    Running run(device, {"--web", "--port", std::to_string(port)});
    ASSERT_TRUE(run.Started());
    std::string line;
    ASSERT_TRUE(run.ReadLine(&line)) << run.Err();
    EXPECT_NE(line.find("Wordmere is on"), std::string::npos) << line;
    run.Signal(number);
    EXPECT_EQ(run.Finish(), 0) << run.Err();
    EXPECT_TRUE(HostFileExists(device.InstallFolder() + "/fn_history"));
    EXPECT_TRUE(HostFileExists(device.InstallFolder() + "/fn_default.mwl"));
  }
}

// The window on the desktop library's dummy driver: SIGHUP, which the
// library itself does not take, closes it as SIGTERM would. The program is
// given a moment to reach its loop; a signal that comes sooner must end it
// all the same.
TEST(ProgramSignals, HangUpEndsTheWindowAsItsCloseBoxDoes) {
  Device device;
  Running run(device, {"--window"}, {"SDL_VIDEODRIVER=dummy"});
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.Catches(SIGHUP));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  run.Signal(SIGHUP);
  EXPECT_EQ(run.Finish(), 0) << run.Err();
  EXPECT_TRUE(HostFileExists(device.InstallFolder() + "/fn_history"));
  EXPECT_TRUE(HostFileExists(device.InstallFolder() + "/fn_default.mwl"));
}

// A save that fails when a signal ends the web page or the window is told
// on the error stream (the page and the window may be gone) and in the
// exit code, as on the headless host. The window's message box waits for
// its OK like the close box's; a second signal ends all input.
TEST(ProgramSignals, ASaveThatFailsAtTheEndIsToldOnEveryHost) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {"web page", {"--web", "--port", std::to_string(FreePort())}, {}},
      {"window", {"--window"}, {"SDL_VIDEODRIVER=dummy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Device device;
    fs::create_directories(device.InstallFolder() + "/fn_history");
    Running run(device, c.args, c.env);
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.Catches(SIGTERM));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    run.Signal(SIGTERM);
    const std::string told =
        "wordmere: Unable to write out search history, please contact Wordmere Support at "
        "support@wordmere.example.\nHistory Store() returned: 1\n";
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (run.Err().find(told) == std::string::npos && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(run.Err().find(told), std::string::npos) << run.Err();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Finish(), 1);
    EXPECT_TRUE(fs::is_directory(device.InstallFolder() + "/fn_history"));
    EXPECT_TRUE(HostFileExists(device.InstallFolder() + "/fn_default.mwl"));
  }
}

// A run killed outright cannot take its card out; the next start does, so
// the card is "Storage Card" again and not "Storage Card2".
TEST(ProgramSignals, AKilledRunsCardIsTakenOutAtTheNextStart) {
  Device device;
  const std::string card = device.MakeCard("card");
  fs::create_directories(card + "/Quarnel Wordmere Finance");
  {
    Running run(device, {"--card", card, "--headless", "--script", LongScript(device)});
    ASSERT_TRUE(run.Started());
    std::string first;
    ASSERT_TRUE(run.ReadLine(&first));
    run.Signal(SIGKILL);
    EXPECT_EQ(run.Finish(), 128 + SIGKILL);
  }
  ASSERT_TRUE(fs::is_symlink(device.Path() + "/Storage Card"));  // left behind
  const RunResult next = device.Run("state\n", {"--card", card});
  ASSERT_EQ(next.exitCode, 0) << next.err;
  EXPECT_EQ(next.State(0)["historyPath"].text,
            "\\Storage Card\\Quarnel Wordmere Finance\\fn_history");
  EXPECT_FALSE(fs::is_symlink(device.Path() + "/Storage Card"));
  EXPECT_FALSE(fs::exists(device.Path() + "/Storage Card2"));
  // A card that is a folder of the user's own is never taken for one.
  EXPECT_TRUE(fs::is_directory(card + "/Quarnel Wordmere Finance"));
}

}  // namespace
