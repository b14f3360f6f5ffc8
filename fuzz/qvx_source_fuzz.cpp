// The compiler's front: a TSV source is read, its entries' markup checked
// and, when it is small, compiled; the dictionary built must then read back
// every headword as given and every plain definition whole.

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "fuzz/fuzz_support.h"
#include "platform/html/html_messages.h"
#include "tools/qvx/markup.h"
#include "tools/qvx/source.h"

namespace {

constexpr char16_t kPath[] = u"\\built.qvx";
constexpr size_t kMaxSource = 16384;
constexpr size_t kMaxEntries = 200;

class PageText : public MessageReceiver {
 public:
  LRESULT ReceiveMessage(UINT msg, WPARAM, LPARAM lParam) override {
    if (msg == DTM_ADDTEXT) text += reinterpret_cast<const char*>(lParam);
    if (msg == DTM_CLEAR) text.clear();
    return 0;
  }
  std::string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxSource) return 0;
  qvx::SourceReader source;
  source.Read(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.tsv");
  for (const std::string& e : source.errors) FUZZ_CHECK(e.rfind("fuzz.tsv:", 0) == 0);
  bool clean = source.errors.empty();
  for (const DictionaryEntry& e : source.entries) {
    std::vector<std::string> problems;
    const bool headwordOk = qvx::CheckMarkup(e.headword, qvx::EntryPart::kHeadword, &problems);
    const bool definitionOk = qvx::CheckMarkup(e.definition, qvx::EntryPart::kDefinition, &problems);
    const bool ok = headwordOk && definitionOk;
    FUZZ_CHECK(ok == problems.empty());
    clean = clean && ok;
  }
  if (!clean || source.entries.empty() || source.entries.size() > kMaxEntries) return 0;

  // Small forced block sizes for some inputs, so that few entries still
  // make several blocks of each stream.
  BuildOptions options = source.options;
  options.headwordsPerBlock = static_cast<int>(size % 4);
  options.definitionsPerBlock = static_cast<int>(size / 4 % 4);
  BuildReport report;
  const std::vector<uint8_t> bytes = BuildDictionary(source.entries, options, &report);
  if (bytes.empty()) {
    FUZZ_CHECK(!report.errors.empty());
    return 0;
  }

  fuzz::MemoryFiles fs;
  fs.files[kPath] = bytes;
  FileDictionary dictionary(kPath);
  FUZZ_CHECK(dictionary.IsUsable());
  FUZZ_CHECK(dictionary.Open() == 0);
  const int32_t count = dictionary.GetCount();
  FUZZ_CHECK(count == static_cast<int32_t>(source.entries.size()));
  FUZZ_CHECK(dictionary.GetId() == options.id);
  FUZZ_CHECK(options.title == dictionary.GetTitle());
  FUZZ_CHECK(options.rights == dictionary.GetRightsNotice());

  std::multiset<std::string> given, read;
  std::map<std::string, std::set<std::string>> definitions;
  for (const DictionaryEntry& e : source.entries) {
    given.insert(e.headword);
    definitions[e.headword].insert(e.definition);
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string headword = dictionary.GetHeadword(i);
    read.insert(headword);
    const auto& candidates = definitions[headword];
    FUZZ_CHECK(!candidates.empty());
    const std::string text = dictionary.GetDefinitionText(i);
    // A definition without markup reads back unchanged when it fits.
    bool plainFits = false;
    for (const std::string& d : candidates) {
      if (d.find_first_of("<&") == std::string::npos && d.size() < kDefinitionOutputBytes) {
        plainFits = plainFits || d == text;
      } else {
        plainFits = true;
      }
    }
    FUZZ_CHECK(plainFits || report.warnings.size() > 0);
    if (i < 40) {
      PageText page;
      FUZZ_CHECK(dictionary.ShowDefinition(&page, i, 1) == 0);
      bool found = false;
      for (const std::string& d : candidates) {
        found = found || d.find('&') != std::string::npos ||
                page.text.find(d + "<br><br>") != std::string::npos;
      }
      FUZZ_CHECK(found || report.warnings.size() > 0);
    }
  }
  FUZZ_CHECK(given == read);

  // The compiler sorts by the search's own collation, so the search finds
  // every headword of what it built.
  HeadwordSearch search;
  search.Attach(&dictionary);
  for (int32_t i = 0; i < count; ++i) {
    const std::u16string text = dictionary.GetHeadwordText(i);
    bool exact = false;
    const int32_t at = search.Find(text.c_str(), &exact);
    FUZZ_CHECK(exact);
    FUZZ_CHECK(HeadwordSearch::CompareHeadwords(text.c_str(), dictionary.GetHeadwordText(at)) == 0);
  }
  return 0;
}
