// The importers as a user runs them: Debian's dictd databases reflowed (each
// test skipped when its package is missing), and small sources written here
// or committed in testdata/ for DSL, StarDict synonyms and --title.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "tools/qvx/qvx_run.h"

namespace {

namespace fs = std::filesystem;

// Gives each test files in a temporary folder and reads results back through the tool's own
// commands. GoogleTest makes a new fixture object for each test, so names such as "e.qvx" can be
// used again.
class ReflowImportTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return (fs::path(temp_.Path()) / name).string(); }
  void Write(const std::string& name, const std::string& bytes) {
    // Binary mode and a std::string keep NUL bytes and line ends as given, which the StarDict
    // files need.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // The page of word's entry, without its heading.
  std::string Page(const std::string& file, const std::string& word) {
    // The output up to its first space is what the page command takes to pick the entry.
    const std::string found = RunQvx({"find", file, word}).out;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and this function returns a
    // string. A miss is recorded and the page is still asked for.
    EXPECT_NE(found.find(" exact"), std::string::npos) << word << ": " << found;
    return RunQvx({"page", file, found.substr(0, found.find(' ')), "--no-heading"}).out;
  }
  std::string Info(const std::string& file) { return RunQvx({"info", file}).out; }

  TempFolder temp_{"qvx_reflow_import_test"};
};

// ---- Debian's databases --------------------------------------------------

struct Database {
  const char* name;     // /usr/share/dictd/NAME.index
  const char* package;
  const char* title;
  const char* word;
  // Substrings that must each occur. One that spans several words without a <br> also proves that
  // the source's line breaks there were joined.
  std::vector<const char*> shows;    // in the page, as markup
  // Each row lists "{", so a reference left in its braces fails the test. The "<body>" entries
  // fail when the repeated headword is still the first line.
  std::vector<const char*> absent;   // not in it
};

TEST_F(ReflowImportTest, DebianDatabasesReadAsParagraphs) {
  // In freedict-eng-deu the page does begin with the headword: its first line goes on with the
  // pronunciation, so it is more than a repetition and stays.
  const Database databases[] = {
      {"wn", "dict-wn", "WordNet (r) 3.0 (2006)", "new york",
       {"<body>n 1: the largest city in New York State and in the United States; located in "
        "southeastern New York",
        "[syn: <b>New York</b>, <b>New York City</b>, <b>Greater New York</b>]<br>2: a Mid-Atlantic"},
       {"{", "<body>new york", "<body>New York"}},
      {"gcide", "dict-gcide", "The Collaborative International Dictionary of English v.0.48",
       "Bank(2)",
       {"cf. Icel. bakki. See <b>Bench</b>.]<br>1. A mound, pile, or ridge of earth, raised above "
        "the surrounding level;",
        "<br>(a) The face of the coal at which miners are working.<br>(b) A deposit"},
       {"{", "earth,<br>"}},
      {"foldoc", "dict-foldoc", "The Free On-line Dictionary of Computing (19 January 2023)", "bit",
       {"<body>&lt;unit&gt; (b) <b>binary</b> digit.<br>The unit of information; the amount of "
        "information obtained by asking a yes-or-no question;",
        "See also <b>flag</b>, <b>trit</b>, <b>mode bit</b>"},
       {"{", "<body>bit"}},
      {"jargon", "dict-jargon", "The Jargon File (version 4.4.7, 29 Dec 2003)", "foo",
       {"<body>/foo/<br>1. interj. Term of disgust.<br>2. [very common] Used very generally as a "
        "sample name for absolutely anything",
        "list of <b>metasyntactic variable</b>s"},
       {"{", "<body>foo"}},
      {"freedict-eng-deu", "dict-freedict-eng-deu",
       "English - German Ding/FreeDict dictionary ver. 1.9-fd1", "new york",
       {"<body>New York /nj\xCB\x88u\xCB\x90 j\xCB\x88\xC9\x94\xCB\x90k/",
        "<br>New York [geogr.]<br>Note: US-Bundesstaat; Hauptstadt: Albany<br>Note: state of the "
        "US"},
       {"{"}},
      {"freedict-deu-eng", "dict-freedict-deu-eng",
       "German - English Ding/FreeDict dictionary ver. 1.9-fd1", "Hund(2)",
       {"\"einen Hund abrichten\" - train a dog<br>\"die Hunde loslassen\"",
        "see: <b>Hunde</b>, <b>Haushund</b>"},
       {"{"}},
  };
  int imported = 0;
  for (const Database& d : databases) {
    SCOPED_TRACE(d.name);
    const std::string index = std::string("/usr/share/dictd/") + d.name + ".index";
    const std::string data = std::string("/usr/share/dictd/") + d.name + ".dict.dz";
    if (!fs::exists(index) || !fs::exists(data)) continue;  // the package is not installed
    // Counted so that the test runs on whichever databases are there, and is reported as skipped
    // when none is.
    ++imported;
    const std::string out = Path(std::string(d.name) + ".qvx");
    QvxRun r = RunQvx({"import", "dictd", index, data, out});
    // Ends the test on failure, since the checks below read the file this import writes.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(RunQvx({"check", out}).code, 0);
    const std::string info = Info(out);
    // The newlines on both sides make the match a whole line, so a longer title that merely
    // contains this one fails.
    EXPECT_NE(info.find(std::string("\ntitle: ") + d.title + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\nrights: &copy; "), std::string::npos) << info;
    const std::string page = Page(out, d.word);
    for (const char* s : d.shows) EXPECT_NE(page.find(s), std::string::npos) << s << "\n" << page;
    for (const char* s : d.absent) EXPECT_EQ(page.find(s), std::string::npos) << s << "\n" << page;
    // Removed before the next round, so the outputs do not pile up in the temporary folder.
    fs::remove(out);
  }
  if (imported == 0) GTEST_SKIP() << "none of dict-wn, dict-gcide, dict-foldoc, dict-jargon, "
                                     "dict-freedict-eng-deu, dict-freedict-deu-eng is installed";
}

// ---- DSL --------------------------------------------------------------------

std::string Sample() {
  // A sample that cannot be opened gives an empty string here, and the failure shows up in the
  // import.
  std::ifstream in(std::string(QVX_TESTDATA) + "/sample.dsl", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compresses in a single deflate call: the whole input is set at once and Z_FINISH needs the
// output buffer to hold the result.
std::string Gzip(const std::string& bytes) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  // The extra 256 bytes leave room for the header, the trailer and input that does not shrink.
  std::string out(bytes.size() + 256, '\0');
  // zlib declares next_in without const by default, but deflate does not write to its input.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  // Cuts the unused end of the buffer, whose zero bytes would otherwise follow the gzip data.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST_F(ReflowImportTest, DslImportsPlainAndZippedWithItsName) {
  Write("s.dsl", Sample());
  Write("s.dsl.dz", Gzip(Sample()));
  // Both forms must give the same results, so one set of checks runs on each.
  for (const char* file : {"s.dsl", "s.dsl.dz"}) {
    SCOPED_TRACE(file);
    const std::string out = Path(std::string(file) + ".qvx");
    QvxRun r = RunQvx({"import", "dsl", Path(file), out});
    ASSERT_EQ(r.code, 0) << r.err;
    // Two cards make four entries because a card can have several headwords; the four are listed
    // by the headwords command below.
    EXPECT_NE(r.out.find(": 4 entries from 2 read\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1 data fields the reader cannot show left out"), std::string::npos) << r.out;
    EXPECT_EQ(RunQvx({"check", out}).code, 0);
    EXPECT_NE(Info(out).find("\ntitle: Sample English-German\n"), std::string::npos);
    EXPECT_EQ(RunQvx({"headwords", out}).out, "color\ncolour\nflag\nwave\n");
    const std::string page = Page(out, "color");
    // "banner" is not among the headwords and is still bold, so a reference is marked whether or
    // not its entry exists.
    EXPECT_NE(page.find("see <b>flag</b> and <b>banner</b>"), std::string::npos) << page;
    EXPECT_NE(page.find("<font size=\"2\">a bright colour"), std::string::npos) << page;
    // The two spellings are separate entries with the same page.
    EXPECT_EQ(page, Page(out, "colour"));
  }
  // Here the option comes before the format word, and its title takes the place of the name in the
  // source.
  QvxRun titled = RunQvx({"import", "--title", "My Sample", "dsl", Path("s.dsl"), Path("t.qvx")});
  ASSERT_EQ(titled.code, 0) << titled.err;
  EXPECT_NE(Info(Path("t.qvx")).find("\ntitle: My Sample\nrights: \n"), std::string::npos)
      << Info(Path("t.qvx"));
}

TEST_F(ReflowImportTest, BadDslAndArgumentsSayWhy) {
  // A header and no entry. The exit code is 1 for a source that cannot be imported and 2, further
  // down, for a wrong command line.
  Write("empty.dsl", "#NAME \"Nothing\"\n\n");
  QvxRun r = RunQvx({"import", "dsl", Path("empty.dsl"), Path("e.qvx")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no card"), std::string::npos) << r.err;
  // A failed import must not leave an output file behind.
  EXPECT_FALSE(fs::exists(Path("e.qvx")));
  Write("bad.dsl.dz", "\x1f\x8b\x08\x00garbage");
  EXPECT_EQ(RunQvx({"import", "dsl", Path("bad.dsl.dz"), Path("e.qvx")}).code, 1);
  // The output path is missing.
  EXPECT_EQ(RunQvx({"import", "dsl", Path("empty.dsl")}).code, 2);
  // The option stands last, with no value after it.
  QvxRun title = RunQvx({"import", "dsl", Path("empty.dsl"), Path("e.qvx"), "--title"});
  EXPECT_EQ(title.code, 2);
  EXPECT_NE(title.err.find("--title takes"), std::string::npos) << title.err;
  EXPECT_EQ(RunQvx({"import", "dsl", Path("empty.dsl"), Path("empty.dsl")}).code, 1);
}

// ---- StarDict --------------------------------------------------------------

std::string BigEndian32(uint32_t v) {
  std::string s(4, '\0');
  // The shifts are 24, 16, 8 and 0, so the highest byte comes first: 7 gives the bytes 0, 0, 0, 7.
  for (int k = 0; k < 4; ++k) s[k] = static_cast<char>(v >> (24 - 8 * k));
  return s;
}

TEST_F(ReflowImportTest, StardictSynonymsLeadToTheirWordAndTheIfoNamesIt) {
  // One wrapped line is far below the 20 that FillWidth asks for, so the width is 0 and this line
  // break is expected to survive as a <br>.
  const std::string run = "to move swiftly on foot\nso that both feet leave the ground {sprint}";
  const std::string walk = "to move on foot";
  Write("d.ifo",
        "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\nsynwordcount=3\nbookname=Moves\n"
        "sametypesequence=m\ndescription=Ways to move.<br>Released to the public domain.\n"
        "website=http://example.org\n");
  // An index record is the word, a NUL, its offset and its size: run has 0 and 67, walk has 67 and
  // 15. The explicit lengths 4 and 5 keep the NUL, where a plain literal would stop before it.
  Write("d.idx", std::string("run\0", 4) + BigEndian32(0) + BigEndian32(static_cast<uint32_t>(run.size())) +
                     std::string("walk\0", 5) + BigEndian32(static_cast<uint32_t>(run.size())) +
                     BigEndian32(static_cast<uint32_t>(walk.size())));
  Write("d.dict", run + walk);
  // A synonym record ends with the position of its word in the index, counted from 0: ran leads to
  // run and walked to walk. There is no word 7, so gone is the one skipped.
  Write("d.syn", std::string("ran\0", 4) + BigEndian32(0) + std::string("walked\0", 7) + BigEndian32(1) +
                     std::string("gone\0", 5) + BigEndian32(7));
  QvxRun r = RunQvx({"import", "stardict", Path("d.ifo"), Path("d.qvx")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("  2 synonyms (.syn) as entries of their word's text\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  1 synonyms skipped"), std::string::npos) << r.out;
  EXPECT_EQ(RunQvx({"check", Path("d.qvx")}).code, 0);
  EXPECT_EQ(RunQvx({"headwords", Path("d.qvx")}).out, "ran\nrun\nwalk\nwalked\n");
  // A synonym shows its word's whole text.
  EXPECT_EQ(Page(Path("d.qvx"), "ran"), Page(Path("d.qvx"), "run"));
  EXPECT_NE(Page(Path("d.qvx"), "ran").find("<body>to move swiftly on foot<br>so that both feet "
                                            "leave the ground <b>sprint</b>"),
            std::string::npos);
  const std::string info = Info(Path("d.qvx"));
  // The <br> of the description is a line break in about, the website follows after a blank line,
  // and rights takes just the sentence on the public domain.
  EXPECT_NE(info.find("\ntitle: Moves\nrights: &copy; Released to the public domain.\n"
                      "about: Ways to move.\nReleased to the public domain.\n\nhttp://example.org\n"),
            std::string::npos)
      << info;
}

}  // namespace
