// Runs the qvx executable as a user would and checks its output contract.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/testing/temp_folder.h"
#include "tools/qvx/qvx_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Reads the bytes as they are, with no newline conversion. A file that cannot be opened gives an
// empty string, the same as an empty file.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own folder holding words.tsv and the w.qvx the tool built from it. The tests
// rely on the entry numbers of that dictionary: bond 0, caf\xC3\xA9 1, -ism 2, M&#38;A 3 and share
// 4. Adding or changing a word here shifts the indexes, counts and neighbours they expect.
class QvxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    dir_ = temp_.Path();
    // The words stand out of order on purpose of the later checks: -ism comes second here but is
    // entry 2, after the word with the accent, since its hyphen does not put it first. Lines
    // beginning with '#' set header fields; the others are a headword, a TAB and a definition.
    Write("words.tsv",
          "#id: 77\n#name: Test\n#title: Test Title\n#rights: &#169; Us\n#about: About\n"
          "bond\tA loan<br>repaid &amp; paid.\n"
          "-ism\tA suffix.\n"
          "share<sup>2</sup>\tA part.\n"
          "M&#38;A\tMergers.\n"
          "caf\xC3\xA9\tCoffee.\n");
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // dictionary.
    ASSERT_EQ(Qvx({"build", Path("words.tsv"), Path("w.qvx")}).code, 0);
  }

  void Write(const std::string& name, const std::string& text) {
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // tool is run on it.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }

  QvxRun Qvx(const std::vector<std::string>& args) { return RunQvx(args); }

  TempFolder temp_{"qvx_test"};
  fs::path dir_;
};

TEST_F(QvxTest, InfoPrintsEveryKey) {
  QvxRun r = Qvx({"info", Path("w.qvx")});
  EXPECT_EQ(r.code, 0);
  // The whole text is compared, so the order of the keys is part of the contract. A field that was
  // not given still prints its key, followed by a colon and a space.
  EXPECT_EQ(r.out,
            "id: 77\nname: Test\ncount: 5\nheadwords-per-block: 5\ndefinitions-per-block: 5\n"
            "title: Test Title\nrights: &#169; Us\nabout: About\nstring1: \nstring2: \n"
            "string5: \nsupplement-bytes: 0\n");
}

TEST_F(QvxTest, HeadwordsInEntryOrder) {
  QvxRun r = Qvx({"headwords", Path("w.qvx")});
  EXPECT_EQ(r.code, 0);
  // The listing turns the superscript of share<sup>2</sup> into "(2)"; --raw prints the stored
  // markup instead, and is taken before or after the index.
  EXPECT_EQ(r.out, "bond\ncaf\xC3\xA9\n-ism\nM&#38;A\nshare(2)\n");
  EXPECT_EQ(Qvx({"headword", Path("w.qvx"), "4"}).out, "share(2)\n");
  EXPECT_EQ(Qvx({"headword", Path("w.qvx"), "4", "--raw"}).out, "share<sup>2</sup>\n");
  EXPECT_EQ(Qvx({"headword", Path("w.qvx"), "--raw", "4"}).out, "share<sup>2</sup>\n");
}

TEST_F(QvxTest, DefinitionIsExactlyItsBytes) {
  QvxRun r = Qvx({"definition", Path("w.qvx"), "0"});
  EXPECT_EQ(r.code, 0);
  // These are the stored bytes: <br> has become CR LF, &amp; has become '_', and no newline is
  // added at the end. The lookup test below prints the same definition for reading, with a plain
  // newline, a '&' and a closing newline.
  EXPECT_EQ(r.out, "A loan\r\nrepaid _ paid.");
}

TEST_F(QvxTest, FindAndCompare) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // A near result is still a success here, with exit code 0, whereas lookup exits with 1 on a
  // miss. "zzz" gives 5, the number of entries and one past the last index, so a caller cannot
  // take a near number as a valid entry. After "--" the text "--help" is a word to find and does
  // not ask for help.
  const std::vector<Case> cases = {
      {{"find", Path("w.qvx"), "bond"}, "0 exact\n"},
      {{"find", Path("w.qvx"), "-ism"}, "2 exact\n"},   // a text beginning with '-'
      {{"find", Path("w.qvx"), "Bond"}, "0 exact\n"},  // the one headword it equals but for case
      {{"find", Path("w.qvx"), "zzz"}, "5 near\n"},
      {{"find", Path("w.qvx"), "caf\xC3\xA9"}, "1 exact\n"},
      {{"find", Path("w.qvx"), "--", "--help"}, "1 near\n"},
      {{"compare", "a", "b"}, "-1\n"},
      {{"compare", "b", "a"}, "1\n"},
      {{"compare", "bond", "bond"}, "0\n"},
      {{"compare", "-x", "x"}, "1\n"},
  };
  for (const auto& c : cases) {
    QvxRun r = Qvx(c.args);
    EXPECT_EQ(r.code, 0) << c.args[1] << " " << c.args.back();
    EXPECT_EQ(r.out, c.out) << c.args[1] << " " << c.args.back();
  }
}

TEST_F(QvxTest, LookupShowsTheDefinitionOrTheNeighbours) {
  QvxRun hit = Qvx({"lookup", Path("w.qvx"), "bond"});
  EXPECT_EQ(hit.code, 0);
  EXPECT_EQ(hit.out, "bond\nA loan\nrepaid & paid.\n");
  QvxRun miss = Qvx({"lookup", Path("w.qvx"), "coin"});
  EXPECT_EQ(miss.code, 1);
  // "coin" falls between entries 1 and 2, so the mark stands between those two headwords. A miss
  // exits with 1 but still writes its neighbours to standard output.
  EXPECT_NE(miss.out.find("caf\xC3\xA9\n  -> (coin would stand here)\n  -ism"), std::string::npos)
      << miss.out;
}

TEST_F(QvxTest, LookupPastTheLastOfTwoBillionEntries) {
  // The largest count int32_t holds, in blocks of 2,000 headwords and 19,999
  // definitions: just enough bytes follow the tables for every block to end.
  std::string bytes = ReadAll(dir_ / "w.qvx");
  // Bytes 64 and 65 hold, low byte first, the offset of the index header that is overwritten
  // below. The casts keep a byte of 0x80 or more from being extended as a negative number.
  const size_t p = static_cast<uint8_t>(bytes[64]) | static_cast<uint8_t>(bytes[65]) << 8;
  // Low byte first, these are 0x7FFFFFFF = 2147483647 entries, 0x07D0 = 2000 headwords per block
  // and 0x4E1F = 19999 definitions per block. Rounded up, that makes 1,073,742 headword blocks and
  // 107,380 definition blocks.
  const char index[8] = {'\xFF', '\xFF', '\xFF', '\x7F', '\xD0', '\x07', '\x1F', '\x4E'};
  bytes.replace(p, 8, index, 8);
  // The added bytes are zeros, so the headwords read from them are empty and the neighbours
  // expected below are blank lines.
  bytes.resize(10700000);
  Write("big.qvx", bytes);
  // Shows that the new count landed where the reader looks for it; otherwise the lookup below
  // could pass or fail for another reason.
  ASSERT_NE(Qvx({"info", Path("big.qvx")}).out.find("\ncount: 2147483647\n"), std::string::npos);
  QvxRun r = Qvx({"lookup", Path("big.qvx"), "zzz"});
  EXPECT_EQ(r.code, 1);
  // Five neighbours come before the mark and none after it. The count is already the largest
  // int32_t, so a window of neighbours that simply added to the position would overflow.
  EXPECT_EQ(r.out,
            "\"zzz\" is not in the dictionary; nearest headwords:\n"
            "  \n  \n  \n  \n  \n  -> (zzz would stand here)\n");
}

// The contract is 0 for success, 1 for a command that was well formed but could not be done, and 2
// for a wrong command line. An index that is not a number counts as the second kind, and so does
// index 5, one past the last of five entries. A failure with 1 must give exactly one line on
// standard error and nothing on standard output.
TEST_F(QvxTest, ExitCodes) {
  Write("junk.qvx", "not a dictionary");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
  };
  const std::vector<Case> cases = {
      {"no command", {}, 2},
      {"unknown command", {"frobnicate"}, 2},
      {"missing argument", {"info"}, 2},
      {"extra argument", {"definition", Path("w.qvx"), "1", "2"}, 2},
      {"missing file", {"info", Path("none.qvx")}, 1},
      {"not a dictionary", {"headwords", Path("junk.qvx")}, 1},
      {"index not a number", {"headword", Path("w.qvx"), "x1"}, 1},
      {"index out of range", {"definition", Path("w.qvx"), "5"}, 1},
      {"negative index", {"headword", Path("w.qvx"), "-1"}, 1},
      {"tool help", {"--help"}, 0},
      {"command help", {"build", "--help"}, 0},
  };
  for (const auto& c : cases) {
    QvxRun r = Qvx(c.args);
    EXPECT_EQ(r.code, c.code) << c.what;
    if (c.code == 1) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
      EXPECT_TRUE(r.out.empty()) << c.what;
    }
    if (c.code == 0) {
      EXPECT_NE(r.out.find("Usage: qvx"), std::string::npos) << c.what;
    }
  }
}

TEST_F(QvxTest, BuildReportsEveryViolationWithItsLine) {
  Write("bad.tsv", "ok\tfine\nR&D\tx\n#name: a\nwith <b>\tx\nno tab\n");
  Write("more.tsv", "#name: b\nlate\tR&D\n");
  QvxRun r = Qvx({"build", Path("bad.tsv"), Path("more.tsv"), Path("bad.qvx")});
  EXPECT_EQ(r.code, 1);
  const std::string bad = Path("bad.tsv");
  const std::string more = Path("more.tsv");
  EXPECT_NE(r.err.find(bad + ":5: no TAB"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(more + ":1: header key 'name' already given at " + bad + ":3"),
            std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "bad.qvx"));

  // Each line here is laid out correctly, so what remains to report is the text itself. Byte
  // positions count from 0 within the headword or definition: the '<' of "with <b>" is at byte 5,
  // and the '&' of "R&D" at byte 1.
  Write("bad2.tsv", "R&#38D\tx\nwith <b>\tx\nlate\tR&D\n");
  r = Qvx({"build", Path("bad2.tsv"), Path("bad2.qvx")});
  EXPECT_EQ(r.code, 1);
  const std::string bad2 = Path("bad2.tsv");
  EXPECT_NE(r.err.find(bad2 + ":1: headword byte 1:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(bad2 + ":2: headword byte 5:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(bad2 + ":3: definition byte 1:"), std::string::npos) << r.err;
}

TEST_F(QvxTest, BuildReadsSeveralSourcesAsOneAndRepeatsItself) {
  // The title follows an entry and the id comes from the second source, so a header line may stand
  // anywhere in any source. The entries are sorted across both, which puts alpha before zeta.
  Write("a.tsv", "zeta\tlast\n#title: From A\n");
  Write("b.tsv", "#id: 5\nalpha\tfirst\n");
  ASSERT_EQ(Qvx({"build", Path("a.tsv"), Path("b.tsv"), Path("ab.qvx")}).code, 0);
  ASSERT_EQ(Qvx({"build", Path("a.tsv"), Path("b.tsv"), Path("ab2.qvx")}).code, 0);
  // The same sources must give the same bytes, so nothing that changes from run to run, such as
  // the time or the output's name, may go into the file.
  EXPECT_EQ(ReadAll(dir_ / "ab.qvx"), ReadAll(dir_ / "ab2.qvx"));
  QvxRun info = Qvx({"info", Path("ab.qvx")});
  EXPECT_NE(info.out.find("id: 5\n"), std::string::npos);
  EXPECT_NE(info.out.find("title: From A\n"), std::string::npos);
  EXPECT_EQ(Qvx({"headwords", Path("ab.qvx")}).out, "alpha\nzeta\n");
}

TEST_F(QvxTest, BuildNeverOverwritesASource) {
  Write("one.tsv", "a\tb\n");
  Write("two.tsv", "c\td\n");
  // The last argument is the output, so two.tsv stands in that place here and must be refused
  // before it is written to.
  QvxRun r = Qvx({"build", Path("one.tsv"), Path("two.tsv")});  // output forgotten
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(ReadAll(dir_ / "two.tsv"), "c\td\n");
  // A failed build leaves an earlier dictionary whole.
  const std::string before = ReadAll(dir_ / "w.qvx");
  Write("broken.tsv", "x\tR&D\n");
  EXPECT_EQ(Qvx({"build", Path("broken.tsv"), Path("w.qvx")}).code, 1);
  EXPECT_EQ(ReadAll(dir_ / "w.qvx"), before);
}

TEST_F(QvxTest, BuildReplacesNothingItWasNotGiven) {
  Write("words.txt", "a\tb\n");
  Write("target.txt", "keep");
  fs::create_symlink(dir_ / "target.txt", dir_ / "link.qvx");
  // Opening a FIFO for writing can wait for a reader that never comes, so the refusal has to come
  // from looking at the path and not from opening it.
  ASSERT_EQ(mkfifo(Path("fifo.qvx").c_str(), 0644), 0);
  // A hard link is a regular file with a name of its own, so neither its type nor its path shows
  // that it is the source. Only the identity of the file on disk does.
  fs::create_hard_link(dir_ / "words.txt", dir_ / "alias.qvx");
  Write("out.qvx.new", "someone else's");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string error;  // part of the message
  };
  const std::vector<Case> cases = {
      {"a FIFO", {Path("words.tsv"), Path("fifo.qvx")}, 1, "is not a regular file"},
      {"a symbolic link", {Path("words.tsv"), Path("link.qvx")}, 1, "is not a regular file"},
      {"the source under another name", {Path("words.txt"), (dir_ / "." / "words.txt").string()},
       1, "the output is also a source"},
      {"a hard link of the source", {Path("words.txt"), Path("alias.qvx")}, 1,
       "the output is also a source"},
      {"beside a file named like a temporary", {Path("words.tsv"), Path("out.qvx")}, 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"build"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    QvxRun r = Qvx(args);
    EXPECT_EQ(r.code, c.code) << c.what;
    // The empty error text of the last case is found in any string, so that case is judged by its
    // exit code and by the contents compared below.
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
  }
  // A refusal must also leave things as they were: the link is still a link and its target still
  // says "keep". Writing through the link would have changed the target, and renaming over it
  // would have replaced the link.
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.qvx"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.qvx"));
  EXPECT_EQ(ReadAll(dir_ / "target.txt"), "keep");
  EXPECT_EQ(ReadAll(dir_ / "words.txt"), "a\tb\n");
  EXPECT_EQ(ReadAll(dir_ / "out.qvx.new"), "someone else's");
  EXPECT_EQ(ReadAll(dir_ / "out.qvx"), ReadAll(dir_ / "w.qvx"));
}

TEST_F(QvxTest, BuildKeepsTheModeOfTheFileItReplaces) {
  // The mode is 0440, with no write permission. The build still succeeds because renaming over a
  // file needs permission on its folder, not on the file; the new file then has to be given the
  // old one's mode.
  fs::permissions(dir_ / "w.qvx", fs::perms::owner_read | fs::perms::group_read);
  ASSERT_EQ(Qvx({"build", Path("words.tsv"), Path("w.qvx")}).code, 0);
  EXPECT_EQ(fs::status(dir_ / "w.qvx").permissions(),
            fs::perms::owner_read | fs::perms::group_read);
}

TEST_F(QvxTest, AFailedOrKilledBuildLeavesNoTemporary) {
  // A definition that compresses to well over the 1 KiB the shell lets the
  // build write.
  std::string definition;
  // A fixed seed gives the same text in every run. The letters come from the high bits, as the low
  // bits of such a generator repeat quickly. A random choice of 26 letters carries about 4.7 bits,
  // so 10,000 of them cannot shrink much below 5,900 bytes.
  uint32_t seed = 1;
  while (definition.size() < 10000) {
    seed = seed * 1103515245 + 12345;
    definition += static_cast<char>('a' + (seed >> 16) % 26);
  }
  Write("big.tsv", "big\t" + definition + "\n");
  const std::string build = ShellQuote(QVX_BINARY) + " build " + ShellQuote(Path("big.tsv")) +
                            " " + ShellQuote(Path("w.qvx"));
  const std::string before = ReadAll(dir_ / "w.qvx");
  struct Case {
    const char* what;
    std::string shell;
  };
  // An ignored signal stays ignored in the program the shell starts, so in the first case the
  // write returns an error and the tool cleans up on its ordinary failure path. In the second
  // SIGXFSZ arrives, and the temporary has to be removed while the signal is handled.
  const std::vector<Case> cases = {
      {"the write fails", "trap '' XFSZ; ulimit -f 2; " + build},
      {"the size limit's signal ends the build", "ulimit -f 2; " + build},
  };
  for (const auto& c : cases) {
    // The limit is set in a shell of its own and so does not bind the test process. The command is
    // quoted a second time as a whole, because one shell reads it before the inner one does.
    const int status = std::system(("sh -c " + ShellQuote(c.shell) + " 2>/dev/null").c_str());
    EXPECT_NE(status, 0) << c.what;
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(dir_)) names.push_back(item.path().filename());
    std::sort(names.begin(), names.end());
    // The full list of names is compared, so a temporary left behind shows up whatever its random
    // ending is.
    EXPECT_EQ(names, (std::vector<std::string>{"big.tsv", "w.qvx", "words.tsv"})) << c.what;
    EXPECT_EQ(ReadAll(dir_ / "w.qvx"), before) << c.what;
  }
}

TEST_F(QvxTest, PathsReachTheHostByteForByte) {
  // 0xFF never occurs in UTF-8, and 0xC3 needs a continuation byte where '(' stands, so this name
  // cannot survive a conversion to UTF-16 and back. Each bad byte would turn into U+FFFD, the
  // bytes EF BF BD, which is the name checked for below.
  const std::string odd = Path("\xFF\xC3(.qvx");
  ASSERT_EQ(Qvx({"build", Path("words.tsv"), odd}).code, 0);
  EXPECT_EQ(ReadAll(odd), ReadAll(dir_ / "w.qvx"));
  EXPECT_FALSE(fs::exists(Path("\xEF\xBF\xBD\xEF\xBF\xBD(.qvx")));
  QvxRun info = Qvx({"info", odd});
  EXPECT_EQ(info.code, 0);
  EXPECT_EQ(info.out, Qvx({"info", Path("w.qvx")}).out);
}

TEST_F(QvxTest, CheckSummarisesASoundFileAndNamesTheFirstProblem) {
  const std::string whole = ReadAll(dir_ / "w.qvx");
  QvxRun sound = Qvx({"check", Path("w.qvx")});
  EXPECT_EQ(sound.code, 0);
  EXPECT_EQ(sound.out, Path("w.qvx") + ": sound: 5 entries, 1 headword blocks of 5, " +
                           "1 definition blocks of 5, " + std::to_string(whole.size()) + " bytes\n");
  // Cut in its last bytes: the reader reads on with what it has, check does not.
  Write("cut.qvx", whole.substr(0, whole.size() - 3));
  // Three bytes fewer leave all the entries readable but cut into the checksum at the end of the
  // definition stream. A command that only reads therefore succeeds on the same file that check
  // refuses.
  EXPECT_EQ(Qvx({"headwords", Path("cut.qvx")}).code, 0);
  QvxRun cut = Qvx({"check", Path("cut.qvx")});
  EXPECT_EQ(cut.code, 1);
  EXPECT_EQ(cut.err, "qvx: " + Path("cut.qvx") + ": definition stream: its checksum is cut off\n");
  EXPECT_EQ(cut.out, "");
  EXPECT_EQ(Qvx({"check", Path("none.qvx")}).code, 1);
}

TEST_F(QvxTest, AFailedWriteToStandardOutputFails) {
  const std::vector<std::vector<std::string>> cases = {
      {"info", Path("w.qvx")}, {"headwords", Path("w.qvx")}, {"check", Path("w.qvx")}, {"--help"}};
  for (const auto& args : cases) {
    std::string words;
    for (const auto& a : args) words += ShellQuote(a) + " ";
    // Every write to /dev/full fails for lack of space. Output this short can sit in a buffer
    // until the end, so the failure may first appear when it is flushed, and the tool has to look
    // at that result before it chooses its exit code.
    QvxRun r = RunQvxLine(words + ">/dev/full");
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_EQ(r.err, "qvx: write error on standard output\n") << args[0];
  }
}

}  // namespace

TEST_F(QvxTest, UsageErrorsNameTheArgumentAndWhereHelpIs) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string line;
    const char* help;  // the command whose help is offered; "" for the tool's
  };
  const std::string w = Path("w.qvx");
  // Several of the files named here, such as a.tsv and l.mwl, do not exist. The arguments must be
  // judged before any file is opened, or these cases would end with 1 and a message about the
  // file.
  const std::vector<Case> cases = {
      {"no command", {}, "qvx: a command is missing", ""},
      {"unknown command", {"frobnicate"}, "qvx: unknown command 'frobnicate'", ""},
      {"missing file", {"info"}, "qvx: info takes FILE; FILE is missing", "info"},
      {"missing index", {"headword", w},
       "qvx: headword takes FILE INDEX [--raw]; INDEX is missing", "headword"},
      {"one too many", {"definition", w, "1", "2"},
       "qvx: definition takes FILE INDEX; '2' is one argument too many", "definition"},
      {"an unknown option is a text too many", {"headwords", w, "--bogus"},
       "qvx: headwords takes FILE; '--bogus' is one argument too many", "headwords"},
      {"no word to look up", {"lookup", w},
       "qvx: lookup takes [FILE] WORD... [-d NAME] [--json]; WORD is missing", "lookup"},
      {"no output of a build", {"build", Path("a.tsv")},
       "qvx: build takes [--text] SOURCE.tsv [SOURCE.tsv ...] OUT.qvx; OUT.qvx is missing",
       "build"},
      {"no import format", {"import"}, "qvx: import takes a format, dictd, stardict or dsl, first",
       "import"},
      {"an unknown import format", {"import", "babylon", "a", "b"},
       "qvx: import takes a format, dictd, stardict or dsl, first, not 'babylon'", "import"},
      {"a dictd import short of its output", {"import", "dictd", "a.index", "a.dict"},
       "qvx: import takes dictd INDEX DATA OUT.qvx; OUT.qvx is missing", "import"},
      {"the image folder left out", {"page", w, "0", "--image-folder"},
       "qvx: --image-folder takes a folder, and none was given", "page"},
      {"the image folder twice", {"page", w, "0", "--image-folder", "a", "--image-folder=b"},
       "qvx: --image-folder is given twice", "page"},
      {"the dictionary left out", {"mywords", Path("l.mwl"), "--dictionary"},
       "qvx: --dictionary takes a dictionary file (FILE.qvx), and none was given", "mywords"},
  };
  for (const Case& c : cases) {
    QvxRun r = Qvx(c.args);
    EXPECT_EQ(r.code, 2) << c.what;
    const std::string help = *c.help ? std::string("qvx ") + c.help + " --help" : "qvx --help";
    // Standard error is compared whole: one line for the mistake and one for where help is, with
    // nothing before or after. Changing the wording of a message or of a command's usage means
    // changing it here too.
    EXPECT_EQ(r.err, c.line + "\nTry '" + help + "'.\n") << c.what;
    EXPECT_EQ(r.out, "") << c.what;
  }
}

TEST_F(QvxTest, HelpIsWholeSentencesWrappedToTheWidth) {
  for (const char* width : {"50", "80"}) {
    // The empty string stands for the tool's own overview, the others for the help of one command.
    for (const std::string& command : {std::string(), std::string("lookup"),
                                       std::string("mywords"), std::string("build")}) {
      const std::string words =
          command.empty() ? "--help" : ShellQuote(command) + " --help";
      QvxRun r = RunQvxLine(words + " ", std::string("COLUMNS=") + width);
      // The width reaches the tool through the COLUMNS variable, so the result does not depend on
      // the terminal the tests run in.
      EXPECT_EQ(r.code, 0) << command;
      std::istringstream lines(r.out);
      std::string line;
      while (std::getline(lines, line)) {
        // The length is counted in bytes, which equals the columns as long as the help is plain
        // ASCII.
        EXPECT_LE(line.size(), std::stoul(width)) << command << ": " << line;
      }
      // The overview's summaries end their sentences: no line of it stops
      // a description midway and carries on in the next command's usage.
      if (command.empty()) {
        std::istringstream again(r.out);
        std::string previous;
        bool inDescription = false;
        while (std::getline(again, line)) {
          // Indentation tells the two kinds of line apart: two to five spaces begin a command's
          // usage, six or more its description. When a usage line comes straight after a
          // description, the line before it must end with a full stop. A blank line between them
          // resets inDescription, and nothing is then checked.
          const bool usage = line.rfind("  ", 0) == 0 && line.rfind("      ", 0) != 0;
          if (usage && inDescription) {
            EXPECT_TRUE(!previous.empty() && previous.back() == '.') << previous;
          }
          inDescription = line.rfind("      ", 0) == 0;
          previous = line;
        }
      }
    }
  }
}
