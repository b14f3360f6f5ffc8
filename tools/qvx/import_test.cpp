// The importers, `qvx build --text` and `qvx lookup`, run as a user would,
// on small dictionaries of each format written by the tests.

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "tools/qvx/import.h"
#include "tools/qvx/index_set.h"
#include "tools/qvx/testing/dictzip_fixture.h"
#include "tools/qvx/qvx_run.h"

namespace {

namespace fs = std::filesystem;

// ---- the text conversions ---------------------------------------------------

TEST(PlainToMarkup, EscapesAndBreaks) {
  // literal decides whether a backslash followed by the letter n is a line break: the third row
  // turns it into one, the fourth leaves both characters as they are. The second row shows that
  // runs of blanks collapse and that a final newline adds no break.
  struct Case {
    const char* in;
    bool literal;
    const char* out;
  } cases[] = {
      {"a & b < c > d", false, "a &amp; b &lt; c &gt; d"},
      {"  first line  \n   second\tline\n\n third\n", false, "first line<br>second line<br><br>third"},
      {"one\\ntwo \\n three", true, "one<br>two<br>three"},
      {"one\\ntwo", false, "one\\ntwo"},
      {"cr\r\nlf", false, "cr<br>lf"},
  };
  for (const Case& c : cases) EXPECT_EQ(qvx::PlainToMarkup(c.in, c.literal), c.out) << c.in;
}

// The rows cover what is dropped (attributes, spans, scripts, comments), what is renamed (strong
// to b, em to i), and what is mended: an unclosed tag is closed, a nested sup is flattened, and an
// unknown entity has its ampersand escaped so that it shows as typed.
TEST(HtmlToMarkup, KeepsWhatTheReaderShowsAndReducesTheRest) {
  // newlines keeps a source line break as a break instead of a space, and xdxf turns on the k, ex
  // and tr tags; the rows with "line\nnext" differ in the first flag alone.
  struct Case {
    const char* in;
    bool newlines;
    bool xdxf;
    const char* out;
  } cases[] = {
      {"<p>A <B class=x>bold</B> <span style='c'>word</span></p><p>next</p>", false, false,
       "A <b>bold</b> word<br>next"},
      {"<strong>s</strong><em>e</em><u>u</u>x<br/>y<br >z", false, false,
       "<b>s</b><i>e</i><u>u</u>x<br>y<br>z"},
      {"caf&eacute; &#233; &#x263A; &amp; &lt; &bogus; 1 < 2", false, false,
       "caf\xC3\xA9 \xC3\xA9 \xE2\x98\xBA &amp; &lt; &amp;bogus; 1 &lt; 2"},
      {"x<sup>2<sup>3</sup></sup> <script>no()</script>ok<!-- c -->", false, false,
       "x<sup>23</sup> ok"},
      {"<b>open", false, false, "<b>open</b>"},
      {"line\nnext", true, false, "line<br>next"},
      {"line\nnext", false, false, "line next"},
      {"<k>cat</k> <ex>the cat sat</ex> <tr>k&#230;t</tr>", false, true,
       "<b>cat</b> <i>the cat sat</i> k\xC3\xA6t"},
  };
  for (const Case& c : cases) EXPECT_EQ(qvx::HtmlToMarkup(c.in, c.newlines, c.xdxf), c.out) << c.in;
}

// Byte 92 is a right single quote in Windows-1252, U+2019, which is E2 80 99 in UTF-8; E9 becomes
// C3 A9. The pair C3 A9 already in the text is valid and must not be converted again. The second
// call finds nothing to do, so a repaired text stays as it is.
TEST(RepairUtf8, ReadsStrayBytesAsWindows1252) {
  std::string t = "ok \x92s caf\xE9 \xC3\xA9";
  EXPECT_TRUE(qvx::RepairUtf8(&t));
  EXPECT_EQ(t, "ok \xE2\x80\x99s caf\xC3\xA9 \xC3\xA9");
  EXPECT_FALSE(qvx::RepairUtf8(&t));
}

// ---- fixtures -------------------------------------------------------------

std::string Base64(uint64_t v) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  // Writes the number as dictd indexes do, most significant digit first and without padding: 100
  // is 1 * 64 + 36, so "Bk". The test at the bottom of the loop makes zero come out as "A" rather
  // than as an empty string.
  do {
    s.insert(s.begin(), kDigits[v % 64]);
    v /= 64;
  } while (v > 0);
  return s;
}

// The braces make a string of exactly four characters, so zero bytes are kept: 258 gives 00 00 01
// 02.
std::string BigEndian32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A gzip file of one member: head, then `zeros` zero bytes (never held
// whole), then tail.
std::string Gzip(const std::string& head, size_t zeros = 0, const std::string& tail = "") {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  // Level 1 is enough, since only the inflated size matters to the tests.
  deflateInit2(&z, 1, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out;
  const std::string block(1 << 20, '\0');
  auto feed = [&](const char* data, size_t n, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(n);
    char buffer[1 << 16];
    // A full output buffer means deflate may have more to give, so it is called again until it
    // leaves room. On the last feed this also brings out the end of the stream.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(head.data(), head.size(), Z_NO_FLUSH);
  // Feeds the same 1 MiB block again and again, the last time only as much as is left, so 256 MiB
  // of zeros cost the test a single block.
  for (size_t left = zeros; left > 0;) {
    const size_t n = std::min(left, block.size());
    feed(block.data(), n, Z_NO_FLUSH);
    left -= n;
  }
  // Called even when tail is empty, because Z_FINISH is what completes the gzip member.
  feed(tail.data(), tail.size(), Z_FINISH);
  deflateEnd(&z);
  return out;
}

// Runs qvx with each of args as one argument, as RunQvx does, and gives its
// peak resident memory in KiB too. Under AddressSanitizer the memory it
// keeps back from reuse is kept small, so that the peak is the program's.
QvxRun RunQvxMeasured(const std::vector<std::string>& args, long* peakKiB) {
  QvxRun run;
  char outPath[] = "/tmp/qvx_out_XXXXXX", errPath[] = "/tmp/qvx_err_XXXXXX";
  // Output goes to files rather than pipes: the parent only waits, and a child filling a pipe that
  // nobody reads would never end. mkstemp writes the chosen names back into the two arrays.
  const int outFd = mkstemp(outPath), errFd = mkstemp(errPath);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, 1);
    dup2(errFd, 2);
    const char* asan = getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":quarantine_size_mb=8").c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(QVX_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QVX_BINARY, argv.data());
    // Reached only when execv fails. _exit leaves without running the exit handlers or flushing
    // the buffers copied from the test process.
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 reports the usage of this one child. The totals getrusage gives for children would carry
  // the largest peak over from earlier runs.
  wait4(pid, &status, 0, &usage);
  *peakKiB = usage.ru_maxrss;
  // A child ended by a signal has no exit code and gives -1, which matches no code a test expects.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto slurp = [](const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  run.out = slurp(outPath);
  run.err = slurp(errPath);
  close(outFd);
  close(errFd);
  std::remove(outPath);
  std::remove(errPath);
  return run;
}

// Runs qvx on a pseudo-terminal; what it wrote there.
std::string RunOnTerminal(const std::vector<std::string>& args, bool noColor) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    // Set or removed explicitly, so the outcome does not depend on the environment the tests are
    // started from.
    if (noColor) {
      setenv("NO_COLOR", "1", 1);
    } else {
      unsetenv("NO_COLOR");
    }
    std::vector<char*> argv{const_cast<char*>(QVX_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QVX_BINARY, argv.data());
    _exit(127);
  }
  std::string out;
  char buffer[4096];
  // Read to the end before waiting, or a child with much to say could block on a full terminal
  // buffer. Once the child has gone, the read on the master returns an error or 0, and either ends
  // the loop.
  ssize_t n;
  while ((n = read(master, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

// Gives each test a folder of its own, with small source dictionaries written on demand and Path
// to name the files in it. Google Test makes a new object for every test, so nothing written by
// one is seen by another.
class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test writes its files
    // relative to an empty path.
    ASSERT_FALSE(temp_.Path().empty());
    dir_ = temp_.Path();
  }
  void Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before qvx is run on it. An existing file is replaced.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }

  // A dictd database: two entries under "bank", one of them listed twice,
  // a headword too long to keep, the database's short name, and an entry
  // long enough to span several chunks of the data.
  void WriteDictd(bool zipped) {
    const std::string texts[] = {
        "00-database-short\n     Test Words\n",
        "bank\n   A slope\n   beside water.\n",
        "bank\n   A place for money & <coins>.\n",
        std::string(250, 'x') + "\n   Too long to keep.\n",
        "Zeta\n   The sixth letter of the Greek alphabet, written after epsilon and before "
        "eta; also a unit of measure in some old texts.\n"};
    std::string data;
    // The offset and length of each text within data, noted as the texts are joined, so the index
    // lines cannot drift from the data when a text is edited.
    std::vector<std::pair<uint64_t, uint64_t>> at;
    for (const auto& t : texts) {
      at.emplace_back(data.size(), t.size());
      data += t;
    }
    auto line = [&](const std::string& word, int k) {
      return word + "\t" + Base64(at[k].first) + "\t" + Base64(at[k].second) + "\n";
    };
    // Six lines in all. The second "bank" range is a homograph, while the repeated first one has
    // the same word and range and must merge.
    Write("t.index", line("00-database-short", 0) + line("bank", 1) + line("bank", 2) +
                         line("bank", 1) + line(std::string(250, 'x'), 3) + line("Zeta", 4));
    // With chunks of 48 bytes the Zeta entry runs over several, so reading it whole means joining
    // the pieces of more than one chunk.
    Write(zipped ? "t.dict.dz" : "t.dict", zipped ? MakeDictzip(data, 48) : data);
  }

  // Two StarDict dictionaries: one with a type sequence and its data in
  // dictzip, one with a type byte before every field.
  void WriteStardict() {
    std::string dict = "A fruit & <red>";
    std::string dict2 = "A company";
    Write("s.ifo", "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\nbookname=Fruit\n"
                   "sametypesequence=m\n");
    // The index lists the words in the opposite order to their data: "Apple" has the 9 bytes from
    // 15, "apple" the 15 bytes from 0. The explicit lengths keep the NUL after each word, which a
    // plain literal would lose.
    Write("s.idx", std::string("Apple\0", 6) + BigEndian32(15) + BigEndian32(9) +
                       std::string("apple\0", 6) + BigEndian32(0) + BigEndian32(15));
    // Chunks of 8 bytes make both definitions cross a chunk boundary.
    Write("s.dict.dz", MakeDictzip(dict + dict2, 8));

    auto field = [](char type, const std::string& text) { return type + text + '\0'; };
    // One record with every way a field can end: NUL-terminated text around an upper-case field
    // whose size, 3, precedes its bytes. If that size were misread, the fields after it would be
    // lost or garbled.
    std::string record = field('h', "<p>A <b>small</b> <span class=x>animal</span></p><p>caf&eacute;</p>") +
                         field('t', "kat") + "W" + BigEndian32(3) + "abc" +
                         field('g', "<i>pango</i>\nline") +
                         field('x', "<k>cat</k> <ex>the cat sat</ex>");
    Write("m.ifo", "StarDict's dict ifo file\nversion=3.0.0\nwordcount=1\nbookname=Mixed\n");
    Write("m.idx", std::string("cat\0", 4) + BigEndian32(0) + BigEndian32(static_cast<uint32_t>(record.size())));
    Write("m.dict", record);
  }

  TempFolder temp_{"qvx_import_test"};
  fs::path dir_;
};

TEST_F(ImportTest, DictdNumbersHomographsSkipsLongHeadwordsAndReadsChunks) {
  for (bool zipped : {true, false}) {
    SCOPED_TRACE(zipped ? "dictzip" : "plain data");
    WriteDictd(zipped);
    QvxRun r = RunQvx({"import", "dictd", Path("t.index"), Path(zipped ? "t.dict.dz" : "t.dict"),
                       Path("t.qvx")});
    ASSERT_EQ(r.code, 0) << r.err;
    // Of the six lines, one gives the database's name, one merges and one has a headword that is
    // too long, which leaves three.
    EXPECT_NE(r.out.find(": 3 entries from 6 read\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  2 numbered as homographs"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1 merged"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  1 skipped: headword over 199 bytes"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("H 3 headwords a block, D "), std::string::npos) << r.out;
    EXPECT_EQ(RunQvx({"check", Path("t.qvx")}).code, 0);
    EXPECT_EQ(RunQvx({"headwords", Path("t.qvx")}).out, "bank(1)\nbank(2)\nZeta\n");
    // The title comes from the 00-database-short entry, which is itself absent from the headwords
    // above.
    EXPECT_NE(RunQvx({"info", Path("t.qvx")}).out.find("\ntitle: Test Words\n"), std::string::npos);

    QvxRun bank = RunQvx({"lookup", Path("t.qvx"), "bank"});
    EXPECT_EQ(bank.code, 0);
    // The first line that only repeats the headword is dropped; too few
    // lines show a wrapping width, so the others keep their breaks.
    EXPECT_EQ(bank.out,
              "bank(1)\nA slope\nbeside water.\n\nbank(2)\nA place for money & <coins>.\n");
    // Found only ignoring case, and read across chunks of 48 bytes.
    QvxRun zeta = RunQvx({"lookup", Path("t.qvx"), "zeta"});
    EXPECT_EQ(zeta.code, 0);
    EXPECT_NE(zeta.out.find("Greek alphabet, written after epsilon and before eta; also a unit of "
                            "measure in some old texts.\n"),
              std::string::npos)
        << zeta.out;
  }
}

TEST_F(ImportTest, DictdReportsBadInputAndKeepsTheOutput) {
  WriteDictd(true);
  auto kept = [&] {
    std::ifstream in(Path("keep.qvx"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  Write("keep.qvx", "previous");
  // A chunk table that claims more than the file holds.
  std::string bad = MakeDictzip("bank\n   text\n", 48);
  // In a dictzip header the table of compressed chunk sizes begins at byte 22. Both bytes are the
  // same, so the first size reads 0x7F7F, or 32639, whatever the byte order, far more than this
  // tiny file holds.
  bad[22] = '\x7F';
  bad[23] = '\x7F';
  Write("bad.dict.dz", bad);
  QvxRun r = RunQvx({"import", "dictd", Path("t.index"), Path("bad.dict.dz"), Path("keep.qvx")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("chunk table runs past the end"), std::string::npos) << r.err;
  EXPECT_EQ(kept(), "previous");
  // Lines that point past the data or are not index lines are counted; with
  // nothing left there is no file to write.
  Write("bad.index", "bank\tA\t////\nnot an index line\n");
  // "////" is four digits of 63, so a length of 16777215, well past the data. The other line has
  // no tabs, so neither leaves an entry.
  r = RunQvx({"import", "dictd", Path("bad.index"), Path("t.dict.dz"), Path("keep.qvx")});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(kept(), "previous");
  Write("some.index", "bank\tA\t////\nZeta\tA\tF\n");
  // The same bad line beside one good one, offset 0 and length 5: now there is something to write,
  // so the import succeeds and only counts the bad line.
  r = RunQvx({"import", "dictd", Path("some.index"), Path("t.dict.dz"), Path("some.qvx")});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("  1 skipped: index line not understood or pointing past the data (first at "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(RunQvx({"import", "dictd", Path("t.index"), Path("missing.dz"), Path("o.qvx")}).code, 1);
  // An output that is one of the inputs is refused before anything is read.
  fs::create_hard_link(dir_ / "t.index", dir_ / "same.qvx");
  // A hard link is the same file under another name, so comparing the paths as text would not find
  // it out.
  r = RunQvx({"import", "dictd", Path("t.index"), Path("t.dict.dz"), Path("same.qvx")});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("the output is also an input"), std::string::npos) << r.err;
  EXPECT_EQ(fs::file_size(dir_ / "t.index"), fs::file_size(dir_ / "same.qvx"));
}

// A compressor that fails on the text marked for it, on whatever thread.
int FailOnMarkedText(z_stream_s* z, int flush) {
  // Looks only at the input waiting in this call, which is where the marker of the one bad
  // definition turns up when its block is compressed.
  const std::string_view in(reinterpret_cast<const char*>(z->next_in), z->avail_in);
  return in.find("FAIL HERE") != std::string_view::npos ? Z_STREAM_ERROR : deflate(z, flush);
}

TEST_F(ImportTest, AFailedCompressionOnAnyThreadKeepsThePreviousFile) {
  Write("keep.qvx", "previous");
  for (int threads : {1, 4}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    qvx::ImportSet set;
    set.origin = "t.index:";
    // Enough entries for many blocks, with the marker in number 2500, so that blocks before it
    // have already been compressed when the failure comes.
    for (int i = 0; i < 3000; ++i) {
      set.entries.push_back({"word" + std::to_string(i), i, i + 1});
      set.definitions.push_back(std::string(static_cast<size_t>(40 + i % 300), 'a' + i % 26) +
                                (i == 2500 ? " FAIL HERE" : ""));
    }
    BuildOptions options;
    options.threads = threads;
    options.deflate = &FailOnMarkedText;
    // Calls FinishImport within the test process, as a replacement deflate function cannot be
    // given on a command line.
    EXPECT_EQ(qvx::FinishImport(std::move(set), options, Path("keep.qvx"), qvx::ImportStats()), 1);
    std::ifstream in(Path("keep.qvx"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous");
    std::vector<std::string> names;
    // The whole folder is listed: any temporary, whatever its name, would show up beside keep.qvx.
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"keep.qvx"});
  }
}

TEST_F(ImportTest, StardictTakesTextAndMarkupFieldsAndLeavesOutSounds) {
  WriteStardict();
  QvxRun r = RunQvx({"import", "stardict", Path("m.ifo"), Path("m.qvx")});
  ASSERT_EQ(r.code, 0) << r.err;
  // The one field left out is the upper-case 'W' of the mixed record.
  EXPECT_NE(r.out.find("  1 data fields the reader cannot show left out"), std::string::npos) << r.out;
  EXPECT_EQ(RunQvx({"check", Path("m.qvx")}).code, 0);
  QvxRun page = RunQvx({"page", Path("m.qvx"), "0", "--no-heading"});
  // The fields appear in record order with one break between them. The sound leaves no gap between
  // [kat] and pango, and the newline inside the 'g' field has become a break.
  EXPECT_NE(page.out.find("<body>A <b>small</b> animal<br>caf\xC3\xA9<br>[kat]<br><i>pango</i><br>"
                          "line<br><b>cat</b> <i>the cat sat</i><br><br>"),
            std::string::npos)
      << page.out;

  QvxRun s = RunQvx({"import", "stardict", Path("s.ifo"), Path("s.qvx")});
  ASSERT_EQ(s.code, 0) << s.err;
  // Both spellings are headwords, so an exact match has to win over one that ignores case; the two
  // lookups would otherwise give the same answer.
  EXPECT_EQ(RunQvx({"lookup", Path("s.qvx"), "apple"}).out, "apple\nA fruit & <red>\n");
  EXPECT_EQ(RunQvx({"lookup", Path("s.qvx"), "Apple"}).out, "Apple\nA company\n");
  // Two headwords equal "APPLE" ignoring case: neither is taken.
  QvxRun both = RunQvx({"lookup", Path("s.qvx"), "APPLE"});
  EXPECT_EQ(both.code, 1);
  EXPECT_NE(both.out.find("is not in the dictionary"), std::string::npos);

  Write("bad.ifo", "not an ifo\n");
  EXPECT_EQ(RunQvx({"import", "stardict", Path("bad.ifo"), Path("b.qvx")}).code, 1);
}

// Damaged, hostile or merely odd input: what the import says, and that it
// holds no more than what it writes (far less than the input inflates to).
TEST_F(ImportTest, HoldsOnlyWhatItWritesAndSkipsWhatTheReaderCannotHold) {
  const std::string kFruit = std::string("StarDict's dict ifo file\nversion=2.4.2\nbookname=F\n") +
                             "sametypesequence=m\n";
  // One .idx record: the word, its NUL, then the offset and size in four bytes each.
  auto record = [](const std::string& word, uint32_t offset, uint32_t size) {
    return word + '\0' + BigEndian32(offset) + BigEndian32(size);
  };
  auto line = [](const std::string& word, uint64_t offset, uint64_t length) {
    return word + "\t" + Base64(offset) + "\t" + Base64(length) + "\n";
  };
  const std::string kDictd = "import dictd t.index t.data";
  // One import in a folder holding only the files its write function makes. says is searched for
  // in the summary on success, but on failure it must be the whole message after the folder's
  // path. The memory limit is in KiB, so 100 << 10 is 100 MiB.
  struct Case {
    const char* name;
    std::function<void()> write;
    const char* command;  // the files are in the test's folder
    int code;
    const char* says;     // in the summary on success, on stderr on failure
    long maxKiB;
  } cases[] = {
      {"a gzip data file inflating to 256 MiB is read only as far as its entries",
       [&] {
         // The entry covers the first 16 bytes, exactly the head given to Gzip; the 256 MiB of
         // zeros after it lie outside every range.
         Write("t.data", Gzip("bank\n  A slope.\n", 256u << 20));
         Write("t.index", line("bank", 0, 16));
       },
       "import dictd t.index t.data", 0, ": 1 entries from 1 read\n", 100 << 10},
      {"two hundred entries pointing at the whole of a 1 MB data file hold it once",
       [&] {
         std::string text;
         while (text.size() < 1000000) text += "word ";
         text.resize(1000000);
         Write("t.data", text);
         std::string index;
         // The text is just under the 1 MiB limit for a definition. Held once for each entry it
         // would take 200 MB, twice the limit set below.
         for (int k = 0; k < 200; ++k) index += line("w" + std::to_string(k), 0, text.size());
         Write("t.index", index);
       },
       "import dictd t.index t.data", 0, ": 200 entries from 200 read\n", 100 << 10},
      {"an .idx.gz inflating to 36 MiB of zeros (empty headwords) holds none of them",
       [&] {
         Write("s.ifo", kFruit);
         // 9 << 22 zero bytes are 36 MiB. An empty word's NUL with a zero offset and size makes 9
         // bytes, so they read as 4194304 records without a headword, after the one real one.
         Write("s.idx.gz", Gzip(record("apple", 0, 5), 9u << 22));
         Write("s.dict", "fruit");
       },
       "import stardict s.ifo", 0, " skipped: no headword\n", 100 << 10},
      {"a gzipped .ifo inflating past what an .ifo can be is refused",
       [&] { Write("g.ifo", Gzip("StarDict's dict ifo file\nbookname=x\n", 64u << 20)); },
       "import stardict g.ifo", 1, "g.ifo: longer than 1024 KiB inflated; not an .ifo file\n",
       100 << 10},
      {"a definition over 1 MiB is skipped and its data never read",
       [&] {
         // The first entry is 2 MiB long. The second starts right after it, which shows that
         // skipping one range does not disturb the next.
         Write("t.data", std::string(2u << 20, 'x') + "short");
         Write("t.index", line("big", 0, 2u << 20) + line("small", 2u << 20, 5));
       },
       "import dictd t.index t.data", 0, "  1 skipped: definition over 1 MiB", 100 << 10},
      {"a NUL byte in one dictd definition skips that entry alone",
       [&] {
         // The explicit length of 14 takes in the NUL: three texts of 4, 4 and 6 bytes, with the
         // NUL in the middle one.
         Write("t.data", std::string("one\nt\0o\nthree\n", 14));
         Write("t.index", line("a", 0, 4) + line("b", 4, 4) + line("c", 8, 6));
       },
       "import dictd t.index t.data", 0, "  1 skipped: a NUL byte in the headword or the definition\n",
       100 << 10},
      {"a NUL byte in one StarDict definition skips that entry alone",
       [&] {
         Write("s.ifo", kFruit);
         Write("s.idx", record("apple", 0, 5) + record("pear", 5, 6));
         // The first 5 bytes are the text of apple; the 6 after them, with a NUL among them,
         // belong to pear.
         Write("s.dict", std::string("fruitno\0ne!", 11));
       },
       "import stardict s.ifo", 0, "  1 skipped: a NUL byte in the headword or the definition\n",
       100 << 10},
      {"bytes after a gzip data file's member are counted, not refused",
       [&] {
         // 100 zero bytes and the 4 of "junk" make the 104 the summary must report.
         Write("t.data", Gzip("bank\n  A slope.\n") + std::string(100, '\0') + "junk");
         Write("t.index", line("bank", 0, 16));
       },
       "import dictd t.index t.data", 0, "  104 bytes after the end of the gzip data ignored\n",
       100 << 10},
      {"gzip members one after another read on as one data file",
       [&] {
         Write("t.data", Gzip("bank\n  A slope.\n") + Gzip("cat\n  An animal.\n"));
         // Offsets count inflated bytes across both members: the first gives 16, so "cat" starts
         // there with its 17 bytes.
         Write("t.index", line("bank", 0, 16) + line("cat", 16, 17));
       },
       "import dictd t.index t.data", 0, ": 2 entries from 2 read\n", 100 << 10},
      {"gzip data cut short: what lies past the cut is counted, the rest kept",
       [&] {
         std::string text;
         // The changing numbers keep the text from shrinking to almost nothing, so half of the
         // packed file is a real cut well inside the data. "entry 0\n" is the 8 bytes the first
         // index line asks for; the last 8 lie past the cut.
         for (int k = 0; text.size() < 300000; ++k) text += "entry " + std::to_string(k * 7919) + "\n";
         const std::string packed = Gzip(text);
         Write("t.data", packed.substr(0, packed.size() / 2));
         Write("t.index", line("first", 0, 8) + line("last", text.size() - 8, 8));
       },
       "import dictd t.index t.data", 0,
       "  1 skipped: index line not understood or pointing past the data (first at ", 100 << 10},
      {"bytes after an .idx.gz member are counted, not refused",
       [&] {
         Write("s.ifo", kFruit);
         Write("s.idx.gz", Gzip(record("apple", 0, 5)) + std::string(4, '\0'));
         Write("s.dict", "fruit");
       },
       "import stardict s.ifo", 0, "  4 bytes after the end of the gzip data ignored\n",
       100 << 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of an earlier case must go: a leftover s.idx, for one, would be read in place of the
    // s.idx.gz the next case writes.
    for (const char* name : {"t.data", "t.index", "s.ifo", "s.idx", "s.idx.gz", "s.dict", "g.ifo"}) {
      fs::remove(dir_ / name);
    }
    c.write();
    Write("out.qvx", "previous");
    std::vector<std::string> args;
    std::string word;
    // Splits the command at its spaces. The first two words, the command and the format, are
    // passed as they are; the rest become paths in the test's folder. The terminating NUL is
    // handled like a space so that the last word is pushed too.
    for (const char* p = c.command;; ++p) {
      if (*p == ' ' || *p == '\0') {
        args.push_back(args.size() < 2 ? word : Path(word));
        word.clear();
        if (*p == '\0') break;
      } else {
        word += *p;
      }
    }
    args.push_back(Path("out.qvx"));
    long peak = 0;
    QvxRun r = RunQvxMeasured(args, &peak);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_LT(peak, c.maxKiB);
    if (c.code == 0) {
      EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
      EXPECT_EQ(RunQvx({"check", Path("out.qvx")}).code, 0);
    } else {
      // Equality, not a search: the failure must print this one line and nothing else. Path("") is
      // the folder with its closing slash.
      EXPECT_EQ(r.err, "qvx: " + Path("") + c.says);
      std::ifstream in(Path("out.qvx"), std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                "previous");
    }
    for (const auto& e : fs::directory_iterator(dir_)) {
      // rfind from position 0 matches only at the start, so this catches names that begin with
      // "out.qvx." and lets out.qvx itself pass.
      EXPECT_EQ(e.path().filename().string().rfind("out.qvx.", 0), std::string::npos)
          << "a temporary was left behind";
    }
  }
}

// Duplicates merge however far apart they stand, and homographs are
// numbered in the order given, in `import` and `build --text` alike.
TEST(IndexSet, KeepsTheFirstOfEachItemThroughGrowthAndCollisions) {
  // Items 0..2999 whose values repeat every 700: each is found as the first
  // with its value, whether the hashes spread or all collide.
  std::vector<int> value(3000);
  for (size_t i = 0; i < value.size(); ++i) value[i] = static_cast<int>(i % 700);
  auto equal = [&](size_t a, size_t b) { return value[a] == value[b]; };
  auto spread = [&](size_t i) { return std::hash<int>{}(value[i]) * 0x9E3779B97F4A7C15u; };
  // The same hash for everything leaves the equality test alone to tell items apart.
  auto collide = [](size_t) { return size_t{42}; };
  qvx::IndexSet a, b;
  for (size_t i = 0; i < value.size(); ++i) {
    // Insert returns the item's own index when its value is new and the index of the first equal
    // one otherwise: items 0 to 699 return themselves, 700 returns 0 and 2999 returns 199.
    ASSERT_EQ(a.Insert(i, spread(i), equal), i % 700) << i;
    ASSERT_EQ(b.Insert(i, collide(i), equal), i % 700) << i;
  }
  a.Clear();
  EXPECT_EQ(a.Insert(5, spread(5), equal), 5u);
}

TEST(NumberHomographs, MergesEqualEntriesAndNumbersTheRestInOrder) {
  // Entries 5, 6 and 8 repeat 1, 2 and 7 and merge away. That leaves three different definitions
  // under "bank", numbered 1 to 3 in order. "Bank" differs in case and counts as another headword,
  // and "cat" is alone once merged, so neither gets a number.
  std::vector<DictionaryEntry> entries = {
      {"bank", "slope", "1"}, {"bank", "money", "2"}, {"Bank", "slope", "3"},
      {"bank", "river", "4"}, {"bank", "slope", "5"}, {"bank", "money", "6"},
      {"cat", "animal", "7"}, {"cat", "animal", "8"}};
  qvx::ImportStats stats;
  qvx::NumberHomographs(&entries, &stats);
  std::vector<std::string> got;
  for (const auto& e : entries) got.push_back(e.headword + "=" + e.definition + "@" + e.origin);
  EXPECT_EQ(got, (std::vector<std::string>{"bank<sup>1</sup>=slope@1", "bank<sup>2</sup>=money@2",
                                           "Bank=slope@3", "bank<sup>3</sup>=river@4",
                                           "cat=animal@7"}));
  EXPECT_EQ(stats.merged, 3);
  EXPECT_EQ(stats.homographs, 3);
}

TEST_F(ImportTest, BuildTextEscapesMarkupCharactersAndNumbersHomographs) {
  // The doubled backslash puts a backslash and an n in the file, which --text reads as a line
  // break. The run of spaces before "line" is there to be collapsed.
  Write("g.tsv", "#title: Glossary\nR&D\tresearch & <development>\\nsecond   line\nR&D\tagain\n");
  QvxRun r = RunQvx({"build", "--text", Path("g.tsv"), Path("g.qvx")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(RunQvx({"headwords", Path("g.qvx")}).out, "R&D(1)\nR&D(2)\n");
  EXPECT_NE(RunQvx({"page", Path("g.qvx"), "0"}).out.find(
                "<h3>R&D<sup>1</sup></h3>research &amp; &lt;development&gt;<br>second line<br><br>"),
            std::string::npos);
  // Without --text the same source breaks the markup rules.
  EXPECT_EQ(RunQvx({"build", Path("g.tsv"), Path("g2.qvx")}).code, 1);
}

TEST_F(ImportTest, LookupOnAPipeATerminalAndAsJson) {
  WriteStardict();
  ASSERT_EQ(RunQvx({"import", "stardict", Path("m.ifo"), Path("m.qvx")}).code, 0);
  // A pipe: plain text.
  QvxRun piped = RunQvx({"lookup", Path("m.qvx"), "cat"});
  // The markup is gone but its breaks remain as lines, and the sound field leaves no trace.
  EXPECT_EQ(piped.out, "cat\nA small animal\ncaf\xC3\xA9\n[kat]\npango\nline\ncat the cat sat\n");
  // A terminal: attributes, unless NO_COLOR is set.
  const std::string shown = RunOnTerminal({"lookup", Path("m.qvx"), "cat"}, false);
  // Code 1 turns bold on and 22 turns it off; 3 and 23 do the same for italics.
  EXPECT_NE(shown.find("A \x1b[1msmall\x1b[22m animal"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\x1b[3mpango\x1b[23m"), std::string::npos) << shown;
  const std::string plain = RunOnTerminal({"lookup", Path("m.qvx"), "cat"}, true);
  EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
  EXPECT_NE(plain.find("A small animal"), std::string::npos) << plain;

  // Several words, one missing: both answered, exit 1.
  QvxRun two = RunQvx({"lookup", Path("m.qvx"), "cat", "dog"});
  // One missing word is enough for exit code 1, though the word that was found is still printed.
  EXPECT_EQ(two.code, 1);
  EXPECT_EQ(two.out.find("cat\nA small"), 0u) << two.out;
  EXPECT_NE(two.out.find("\n\n\"dog\" is not in the dictionary"), std::string::npos) << two.out;

  // Words from stdin, as JSON.
  Write("words.txt", "cat\nCAT\n\nmouse\n");
  // The dash makes lookup take its words from stdin. The redirection needs a shell, so the command
  // goes through RunQvxLine with its paths quoted.
  QvxRun json = RunQvxLine("lookup --json " + ShellQuote(Path("m.qvx")) + " - < " +
                           ShellQuote(Path("words.txt")));
  EXPECT_EQ(json.code, 1);
  const std::string first = json.out.substr(0, json.out.find('\n'));
  EXPECT_EQ(first.find("{\"word\":\"cat\",\"found\":true,\"entries\":[{\"entry\":0,\"headword\":\"cat\","
                       "\"text\":\"A small animal\\ncaf\xC3\xA9\\n[kat]"),
            0u)
      << first;
  EXPECT_NE(first.find(",\"html\":\"<html><head>"), std::string::npos) << first;
  // The answer repeats the word as it was asked for, although the entry was found only by ignoring
  // case.
  EXPECT_NE(json.out.find("\n{\"word\":\"CAT\",\"found\":true,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\n{\"word\":\"mouse\",\"found\":false,\"nearest\":[\"cat\"]}\n"),
            std::string::npos)
      << json.out;
}

TEST_F(ImportTest, LookupShowsPronunciationSymbolsAsTheirCharacters) {
  // 601 is U+0259, in UTF-8 C9 99, and 331 is U+014B, C5 8B. Built without --text, so the
  // definition is taken as markup and its entities have to be decoded by lookup.
  Write("p.tsv", "bank\t&#601;-&#331; &amp; &eacute;<br><i>n.</i>\n");
  ASSERT_EQ(RunQvx({"build", Path("p.tsv"), Path("p.qvx")}).code, 0);
  EXPECT_EQ(RunQvx({"lookup", Path("p.qvx"), "bank"}).out,
            "bank\n\xC9\x99-\xC5\x8B & \xC3\xA9\nn.\n");
}

}  // namespace
