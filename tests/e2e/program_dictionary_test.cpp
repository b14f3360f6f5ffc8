// The reader on a dictionary of the user's own (--dictionary FILE.qvx): a
// small glossary compiled with qvx, opened instead of the bundled one, with
// a history and a MyWord list of its own.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

// qvx stands beside the program in the build's bin folder.
std::string Qvx() { return fs::path(WORDMERE_PROGRAM).parent_path() / "qvx"; }

const char kGlossary[] =
    "#id: 77\n"
    "#name: Knots\n"
    "#title: Sailor's Knots\n"
    "#about: Sailor's Knots: three knots for the boat.\n"
    "bowline\tA fixed loop at the end of a line.\n"
    "clove hitch\tTwo turns round a post, the end tucked under.\n"
    "reef knot\tJoins two ends of one line round a bundle.\n";

// Compiles the glossary text (written to source) into file with qvx.
bool BuildGlossary(const std::string& text, const std::string& source, const std::string& file) {
  if (!WriteHostFile(source, text)) return false;
  const std::string command = "'" + Qvx() + "' build --text '" + source + "' '" + file + "'";
  return system(command.c_str()) == 0;
}

// Opens the first headword of what is typed and puts it on the MyWord list.
std::string LookUpAndKeep(const std::string& word) {
  return "tap 90 60\ntype " + word + "\ntap 60 81\ntap 170 263\nstate\n";
}
// About from the Help menu, read, then closed.
const std::string kAbout = "tap 58 307\ntap 90 283\nstate\ntap 119 292\n";

class OtherDictionary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(device_.Path().empty());
    const std::string source = device_.Scratch() + "/knots.tsv";
    file_ = device_.Scratch() + "/knots.qvx";
    ASSERT_TRUE(BuildGlossary(kGlossary, source, file_));
  }

  std::string Folder() const { return device_.Path() + "/Dictionaries/knots"; }

  Device device_;
  std::string file_;
};

TEST_F(OtherDictionary, OpensInsteadOfTheBundledOneWithItsOwnHistoryAndList) {
  const RunResult run = device_.Run(LookUpAndKeep("bowline") + kAbout + "shot knots.png\n",
                                    {"--dictionary", file_});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.states.size(), 2u);
  const Json& shown = run.State(0);
  EXPECT_NE(shown["definition"].text.find("A fixed loop"), std::string::npos)
      << shown["definition"].text;
  EXPECT_EQ(shown["wordList"]["count"].Int(), 1);
  EXPECT_EQ(shown["wordListPath"].text, "\\Dictionaries\\knots\\fn_default.mwl");
  EXPECT_EQ(shown["historyPath"].text, "\\Dictionaries\\knots\\fn_history");
  // About tells of this dictionary, from its header.
  const Json& texts = run.State(1)["modalTexts"];
  ASSERT_GE(texts.size(), 3u);
  EXPECT_NE(texts[2].text.find("three knots for the boat"), std::string::npos) << texts[2].text;

  EXPECT_TRUE(HostFileExists(Folder() + "/fn_history"));
  EXPECT_TRUE(HostFileExists(Folder() + "/fn_default.mwl"));
  EXPECT_EQ(ReadHostFile(Folder() + "/knots.qvx"), ReadHostFile(file_));
  EXPECT_FALSE(HostFileExists(device_.InstallFolder() + "/fn_history"));
  EXPECT_FALSE(HostFileExists(device_.InstallFolder() + "/fn_default.mwl"));

  // The bundled dictionary keeps its own, and each is there again next time.
  const RunResult bundled = device_.Run(LookUpAndKeep("bond") + kAbout + "shot bundled.png\n");
  ASSERT_EQ(bundled.exitCode, 0) << bundled.err;
  EXPECT_EQ(bundled.State(0)["wordList"]["count"].Int(), 1);
  EXPECT_EQ(bundled.State(0)["history"].size(), 1u);
  EXPECT_NE(bundled.State(0)["history"][0]["text"].text, shown["history"][0]["text"].text);
  const RunResult again = device_.Run("state\n", {"--dictionary", file_});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(again.State(0)["history"].size(), 1u);
  EXPECT_EQ(again.State(0)["history"][0]["text"].text, shown["history"][0]["text"].text);
  EXPECT_EQ(again.State(0)["wordList"]["entries"][0]["entry"].Int(),
            shown["wordList"]["entries"][0]["entry"].Int());

  // The title along the Lookup page's foot is the dictionary's own.
  Picture knots, finance;
  ASSERT_TRUE(ReadPicture(device_.Scratch() + "/knots.png", &knots));
  ASSERT_TRUE(ReadPicture(device_.Scratch() + "/bundled.png", &finance));
  bool differ = false;
  for (int y = 278; y < 294 && !differ; ++y) {
    for (int x = 0; x < 240 && !differ; ++x) differ = knots.At(x, y) != finance.At(x, y);
  }
  EXPECT_TRUE(differ) << "the foot title is the same for both dictionaries";
}

// The header strings are UTF-8: About and the foot title show their letters
// beyond ASCII as themselves, not as the code page's pairs of bytes.
TEST_F(OtherDictionary, AboutAndTitleShowTheHeadersUtf8) {
  const std::string file = device_.Scratch() + "/accents.qvx";
  ASSERT_TRUE(BuildGlossary("#id: 78\n#name: Accents\n#title: N\u0153uds \u00e9l\u00e9gants\n"
                            "#about: Caf\u00e9 knots \u2014 na\u00efve and s\u00fbr.\n"
                            "bowline\tA fixed loop.\n",
                            device_.Scratch() + "/accents.tsv", file));
  const RunResult run = device_.Run("shot accents.png\n" + kAbout, {"--dictionary", file});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json& texts = run.State(0)["modalTexts"];
  ASSERT_GE(texts.size(), 3u);
  const std::string& about = texts[2].text;
  EXPECT_NE(about.find("\r\n\r\n\r\nCaf\u00e9 knots \u2014 na\u00efve and s\u00fbr."),
            std::string::npos)
      << about;
  EXPECT_EQ(about.find("\u00c3"), std::string::npos) << about;  // no Latin-1 reading

  // Decoded, the title reaches no further than its ASCII spelling ("oe" for
  // its one letter); read byte by byte, its seventeen bytes would.
  const std::string plainFile = device_.Scratch() + "/plain.qvx";
  ASSERT_TRUE(BuildGlossary("#id: 79\n#name: Plain\n#title: Noeuds elegants\nbowline\tA fixed loop.\n",
                            device_.Scratch() + "/plain.tsv", plainFile));
  ASSERT_EQ(device_.Run("shot plain.png\n", {"--dictionary", plainFile}).exitCode, 0);
  Picture accents, ascii;
  ASSERT_TRUE(ReadPicture(device_.Scratch() + "/accents.png", &accents));
  ASSERT_TRUE(ReadPicture(device_.Scratch() + "/plain.png", &ascii));
  auto rightmostText = [](const Picture& p) {
    int right = -1;
    for (int y = 280; y < 294; ++y) {
      for (int x = 0; x < 238; ++x) {
        if (p.At(x, y) != RGB(0, 65, 0) && x > right) right = x;
      }
    }
    return right;
  };
  EXPECT_GT(rightmostText(ascii), 40);
  EXPECT_LE(rightmostText(accents), rightmostText(ascii));
}

// A changed file is taken again; another file of the same name is refused
// while the first still exists, as its history would be read against it.
TEST_F(OtherDictionary, AChangedFileIsRenewedAndAnotherOfTheSameNameRefused) {
  ASSERT_EQ(device_.Run("state\n", {"--dictionary", file_}).exitCode, 0);
  std::string changed = kGlossary;
  changed += "sheet bend\tJoins two lines of different thickness.\n";
  const std::string source = device_.Scratch() + "/knots2.tsv";
  ASSERT_TRUE(BuildGlossary(changed, source, file_));
  const RunResult renewed = device_.Run("tap 90 60\ntype sheet\nstate\n", {"--dictionary", file_});
  ASSERT_EQ(renewed.exitCode, 0) << renewed.err;
  EXPECT_EQ(ReadHostFile(Folder() + "/knots.qvx"), ReadHostFile(file_));

  fs::create_directories(device_.Scratch() + "/other");
  const std::string namesake = device_.Scratch() + "/other/knots.qvx";
  fs::copy_file(file_, namesake);
  const RunResult refused = device_.Run("state\n", {"--dictionary", namesake});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("another dictionary of that name"), std::string::npos)
      << refused.err;
  // Once the first file is gone, the folder goes with the one given.
  fs::remove(file_);
  const RunResult moved = device_.Run("state\n", {"--dictionary", namesake});
  EXPECT_EQ(moved.exitCode, 0) << moved.err;
}

TEST_F(OtherDictionary, AFileThatIsNoDictionaryIsAnError) {
  const std::string junk = device_.Scratch() + "/junk.qvx";
  ASSERT_TRUE(WriteHostFile(junk, "not a dictionary"));
  const RunResult run = device_.Run("state\n", {"--dictionary", junk});
  EXPECT_NE(run.exitCode, 0);
  const RunResult missing = device_.Run("state\n", {"--dictionary", junk + ".gone"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
}

}  // namespace
