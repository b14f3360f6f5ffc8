// A dictionary file: construction, the header strings, headwords and
// definitions over a spread of indexes, and the page builder into a receiver
// that checks every piece it is sent.

#include <cstring>
#include <string>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "fuzz/fuzz_support.h"
#include "platform/html/html_messages.h"

namespace {

constexpr char16_t kPath[] = u"\\d.qvx";

class PageReceiver : public MessageReceiver {
 public:
  LRESULT ReceiveMessage(UINT msg, WPARAM, LPARAM lParam) override {
    if (msg == DTM_ADDTEXT) {
      const char* text = reinterpret_cast<const char*>(lParam);
      FUZZ_CHECK(text != nullptr);
      bytes += std::strlen(text);
      FUZZ_CHECK(ended == false);
    } else if (msg == DTM_ENDOFSOURCE) {
      ended = true;
    }
    return 0;
  }
  size_t bytes = 0;
  bool ended = false;
};

void Touch(const char* s, size_t limit) {
  FUZZ_CHECK(s != nullptr);
  FUZZ_CHECK(strnlen(s, limit + 1) <= limit);
}

void Touch16(const char16_t* s, size_t limit) {
  FUZZ_CHECK(s != nullptr);
  size_t n = 0;
  while (n <= limit && s[n] != 0) ++n;
  FUZZ_CHECK(n <= limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryFiles fs;
  fs.files[kPath].assign(data, data + size);
  FileDictionary dictionary(kPath);
  const int opened = dictionary.Open();
  FUZZ_CHECK(opened == 0 || !dictionary.IsUsable());
  const int32_t count = dictionary.GetCount();
  FUZZ_CHECK(count >= 0);
  FUZZ_CHECK(dictionary.IsUsable() || count == 0);
  Touch(dictionary.GetName(), kNameBytes - 1);
  for (const char* s : {dictionary.GetTitle(), dictionary.GetRightsNotice(),
                        dictionary.GetHeaderString5(), dictionary.GetAboutText(),
                        dictionary.GetHeaderString1(), dictionary.GetHeaderString2()}) {
    Touch(s, size);
  }

  // Both ends, the middle, a few steps through, and out of range on each side.
  int32_t indexes[24];
  int n = 0;
  for (int32_t i : {-1, 0, 1, count / 2, count - 2, count - 1, count, count + 1, INT32_MIN,
                    INT32_MAX}) {
    indexes[n++] = i;
  }
  for (int k = 1; k <= 14; ++k) indexes[n++] = static_cast<int32_t>(int64_t{count} * k / 15);
  for (int32_t i : indexes) {
    Touch(dictionary.GetHeadword(i), kHeadwordBlockBytes);
    Touch16(dictionary.GetHeadwordText(i), kHeadwordTextUnits - 1);
    Touch(dictionary.GetDefinitionText(i), kDefinitionTextBytes - 1);
  }
  for (int32_t i : {-1, 0, count / 2, count - 1, count}) {
    PageReceiver page;
    const int shown = dictionary.ShowDefinition(&page, i, i & 1);
    FUZZ_CHECK(shown == 0 || shown == -1);
    FUZZ_CHECK(shown == -1 || page.ended);
    if (i < 0 || i >= count) FUZZ_CHECK(shown == -1);
  }
  // The search over whatever order the file's headwords are in: it must end,
  // in range, for a text it holds and for texts around it.
  HeadwordSearch search;
  FUZZ_CHECK(search.Attach(&dictionary) == 0);
  std::u16string middle = dictionary.GetHeadwordText(count / 2);
  for (const char16_t* text : {u"", u"a", u"zzzz", u"\u00e9t\u00e9-(x)", middle.c_str()}) {
    bool exact = false;
    const int32_t at = search.Find(text, &exact);
    // count itself is where a text after every headword would stand.
    FUZZ_CHECK(at >= 0 && at <= count);
  }
  search.Detach();

  // Reopening after Close gives the same count and works again.
  dictionary.Close();
  FUZZ_CHECK(dictionary.Open() == opened);
  FUZZ_CHECK(dictionary.GetCount() == count);
  Touch(dictionary.GetHeadword(count - 1), kHeadwordBlockBytes);
  return 0;
}
