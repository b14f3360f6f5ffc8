// The user's own device folder: the program run with no --device, its
// XDG_DATA_HOME pointed at a temporary folder, as a new user and then again.

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kInstall = "/Program Files/Quarnel/Wordmere/Finance";
const std::string kDictionary = kInstall + "/Kestrel_Finance.qvx";
const std::string kPictures = kInstall + "/pr_img";
const std::string kHistory = kInstall + "/fn_history";
const std::string kList = kInstall + "/fn_default.mwl";
// Types "bond", opens its first headword and puts it on the MyWord list.
const std::string kLookUpAndKeep = "tap 90 60\ntype bond\ntap 60 81\ntap 170 263\nstate\n";

class FirstRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(home_.Path().empty()); }

  std::string Data() const { return home_.Path() + "/data"; }
  std::string UserDevice() const { return Data() + "/wordmere/device"; }

  // Runs the program on the headless host with the script, no --device and
  // XDG_DATA_HOME set to Data().
  RunResult Run(const std::string& script) {
    std::vector<std::string> env = {"XDG_DATA_HOME=" + Data()};
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.push_back(*e);
    }
    const std::string stem = home_.Path() + "/run" + std::to_string(++runs_);
    return RunProgram({}, script, stem, home_.Path(), &env);
  }

  RunResult RunOk(const std::string& script) { return ExpectSuccess(Run(script)); }

  TempFolder home_{"first_run"};
  int runs_ = 0;
};

TEST_F(FirstRun, MakesTheUsersDeviceFolderFromTheBundledOne) {
  ASSERT_FALSE(fs::exists(Data()));
  const RunResult run = RunOk("state\n");
  EXPECT_EQ(run.Last()["visiblePage"].text, "lookup");
  EXPECT_EQ(ReadHostFile(UserDevice() + kDictionary),
            ReadHostFile(WORDMERE_DEVICE_DIR + kDictionary));
  EXPECT_EQ(ReadHostFile(UserDevice() + "/registry.txt"),
            ReadHostFile(std::string(WORDMERE_DEVICE_DIR) + "/registry.txt"));
  size_t pictures = 0;
  for (const auto& picture : fs::directory_iterator(WORDMERE_DEVICE_DIR + kPictures)) {
    ++pictures;
    const std::string name = picture.path().filename().string();
    EXPECT_EQ(ReadHostFile(UserDevice() + kPictures + "/" + name),
              ReadHostFile(picture.path().string()))
        << name;
  }
  EXPECT_GT(pictures, 0u);
  // What the run wrote went to the user's folder, not the build's.
  EXPECT_TRUE(HostFileExists(UserDevice() + kHistory));
  EXPECT_FALSE(fs::exists(UserDevice() + ".new"));
}

TEST_F(FirstRun, ALaterStartKeepsTheHistoryAndTheList) {
  const RunResult first = RunOk(kLookUpAndKeep);
  const Json& kept = first.Last();
  ASSERT_EQ(kept["wordList"]["count"].Int(), 1);
  ASSERT_GE(kept["history"].size(), 1u);
  const std::string history = ReadHostFile(UserDevice() + kHistory);
  const std::string list = ReadHostFile(UserDevice() + kList);

  const RunResult second = RunOk("state\n");
  const Json& state = second.Last();
  EXPECT_EQ(state["wordList"]["count"].Int(), 1);
  EXPECT_EQ(state["wordList"]["entries"][0]["entry"].Int(), kept["currentEntry"].Int());
  ASSERT_EQ(state["history"].size(), kept["history"].size());
  EXPECT_EQ(state["history"][0]["text"].text, kept["history"][0]["text"].text);
  EXPECT_EQ(ReadHostFile(UserDevice() + kHistory), history);
  EXPECT_EQ(ReadHostFile(UserDevice() + kList), list);
}

// The user's copy stands for an older dictionary when its size or time
// differs from the bundled file's: the bundled one and its pictures replace
// it, and the user's history and list stay byte for byte.
TEST_F(FirstRun, ANewerDictionaryReplacesOnlyTheDictionaryAndItsPictures) {
  RunOk(kLookUpAndKeep);
  const std::string history = ReadHostFile(UserDevice() + kHistory);
  const std::string list = ReadHostFile(UserDevice() + kList);
  ASSERT_FALSE(history.empty());
  ASSERT_FALSE(list.empty());
  const std::string bundledDictionary = ReadHostFile(WORDMERE_DEVICE_DIR + kDictionary);

  struct Case {
    const char* name;
    bool sameSize;  // the old copy has the bundled file's size, only its time differs
  };
  for (const Case& c : {Case{"other size", false}, Case{"same size, older", true}}) {
    SCOPED_TRACE(c.name);
    std::string old = bundledDictionary;
    if (c.sameSize) {
      old[old.size() / 2] ^= 0x5A;
    } else {
      old.resize(old.size() / 3);
    }
    ASSERT_TRUE(WriteHostFile(UserDevice() + kDictionary, old));
    const auto bundledTime = fs::last_write_time(WORDMERE_DEVICE_DIR + kDictionary);
    fs::last_write_time(UserDevice() + kDictionary, bundledTime - std::chrono::hours(24));
    const fs::path pictures = UserDevice() + kPictures;
    const fs::path first = *fs::directory_iterator(pictures);
    ASSERT_TRUE(WriteHostFile(first.string(), "not a picture"));
    ASSERT_TRUE(WriteHostFile((pictures / "999.bmp").string(), "a picture no longer bundled"));

    const RunResult run = RunOk("state\n");
    EXPECT_EQ(ReadHostFile(UserDevice() + kDictionary), bundledDictionary);
    EXPECT_EQ(ReadHostFile(first.string()),
              ReadHostFile(WORDMERE_DEVICE_DIR + kPictures + "/" + first.filename().string()));
    EXPECT_FALSE(fs::exists(pictures / "999.bmp"));
    EXPECT_EQ(ReadHostFile(UserDevice() + kHistory), history);
    EXPECT_EQ(ReadHostFile(UserDevice() + kList), list);
    EXPECT_EQ(run.Last()["wordList"]["count"].Int(), 1);
  }
}

// A user's copy that is current is left alone, pictures and all.
TEST_F(FirstRun, ACurrentDictionaryIsLeftAlone) {
  RunOk("state\n");
  const fs::path extra = UserDevice() + kPictures + "/999.bmp";
  ASSERT_TRUE(WriteHostFile(extra.string(), "the user's own"));
  RunOk("state\n");
  EXPECT_EQ(ReadHostFile(extra.string()), "the user's own");
}

}  // namespace
