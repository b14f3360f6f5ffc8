// Checks the finance dictionary as a whole: it is compiled from its sources
// here, written to a temporary file and read back through the reader, so that
// every check sees what the program will see.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/engine/dictionary_encoder.h"
#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "platform/sys/file_system.h"
#include "platform/sys/registry.h"
#include "tools/qvx/markup.h"
#include "tools/qvx/source.h"

namespace {

namespace fs = std::filesystem;
using Entry = DictionaryEntry;
using qvx::CheckMarkup;
using qvx::EntryPart;
using qvx::SourceReader;

const fs::path kSourceDir = FINANCE_SOURCE_DIR;
const fs::path kPictureDir = FINANCE_PICTURES_DIR;
const fs::path kDeviceDir = FINANCE_DEVICE_DIR;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// header.tsv first, then every area file in name order: the order the build uses.
std::vector<fs::path> SourceFiles() {
  std::vector<fs::path> areas;
  for (const auto& item : fs::directory_iterator(kSourceDir)) {
    if (item.path().extension() == ".tsv" && item.path().filename() != "header.tsv") {
      areas.push_back(item.path());
    }
  }
  std::sort(areas.begin(), areas.end());
  areas.insert(areas.begin(), kSourceDir / "header.tsv");
  return areas;
}

// The headword list, in its order: every line that is not empty or a comment.
std::vector<std::string> ListedHeadwords() {
  std::vector<std::string> words;
  std::istringstream in(ReadText(kSourceDir / "headwords.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != '#') words.push_back(line);
  }
  return words;
}

// The texts of the bold runs of a definition.
std::vector<std::string> BoldTexts(const std::string& definition) {
  std::vector<std::string> texts;
  for (size_t p = definition.find("<b>"); p != std::string::npos;
       p = definition.find("<b>", p + 3)) {
    size_t end = definition.find("</b>", p + 3);
    if (end == std::string::npos) {
      texts.push_back(definition.substr(p + 3));
      break;
    }
    texts.push_back(definition.substr(p + 3, end - p - 3));
  }
  return texts;
}

// A bold text as the reader would see it typed or jumped to: named '&amp;'
// decoded, then markup dropped as headwords are read.
std::u16string JumpText(std::string bold) {
  for (size_t p = bold.find("&amp;"); p != std::string::npos; p = bold.find("&amp;", p + 1)) {
    bold.replace(p, 5, "&");
  }
  return PlainHeadword(bold);
}

// Codes of the numeric references of a definition, each with its offset.
std::vector<std::pair<size_t, uint32_t>> NumericReferences(const std::string& definition) {
  std::vector<std::pair<size_t, uint32_t>> refs;
  for (size_t p = definition.find("&#"); p != std::string::npos;
       p = definition.find("&#", p + 2)) {
    size_t q = p + 2;
    uint32_t code = 0;
    while (q < definition.size() && isdigit(static_cast<unsigned char>(definition[q]))) {
      code = code * 10 + static_cast<uint32_t>(definition[q++] - '0');
    }
    refs.emplace_back(p, q > p + 2 && q < definition.size() && definition[q] == ';' ? code : 0);
  }
  return refs;
}

std::string Show(const std::u16string& text) { return ToUtf8(text); }

class FinanceContent : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shared_ = new Shared;
    for (const fs::path& file : SourceFiles()) {
      shared_->reader.Read(ReadText(file), file.filename().string());
    }
    shared_->entries = shared_->reader.entries;
    std::vector<uint8_t> bytes =
        BuildDictionary(shared_->reader.entries, shared_->reader.options, &shared_->report);
    if (bytes.empty()) return;
    // CTest runs each case as its own process, several at a time: one file each.
    shared_->path = fs::path(::testing::TempDir()) /
                    ("content_test_" + std::to_string(getpid()) + "_Kestrel_Finance.qvx");
    std::ofstream out(shared_->path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    shared_->dictionary = std::make_unique<FileDictionary>(FromUtf8(shared_->path.string()));
    if (shared_->dictionary->Open() != 0) {
      shared_->dictionary.reset();
      return;
    }
    shared_->search.Attach(shared_->dictionary.get());
  }
  static void TearDownTestSuite() {
    if (!shared_) return;
    shared_->search.Detach();
    shared_->dictionary.reset();
    if (!shared_->path.empty()) fs::remove(shared_->path);
    delete shared_;
    shared_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(shared_->reader.errors.empty()) << shared_->reader.errors.front();
    ASSERT_TRUE(shared_->report.errors.empty()) << shared_->report.errors.front();
    ASSERT_NE(shared_->dictionary, nullptr) << "the compiled dictionary did not open";
  }

  struct Shared {
    SourceReader reader;
    std::vector<Entry> entries;  // as read, before the compiler sorts them
    BuildReport report;
    fs::path path;
    std::unique_ptr<FileDictionary> dictionary;
    HeadwordSearch search;
  };
  static Shared* shared_;

  static FileDictionary& Dict() { return *shared_->dictionary; }
  static const std::vector<Entry>& Entries() { return shared_->entries; }

  // Index of the headword equal to text, or -1 when Find reports no exact match.
  static int32_t FindExact(const std::u16string& text) {
    bool exact = false;
    int32_t index = shared_->search.Find(text.c_str(), &exact);
    return exact ? index : -1;
  }
};

FinanceContent::Shared* FinanceContent::shared_ = nullptr;

TEST_F(FinanceContent, SourcesPassTheCompilersChecks) {
  // SetUp has already required no source or build errors; the markup of every
  // entry is checked once more here so that a failure names the entry.
  for (const Entry& e : Entries()) {
    std::vector<std::string> problems;
    EXPECT_TRUE(CheckMarkup(e.headword, EntryPart::kHeadword, &problems)) << e.origin;
    EXPECT_TRUE(CheckMarkup(e.definition, EntryPart::kDefinition, &problems)) << e.origin;
    for (const auto& p : problems) ADD_FAILURE() << e.origin << ": " << p;
  }
  // A warning means a definition would not fit the reader's plain-text window.
  for (const auto& w : shared_->report.warnings) ADD_FAILURE() << w;
  EXPECT_FALSE(shared_->reader.options.title.empty());
  EXPECT_EQ(shared_->reader.options.rights.rfind("&#169;", 0), 0u)
      << "the rights notice must open with the copyright sign's reference";
  EXPECT_STREQ(Dict().GetTitle(), shared_->reader.options.title.c_str());
}

TEST_F(FinanceContent, EveryListedHeadwordHasExactlyOneEntry) {
  const std::vector<std::string> listed = ListedHeadwords();
  std::map<std::string, int> entriesPer;
  for (const Entry& e : Entries()) ++entriesPer[e.headword];
  for (const std::string& word : listed) {
    EXPECT_EQ(entriesPer[word], 1) << "entries for \"" << word << "\"";
    entriesPer.erase(word);
  }
  for (const auto& [word, n] : entriesPer) ADD_FAILURE() << "not in the headword list: " << word;
  EXPECT_EQ(Dict().GetCount(), static_cast<int32_t>(listed.size()));

  // Each one is found exactly, as a typed word would be.
  for (const std::string& word : listed) {
    const std::u16string text = PlainHeadword(word);
    int32_t index = FindExact(text);
    ASSERT_GE(index, 0) << "not found exactly: " << word;
    EXPECT_EQ(std::u16string(Dict().GetHeadwordText(index)), text) << word;
  }
}

TEST_F(FinanceContent, EveryCrossReferenceResolvesToAnExactHeadword) {
  for (const Entry& e : Entries()) {
    const std::vector<std::string> bolds = BoldTexts(e.definition);
    EXPECT_FALSE(bolds.empty()) << e.origin << ": no cross-reference";
    const std::u16string self = PlainHeadword(e.headword);
    for (const std::string& bold : bolds) {
      const std::u16string text = JumpText(bold);
      int32_t index = FindExact(text);
      if (index < 0) {
        ADD_FAILURE() << e.origin << ": <b>" << bold << "</b> does not name a headword";
        continue;
      }
      EXPECT_EQ(std::u16string(Dict().GetHeadwordText(index)), text)
          << e.origin << ": <b>" << bold << "</b> lands on " << Show(Dict().GetHeadwordText(index));
      EXPECT_NE(text, self) << e.origin << ": refers to itself";
    }
  }
}

TEST_F(FinanceContent, NoDefinitionIsEmpty) {
  for (const Entry& e : Entries()) EXPECT_FALSE(e.definition.empty()) << e.origin;
  for (int32_t i = 0; i < Dict().GetCount(); ++i) {
    EXPECT_STRNE(Dict().GetDefinitionText(i), "") << "entry " << i << ", "
                                                   << Show(Dict().GetHeadwordText(i));
  }
}

TEST_F(FinanceContent, NoTwoEntriesShareADefinition) {
  std::map<std::string, std::string> firstWith;  // definition -> origin of its first entry
  for (const Entry& e : Entries()) {
    auto [at, added] = firstWith.emplace(e.definition, e.origin);
    EXPECT_TRUE(added) << e.origin << " has the definition of " << at->second;
  }
}

TEST_F(FinanceContent, EveryPlainHeadwordIsUniqueUnderTheCollation) {
  // Two headwords the collation cannot tell apart would stand side by side,
  // and a search would find only one of them.
  std::vector<std::pair<std::u16string, std::string>> plain;  // text, origin
  for (const Entry& e : Entries()) plain.emplace_back(PlainHeadword(e.headword), e.origin);
  std::stable_sort(plain.begin(), plain.end(), [](const auto& a, const auto& b) {
    return HeadwordSearch::CompareHeadwords(a.first.c_str(), b.first.c_str()) < 0;
  });
  for (size_t i = 1; i < plain.size(); ++i) {
    EXPECT_NE(HeadwordSearch::CompareHeadwords(plain[i - 1].first.c_str(), plain[i].first.c_str()), 0)
        << plain[i - 1].second << " (" << Show(plain[i - 1].first) << ") and " << plain[i].second
        << " (" << Show(plain[i].first) << ")";
  }
}

TEST_F(FinanceContent, NumericReferencesStandOnlyInThePronunciation) {
  // Every "&#N;" of a definition becomes a picture, so one outside the leading
  // "/.../" would show a pronunciation symbol in the middle of the text.
  for (const Entry& e : Entries()) {
    const size_t open = e.definition.find('/');
    const size_t close = open == 0 ? e.definition.find('/', 1) : std::string::npos;
    EXPECT_EQ(open, 0u) << e.origin << ": no leading pronunciation";
    for (const auto& [offset, code] : NumericReferences(e.definition)) {
      EXPECT_NE(code, 0u) << e.origin << ": malformed reference at byte " << offset;
      EXPECT_TRUE(close != std::string::npos && offset < close)
          << e.origin << ": reference outside the pronunciation at byte " << offset;
    }
  }
}

// Height of a BMP file's image, or -1 when the file is missing or not a BMP.
int BmpHeight(const fs::path& path) {
  std::string bytes = ReadText(path);
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return -1;
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  return static_cast<int32_t>(u(22) | u(23) << 8 | u(24) << 16 | u(25) << 24);
}

TEST_F(FinanceContent, EveryPronunciationSymbolHasBothPictures) {
  std::set<uint32_t> codes;
  for (const Entry& e : Entries()) {
    for (const auto& [offset, code] : NumericReferences(e.definition)) {
      if (code != 0) codes.insert(code);
    }
  }
  ASSERT_FALSE(codes.empty());
  for (uint32_t code : codes) {
    const std::string n = std::to_string(code);
    EXPECT_EQ(BmpHeight(kPictureDir / (n + ".bmp")), 14) << n << ".bmp";
    EXPECT_EQ(BmpHeight(kPictureDir / (n + "l.bmp")), 18) << n << "l.bmp";
  }
}

// The reader finds its folder from the device registry: a backslash, the value
// TopDir, then Quarnel, Wordmere, Finance. The built folder must be there.
TEST(FinanceDevice, RegistryLeadsToTheDictionaryAndItsPictures) {
  auto key = RegistryKey::OpenInText(ReadText(kDeviceDir / "registry.txt"),
                                     RegistryRoot::kLocalMachine, u"VEzaz\\Attachments");
  ASSERT_NE(key, nullptr) << "no VEzaz\\Attachments key in " << kDeviceDir / "registry.txt";
  std::u16string topDir;
  ASSERT_TRUE(key->QueryString(u"TopDir", &topDir));
  EXPECT_EQ(Show(topDir), "Program Files");
  const fs::path install = kDeviceDir / ToUtf8(topDir) / "Quarnel" / "Wordmere" / "Finance";
  EXPECT_TRUE(fs::is_directory(install / "pr_img")) << install;
  EXPECT_EQ(fs::canonical(install / "pr_img"), fs::canonical(kPictureDir));
  EXPECT_TRUE(fs::is_regular_file(install / "Kestrel_Finance.qvx"))
      << install / "Kestrel_Finance.qvx" << " (built by make)";
}


// The other names a definition gives its headword: the words after "shortened
// to", "abbreviated" or "also called", to the end of the clause, one name for
// each "or" or comma. Pieces that only describe ("in some states, ...", "for
// bank identifier code") are left out, as are the few common words a
// definition names this way without meaning a term of its own.
std::vector<std::string> OtherNames(std::string definition) {
  for (size_t p = definition.find("&amp;"); p != std::string::npos; p = definition.find("&amp;", p + 1)) {
    definition.replace(p, 5, "&");
  }
  for (const char* tag : {"<b>", "</b>"}) {
    for (size_t p = definition.find(tag); p != std::string::npos; p = definition.find(tag, p)) {
      definition.erase(p, std::string(tag).size());
    }
  }
  static const std::regex marker(R"((?:shortened to|abbreviated|also called)\s+([^.;:<]*))",
                                 std::regex::icase);
  static const std::regex between(R"(\s+or\s*,\s*|\s*,\s*(?:or\s+)?|\s+or\s+)");
  static const std::set<std::string> describing = {"in", "after", "for", "that", "which",
                                                   "with", "by", "as", "and", "to", "it", "often"};
  static const std::set<std::string> commonWords = {"exchange", "full", "director"};
  std::vector<std::string> names;
  for (std::sregex_iterator m(definition.begin(), definition.end(), marker), end; m != end; ++m) {
    const std::string clause = (*m)[1].str();
    for (std::sregex_token_iterator piece(clause.begin(), clause.end(), between, -1), last;
         piece != last; ++piece) {
      std::string name = piece->str();
      for (const char* tail : {" when ", " and said ", " and written ", " in some "}) {
        size_t p = name.find(tail);
        if (p != std::string::npos) name.erase(p);
      }
      name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
      for (const char* article : {"a ", "an ", "the "}) {
        if (name.rfind(article, 0) == 0) name.erase(0, std::string(article).size());
      }
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name.empty() || describing.count(name.substr(0, name.find(' '))) ||
          commonWords.count(name)) {
        continue;
      }
      names.push_back(name);
    }
  }
  return names;
}

TEST(FinanceOtherNames, AreReadFromTheClauseAfterTheirMarker) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"A rate. Often shortened to cap rate.<br>See also", {"cap rate"}},
      {"Also called the counter currency or terms currency.", {"counter currency", "terms currency"}},
      {"Also called settlement or, in some states, close of escrow.", {"settlement", "close of escrow"}},
      {"Also called a BIC, for bank identifier code.", {"BIC"}},
      {"Also called a single premium immediate annuity, or SPIA.",
       {"single premium immediate annuity", "SPIA"}},
      {"Often shortened to \"bp\" and said \"bip\".", {"bp"}},
      {"Usually shortened to <b>GmbH</b>.<br>", {"GmbH"}},
      {"Often shortened to AD&amp;D.", {"AD&D"}},
      {"Also called an exchange.", {}},
      {"No other name here.", {}},
  };
  for (const auto& [definition, names] : cases) EXPECT_EQ(OtherNames(definition), names) << definition;
}

TEST_F(FinanceContent, EveryOtherNameADefinitionGivesCanBeLookedUp) {
  // A reader who meets "cap rate" or "MLS" in a definition, or elsewhere,
  // should find it by typing it: exactly, or as the collation folds it.
  for (const Entry& e : Entries()) {
    for (const std::string& name : OtherNames(e.definition)) {
      EXPECT_GE(FindExact(FromUtf8(name)), 0)
          << e.origin << ": \"" << name << "\" is not a headword";
    }
  }
}

}  // namespace
