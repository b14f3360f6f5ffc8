/*
 * Checks the HTML page that ShowDefinition sends to a control as messages: a clear, text appends
 * and an end of source. The tests build dictionary bytes with Build, put them in an in-memory file
 * system, open them as a FileDictionary and stream entries into receivers that collect the
 * appended text. The fixture sets the shared folder, card and text-size settings that image paths
 * depend on, so expected pages can be written out in full. Later tests damage the bytes, or call
 * back into the dictionary from inside a message, and check that the page still comes out framed
 * or unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine/file_dictionary.h"
#include "app/engine/testing/reader_test_support.h"
#include "app/engine/storage_values.h"
#include "platform/html/html_messages.h"

namespace {

using reader_test::Build;
using reader_test::ScopedMemoryFiles;

// Body and the full-page checks compare against this byte for byte, so any change to the page's
// opening must be made here too.
constexpr char kHead[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
    "<title>Detail</title></head><body>";
// Stored in the dictionary header by Open; kTail repeats the same text as it must appear at the
// foot of the page, so the two have to change together.
constexpr char kRights[] = "&#169; Kestrel Press";
constexpr char kTail[] = "<br><br>&#169; Kestrel Press</body></html>";

// An HTML control stand-in: records every message, with the text of appends.
class RecordingControl : public MessageReceiver {
 public:
  struct Message {
    UINT msg;
    std::string text;
  };
  std::vector<Message> messages;
  // Optional hook that runs inside ReceiveMessage, so while ShowDefinition is still at work; the
  // reentry test uses it to call the dictionary again.
  std::function<void(UINT)> onMessage;

  LRESULT ReceiveMessage(UINT msg, WPARAM, LPARAM lParam) override {
    // Only an append has its lParam read as a text pointer; for other messages the text stays
    // empty. The text is copied, so the record does not depend on how long the sender keeps its
    // buffer.
    messages.push_back({msg, msg == DTM_ADDTEXT ? reinterpret_cast<const char*>(lParam) : ""});
    if (onMessage) onMessage(msg);
    return 0;
  }
  // The page the appends make, when the messages came in the right frame.
  std::string Page() const {
    // A page needs at least the clear and the end of source. With exactly those two the loop below
    // runs zero times and the page is empty.
    if (messages.size() < 2 || messages.front().msg != DTM_CLEAR ||
        messages.back().msg != DTM_ENDOFSOURCE) {
      return "<bad frame>";
    }
    std::string page;
    for (size_t k = 1; k + 1 < messages.size(); ++k) {
      if (messages[k].msg != DTM_ADDTEXT) return "<unexpected message>";
      page += messages[k].text;
    }
    return page;
  }
};

std::string Image(const std::string& folder, const std::string& digits, bool large = false) {
  return "<img src=\"file://" + folder + "\\pr_img\\" + digits + (large ? "l" : "") +
         ".bmp\" valign=\"absmiddle\">";
}

const std::string kFolder = "\\Program Files\\Quarnel\\Wordmere\\Finance";

class DefinitionPage : public ::testing::Test {
 protected:
  // Image paths are built from these settings, so each test starts from the same values: no card
  // (-1), normal text size, and an install folder equal to kFolder.
  void SetUp() override {
    installFolder = FromUtf8(kFolder);
    cardFolder = u"Quarnel Wordmere Finance";
    cardIndex = -1;
    largeText = 0;
  }
  void TearDown() override {
    ReleaseStoragePaths();
    largeText = 0;
  }

  // Writes the entries (kept in this order) as the dictionary file and opens it.
  std::unique_ptr<FileDictionary> Open(const std::vector<std::pair<std::string, std::string>>& pairs,
                                       int definitionsPerBlock = 0) {
    BuildOptions options;
    // Keeps the stored order equal to the order of pairs, so a test can use a position in its list
    // as the entry index.
    options.sort = false;
    options.rights = kRights;
    // Zero lets the encoder choose the block size; a positive number forces it.
    options.definitionsPerBlock = definitionsPerBlock;
    files_.fs.files[u"d.qvx"] = Build(pairs, options);
    auto d = std::make_unique<FileDictionary>(u"d.qvx");
    // These are EXPECT checks because gtest's ASSERT macros return without a value and so cannot
    // be used in a function that returns one.
    EXPECT_TRUE(d->IsUsable());
    EXPECT_EQ(d->Open(), 0);
    return d;
  }

  // The body between the head (with its heading) and the tail, or a marker
  // when the page around it is not the expected one.
  static std::string Body(const std::string& page, const std::string& heading) {
    std::string head = kHead + heading;
    if (page.compare(0, head.size(), head) != 0) return "<bad head>";
    const std::string tail = kTail;
    // The size check comes first so that compare never starts before the page's beginning, and so
    // that head and tail cannot overlap in a page too short to hold both.
    if (page.size() < head.size() + tail.size() ||
        page.compare(page.size() - tail.size(), tail.size(), tail) != 0) {
      return "<bad tail>";
    }
    return page.substr(head.size(), page.size() - head.size() - tail.size());
  }

  ScopedMemoryFiles files_;
};

TEST_F(DefinitionPage, WritesHeadHeadingBodyAndRightsNotice) {
  // The headword's own markup must survive inside the heading, and &amp; must pass through
  // untouched while &#12; becomes the image 12.bmp.
  auto d = Open({{"<font size=\"1\">bond</font>", "A <b>loan</b> &amp; a debt&#12;"},
                 {"yield", "Return<br>on a bond."}});
  RecordingControl control;
  ASSERT_EQ(d->ShowDefinition(&control, 0, 0), 0);
  EXPECT_EQ(control.Page(), std::string(kHead) + "<h3><font size=\"1\">bond</font></h3>" +
                                "A <b>loan</b> &amp; a debt" + Image(kFolder, "12") + kTail);

  for (uint32_t flags : {1u, 3u, 0xFFFFFFFFu}) {  // bit 0 drops the heading; the rest are ignored
    RecordingControl plain;
    ASSERT_EQ(d->ShowDefinition(&plain, 1, flags), 0);
    EXPECT_EQ(plain.Page(), std::string(kHead) + "Return<br>on a bond." + kTail) << flags;
  }
  // Flags of 2 leave bit 0 clear, so the heading stays.
  RecordingControl withHeading;
  ASSERT_EQ(d->ShowDefinition(&withHeading, 1, 2), 0);
  EXPECT_EQ(Body(withHeading.Page(), "<h3>yield</h3>"), "Return<br>on a bond.");
}

TEST_F(DefinitionPage, TurnsOnlyWellFormedNumericReferencesIntoImages) {
  struct Case {
    const char* name;
    std::string definition;
    std::string body;
  } cases[] = {
      {"no reference", "plain text", "plain text"},
      {"reference last", "say &#7;", "say " + Image(kFolder, "7")},
      {"reference first", "&#123;x", Image(kFolder, "123") + "x"},
      {"two in a row", "&#1;&#2;", Image(kFolder, "1") + Image(kFolder, "2")},
      {"nine digits", "&#123456789;", Image(kFolder, "123456789")},
      {"ten digits stay text", "&#1234567890;", "&#1234567890;"},
      {"no digits", "&#;", "&#;"},
      {"no semicolon", "a &#12 b", "a &#12 b"},
      {"cut at the end", "tail &#12", "tail &#12"},
      {"not a digit", "&#12a;", "&#12a;"},
      {"hex stays text", "&#x41;", "&#x41;"},
      {"path in a reference", "&#..\\..\\x;", "&#..\\..\\x;"},
      {"named reference", "&lt;&amp;&gt;", "&lt;&amp;&gt;"},
      {"lone ampersand", "A & B", "A & B"},
      {"ampersand before reference", "&&#5;", "&" + Image(kFolder, "5")},
      {"broken then good", "&#1&#2;", "&#1" + Image(kFolder, "2")},
      {"empty definition", "", ""},
  };
  std::vector<std::pair<std::string, std::string>> pairs;
  // All headwords are alike; since Open does not sort, case i is still entry i.
  for (const Case& c : cases) pairs.push_back({"w", c.definition});
  auto d = Open(pairs);  // qvx's markup check would refuse the malformed ones
  for (size_t i = 0; i < std::size(cases); ++i) {
    RecordingControl control;
    ASSERT_EQ(d->ShowDefinition(&control, static_cast<int32_t>(i), 1), 0);
    EXPECT_EQ(Body(control.Page(), ""), cases[i].body) << cases[i].name;
  }
}

TEST_F(DefinitionPage, ADefinitionWithoutReferencesIsOnePiece) {
  auto d = Open({{"a", "first"}, {"b", "second definition, in one piece"}});
  RecordingControl control;
  ASSERT_EQ(d->ShowDefinition(&control, 1, 1), 0);
  int pieces = 0;
  // Counts messages rather than joined text, because Page would hide a definition split over two
  // appends.
  for (const auto& m : control.messages) pieces += m.text == "second definition, in one piece";
  EXPECT_EQ(pieces, 1);
}

TEST_F(DefinitionPage, ImageFolderFollowsTheCardAndTextSize) {
  // Opened once, before any setting changes: each case passes only if the folder and text size are
  // looked up when the page is built, not when the dictionary is opened.
  auto d = Open({{"w", "x&#3;"}});
  struct Case {
    int32_t card;
    const char16_t* install;
    const char16_t* card_folder;
    int32_t large;
    std::string image;
  } cases[] = {
      {-1, u"\\Program Files\\Quarnel\\Wordmere\\Finance", u"Quarnel Wordmere Finance", 0,
       Image(kFolder, "3")},
      {-1, u"\\Program Files\\Quarnel\\Wordmere\\Finance", u"Quarnel Wordmere Finance", 1,
       Image(kFolder, "3", true)},
      {0, u"\\Program Files\\Quarnel\\Wordmere\\Finance", u"\\Storage Card\\Quarnel Wordmere Finance",
       0, Image("\\Storage Card\\Quarnel Wordmere Finance", "3")},
      {-1, u"\\Programme \u00E9t\u00E9\\Quarnel", u"", 0,
       Image("\\Programme \xC3\xA9t\xC3\xA9\\Quarnel", "3")},  // as UTF-8
  };
  for (const Case& c : cases) {
    cardIndex = c.card;
    installFolder = c.install;
    cardFolder = c.card_folder;
    largeText = c.large;
    RecordingControl control;
    ASSERT_EQ(d->ShowDefinition(&control, 0, 1), 0);
    EXPECT_EQ(Body(control.Page(), ""), "x" + c.image) << ToUtf8(c.install) << " " << c.card;
  }
}

TEST_F(DefinitionPage, LongDefinitionsAreWrittenWholeOverSeveralPasses) {
  // Passes end every 19,999 inflated bytes of the block; put a reference
  // across each possible cut of the first one.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> bodies;
  // The first pass holds bytes 0 to 19,998. At 19,994 the five-byte reference ends on the last of
  // them; at 19,995 only its semicolon falls into the second pass; at 19,999 all of it does.
  for (int at = 19994; at <= 19999; ++at) {
    std::string text = std::string(at, 'a') + "&#42;" + std::string(30000, 'b') + "&#7;";
    pairs.push_back({"w" + std::to_string(at), text});
    bodies.push_back(std::string(at, 'a') + Image(kFolder, "42") + std::string(30000, 'b') +
                     Image(kFolder, "7"));
  }
  // Text that hardly compresses, so the input is refilled from the file.
  std::string noisy;
  // A fixed seed and wrapping 32-bit arithmetic give the same letters on every run. Random letters
  // out of 26 need about 4.7 bits each, so 90,000 of them stay near 53,000 bytes compressed.
  uint32_t state = 12345;
  for (int k = 0; k < 90000; ++k) {
    state = state * 1103515245u + 12345u;
    noisy += static_cast<char>('a' + (state >> 16) % 26);
  }
  pairs.push_back({"noisy", noisy + "&#9;"});
  bodies.push_back(noisy + Image(kFolder, "9"));
  // Read last, so anything left over from the long definitions before it would show up here.
  pairs.push_back({"short", "after the long ones"});
  bodies.push_back("after the long ones");

  // One definition a block makes each text start at byte 0 of its block, which the cut positions
  // above rely on.
  auto d = Open(pairs, 1);
  for (size_t i = 0; i < pairs.size(); ++i) {
    RecordingControl control;
    ASSERT_EQ(d->ShowDefinition(&control, static_cast<int32_t>(i), 1), 0);
    std::string body = Body(control.Page(), "");
    // Sizes are compared first and the texts only as a truth value, so a failure does not print
    // tens of thousands of characters.
    EXPECT_EQ(body.size(), bodies[i].size()) << pairs[i].first;
    EXPECT_TRUE(body == bodies[i]) << pairs[i].first;
  }
}

TEST_F(DefinitionPage, EntriesLaterInABlockStartAfterTheirNul) {
  // Four to a block puts a to d in the first block and e alone in the second. The first block's
  // entries start at bytes 0, 4, 5 and 15: the empty b takes up just its NUL.
  auto d = Open({{"a", "one"}, {"b", ""}, {"c", "three&#3;"}, {"d", "four"}, {"e", "five"}}, 4);
  const char* bodies[] = {"one", "", "three", "four", "five"};
  for (int i = 0; i < 5; ++i) {
    RecordingControl control;
    ASSERT_EQ(d->ShowDefinition(&control, i, 1), 0);
    std::string expected = bodies[i] + (i == 2 ? Image(kFolder, "3") : "");
    EXPECT_EQ(Body(control.Page(), ""), expected) << i;
  }
}

TEST_F(DefinitionPage, BadIndexesAndReentryDoNothing) {
  auto d = Open({{"a", "one"}, {"b", "two"}});
  // With two entries, 2 is the first index past the end; the extremes would expose arithmetic done
  // on the index before it is checked.
  for (int32_t bad : {-1, 2, INT32_MIN, INT32_MAX}) {
    RecordingControl control;
    EXPECT_EQ(d->ShowDefinition(&control, bad, 0), -1) << bad;
    EXPECT_TRUE(control.messages.empty()) << bad;
  }

  RecordingControl inner;
  RecordingControl outer;
  std::vector<int> nested;
  outer.onMessage = [&](UINT msg) {
    // Tries a second page at the first and the last message of the outer one, so the refusal must
    // hold over the whole span in which messages are sent.
    if (msg == DTM_CLEAR || msg == DTM_ENDOFSOURCE) nested.push_back(d->ShowDefinition(&inner, 1, 0));
  };
  ASSERT_EQ(d->ShowDefinition(&outer, 0, 1), 0);
  EXPECT_EQ(nested, (std::vector<int>{-1, -1}));
  EXPECT_TRUE(inner.messages.empty());
  EXPECT_EQ(Body(outer.Page(), ""), "one");

  RecordingControl after;  // the flag is clear again
  EXPECT_EQ(d->ShowDefinition(&after, 1, 1), 0);
  EXPECT_EQ(Body(after.Page(), ""), "two");
}

// Position of definition table element k in a built file.
size_t DefinitionElement(const std::vector<uint8_t>& b, int k) {
  const int32_t index = reader_test::Int32At(b, 64);
  const int32_t count = reader_test::Int32At(b, index);
  const int32_t h = static_cast<int16_t>(b[index + 4] | b[index + 5] << 8);
  return static_cast<size_t>(index) + 8 + 4 * static_cast<size_t>((count + h - 1) / h) + 4 * k;
}

TEST_F(DefinitionPage, DamagedStreamsStillEndThePage) {
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"a", std::string(5000, 'x')}, {"b", "second"}, {"c", "third entry, the damaged one"}};
  BuildOptions options;
  options.sort = false;
  options.rights = kRights;
  // Each entry gets its own block, so damage to the last one can leave the first two readable.
  options.definitionsPerBlock = 1;
  const std::vector<uint8_t> good = Build(pairs, options);
  const size_t lastBlock = static_cast<size_t>(reader_test::Int32At(good, DefinitionElement(good, 2)));
  // Makes sure the cut to lastBlock + 3 really shortens the file and that there are bytes to
  // overwrite.
  ASSERT_LT(lastBlock + 4, good.size());
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>*)> damage;
  } cases[] = {
      {"garbage over the last block",
       [&](std::vector<uint8_t>* b) {
         for (size_t k = lastBlock + 2; k < b->size(); ++k) (*b)[k] = static_cast<uint8_t>(k * 37);
       }},
      {"file cut inside the last block", [&](std::vector<uint8_t>* b) { b->resize(lastBlock + 3); }},
      {"last element points past the end",
       [&](std::vector<uint8_t>* b) { reader_test::PutInt32(b, DefinitionElement(*b, 2), 0x7FFFFFF0); }},
      {"last element negative",
       [&](std::vector<uint8_t>* b) { reader_test::PutInt32(b, DefinitionElement(*b, 2), -3); }},
  };
  for (const Case& c : cases) {
    // Every case damages a fresh copy, so the faults do not add up.
    std::vector<uint8_t> bytes = good;
    c.damage(&bytes);
    files_.fs.files[u"bad.qvx"] = bytes;
    FileDictionary d(u"bad.qvx");
    // The damage touches only the last block or its table element, and opening must still succeed;
    // the trouble shows when that block is read.
    ASSERT_TRUE(d.IsUsable()) << c.name;
    ASSERT_EQ(d.Open(), 0);
    RecordingControl damaged;
    ASSERT_EQ(d.ShowDefinition(&damaged, 2, 1), 0) << c.name;
    std::string body = Body(damaged.Page(), "");
    // What the damaged body holds is left open. Body's two markers stand for a broken frame, so
    // ruling them out proves that head and tail were both sent.
    EXPECT_NE(body, "<bad tail>") << c.name;
    EXPECT_NE(body, "<bad head>") << c.name;
    EXPECT_NE(body, "third entry, the damaged one") << c.name;
    for (int32_t i = 0; i < 2; ++i) {  // the undamaged blocks still read afterwards
      RecordingControl control;
      ASSERT_EQ(d.ShowDefinition(&control, i, 1), 0) << c.name;
      EXPECT_EQ(Body(control.Page(), ""), pairs[i].second) << c.name << " " << i;
    }
  }
}

// Collects the page; while collecting, reads a headword of another block the
// way a handler of the HTML control may.
class ReadingReceiver : public MessageReceiver {
 public:
  ReadingReceiver(FileDictionary* d, bool read) : d_(d), read_(read) {}
  LRESULT ReceiveMessage(UINT msg, WPARAM, LPARAM lParam) override {
    if (msg != DTM_ADDTEXT) return 0;
    page += reinterpret_cast<const char*>(lParam);
    // Yields index 0, 4 or 8 depending on the page's length so far. With four headwords a block
    // these are the first entries of three different blocks, so the loaded headword block keeps
    // changing.
    if (read_) d_->GetHeadword(static_cast<int32_t>(page.size() % 3) * 4);
    return 0;
  }
  std::string page;

 private:
  // Not owned; the dictionary must outlive the receiver.
  FileDictionary* d_;
  bool read_;
};

TEST(ShowDefinitionReentry, HandlerReadingHeadwordsLeavesThePageWhole) {
  reader_test::ScopedMemoryFiles files;
  BuildOptions options;
  options.headwordsPerBlock = 4;
  options.definitionsPerBlock = 1;
  std::string longDefinition;
  // Comes to 97,890 bytes, or five passes of 19,999, with a reference in every piece, so the
  // handler runs many times between and during passes.
  for (int k = 0; k < 9000; ++k) longDefinition += "w" + std::to_string(k) + "&#1;x ";
  files.fs.files[u"d"] = reader_test::Build(
      {{"a", "x"}, {"b", "x"}, {"c", "x"}, {"d", "x"}, {"e", longDefinition}, {"f", "x"},
       {"g", "x"}, {"h", "x"}, {"i", "x"}},
      options);
  FileDictionary d(u"d");
  ASSERT_EQ(d.Open(), 0);
  // The page collected without any reads is the yardstick for the second one, so this test needs
  // none of the fixture's folder settings.
  ReadingReceiver quiet(&d, false);
  ReadingReceiver reading(&d, true);
  ASSERT_EQ(d.ShowDefinition(&quiet, 4, 1), 0);
  ASSERT_EQ(d.ShowDefinition(&reading, 4, 1), 0);
  EXPECT_GT(quiet.page.size(), longDefinition.size());
  EXPECT_EQ(reading.page.size(), quiet.page.size());
  EXPECT_TRUE(reading.page == quiet.page);
}

// Reads the definitions of other blocks at every append: the blocks the
// dictionary keeps change under the page being built.
class DefinitionReadingReceiver : public MessageReceiver {
 public:
  explicit DefinitionReadingReceiver(FileDictionary* d) : d_(d) {}
  LRESULT ReceiveMessage(UINT msg, WPARAM, LPARAM lParam) override {
    if (msg != DTM_ADDTEXT) return 0;
    page += reinterpret_cast<const char*>(lParam);
    // A step of two touches each block once when blocks hold two definitions, as in the test
    // below.
    for (int32_t i = 0; i < d_->GetCount(); i += 2) d_->GetDefinitionText(i);
    return 0;
  }
  std::string page;

 private:
  FileDictionary* d_;
};

TEST(ShowDefinitionReentry, HandlerReadingDefinitionsLeavesThePageWhole) {
  reader_test::ScopedMemoryFiles files;
  BuildOptions options;
  options.definitionsPerBlock = 2;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int k = 0; k < 16; ++k) {
    // Numbers from 10 to 25 all have two digits, so the headwords sort in the order they were made
    // and entry i ends in "three i". That ending also keeps all texts different, so no two blocks
    // are equal and stored once.
    pairs.push_back({"w" + std::to_string(10 + k), "one &#1; two &#2; three " + std::to_string(k)});
  }
  files.fs.files[u"d"] = reader_test::Build(pairs, options);
  FileDictionary d(u"d");
  ASSERT_EQ(d.Open(), 0);
  // Covers the second entry of the first block, the first entry of a middle block and the second
  // entry of a late one.
  for (int32_t i : {1, 6, 13}) {
    ReadingReceiver quiet(&d, false);
    DefinitionReadingReceiver reading(&d);
    ASSERT_EQ(d.ShowDefinition(&quiet, i, 1), 0);
    ASSERT_EQ(d.ShowDefinition(&reading, i, 1), 0);
    // The <br> comes from the page's tail; requiring it right after the number tells entry 1 from
    // entries 10 to 15.
    EXPECT_NE(quiet.page.find("three " + std::to_string(i) + "<br>"), std::string::npos);
    EXPECT_EQ(reading.page, quiet.page) << "entry " << i;
  }
}

}  // namespace
