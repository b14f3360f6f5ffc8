#include "tools/qvx/lookup_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "platform/html/html_messages.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"
#include "tools/qvx/headword_keys.h"
#include "tools/qvx/host_paths.h"
#include "tools/qvx/import.h"
#include "tools/qvx/pattern.h"
#include "tools/qvx/suggest.h"

namespace qvx {
namespace {

constexpr int kNeighbours = 5;  // headwords shown on each side of a miss
constexpr int kScan = 8;        // headwords looked at beside the search's answer

// Collects what the page builder appends.
class PageCollector : public MessageReceiver {
 public:
  std::string page;
  LRESULT ReceiveMessage(UINT msg, WPARAM, LPARAM lParam) override {
    if (msg == DTM_ADDTEXT && lParam) page += reinterpret_cast<const char*>(lParam);
    return 0;
  }
};

// The bytes that end a run of plain text: a tag, a reference, white space.
constexpr auto kSpecial = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : {'<', '&', ' ', '\n', '\r', '\t'}) t[c] = true;
  return t;
}();

bool IsSpecial(char c) { return kSpecial[static_cast<unsigned char>(c)]; }

// The end of the plain text that begins at p in s (s[p] not special): up to
// the first tag, reference or white space, going on over each lone space
// that stands between two plain characters (which the page shows as it
// stands), or s.size().
size_t PlainRunEnd(std::string_view s, size_t p) {
  for (; p < s.size(); ++p) {
    if (!IsSpecial(s[p])) continue;
    if (s[p] == ' ' && p + 1 < s.size() && !IsSpecial(s[p + 1])) continue;
    return p;
  }
  return s.size();
}

// Appends the text of a page's definition for a reader at a terminal to
// *out: line breaks as newlines, spaces collapsed as the page shows them,
// character references as their characters, each pronunciation picture as
// the character its number names, bold, italic and underline as attributes
// (or nothing), every other tag dropped; no line breaks or spaces at its
// end.
void RenderDefinition(std::string_view html, const Style& style, std::string* outText) {
  std::string& out = *outText;
  const size_t base = out.size();
  out.reserve(base + html.size());
  int bold = 0, italic = 0, underline = 0;
  bool space = false;
  // Whether a pending space goes out: not first, nor after a line break.
  auto spaced = [&] {
    if (space && out.size() > base && out.back() != '\n') out += ' ';
    space = false;
  };
  auto text = [&](std::string_view t) {
    spaced();
    out += t;
  };
  auto character = [&](uint32_t code) {
    spaced();
    AppendUtf8(&out, code);
  };
  for (size_t p = 0; p < html.size();) {
    const char c = html[p];
    if (c == '<') {
      const size_t end = html.find('>', p);
      if (end == std::string_view::npos) {
        text(html.substr(p));
        break;
      }
      std::string_view tag = html.substr(p + 1, end - p - 1);
      p = end + 1;
      const bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.remove_prefix(1);
      auto is = [&](std::string_view name) {
        const size_t n = name.size();
        return tag.size() >= n && tag.compare(0, n, name) == 0 &&
               (tag.size() == n || tag[n] == ' ' || tag[n] == '/');
      };
      if (is("br")) {
        out += '\n';
        space = false;
      } else if (is("img")) {
        // src="file://FOLDER\pr_img\D.bmp": the character numbered D.
        const size_t at = tag.find("pr_img\\");
        if (at != std::string_view::npos) {
          uint32_t code = 0;
          size_t k = at + 7;
          for (; k < tag.size() && tag[k] >= '0' && tag[k] <= '9' && code <= 0x10FFFF; ++k) {
            code = code * 10 + static_cast<uint32_t>(tag[k] - '0');
          }
          character(code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) ? code
                                                                                        : 0xFFFD);
        }
      } else if (style.terminal && (is("b") || is("i") || is("u"))) {
        int& depth = is("b") ? bold : is("i") ? italic : underline;
        const bool was = depth > 0;
        depth = std::max(0, depth + (closing ? -1 : 1));
        if (was != (depth > 0)) {
          spaced();
          const char* on = is("b") ? "\x1b[1m" : is("i") ? "\x1b[3m" : "\x1b[4m";
          const char* off = is("b") ? "\x1b[22m" : is("i") ? "\x1b[23m" : "\x1b[24m";
          out += depth > 0 ? on : off;
        }
      }
      continue;
    }
    if (c == '&') {
      uint32_t code = 0;
      if (size_t n = ParseReference(html, p, &code)) {
        character(code == 0xA0 ? ' ' : code);
        p += n;
        continue;
      }
    }
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      space = true;
      ++p;
      continue;
    }
    // A '&' that begins no reference is a character of its own.
    const size_t end = c == '&' ? p + 1 : PlainRunEnd(html, p);
    text(html.substr(p, end - p));
    p = end;
  }
  if (style.terminal && (bold || italic || underline)) out += "\x1b[0m";
  while (out.size() > base && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
}

std::string RenderDefinition(std::string_view html, const Style& style) {
  std::string out;
  RenderDefinition(html, style, &out);
  return out;
}

// The definition part of a page built without its heading: between the
// head and the "<br><br>" that comes before the rights notice.
std::string_view DefinitionHtml(std::string_view page, const char* rights) {
  constexpr std::string_view kBodyStart = "</head><body>";
  size_t start = page.find(kBodyStart);
  start = start == std::string_view::npos ? 0 : start + kBodyStart.size();
  // The tail "<br><br>" RIGHTS "</body></html>", compared piece by piece.
  const std::string_view pieces[] = {"<br><br>", rights, "</body></html>"};
  size_t tailBytes = 0;
  for (std::string_view piece : pieces) tailBytes += piece.size();
  size_t end = page.size();
  if (page.size() >= tailBytes) {
    size_t at = page.size() - tailBytes;
    bool same = true;
    for (std::string_view piece : pieces) {
      same = same && page.compare(at, piece.size(), piece) == 0;
      at += piece.size();
    }
    if (same) end = page.size() - tailBytes;
  }
  return page.substr(start, end - start);
}

// s with A-Z and the Latin-1 capitals as lower case, for comparing.
std::u16string Fold(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& u : out) {
    if (u >= 'A' && u <= 'Z') u = static_cast<char16_t>(u - 'A' + 'a');
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) u = static_cast<char16_t>(u + 0x20);
  }
  return out;
}

// The headword without a trailing "(N)" homograph number; *numbered says
// whether it had one.
std::u16string Base(std::u16string_view h, bool* numbered) {
  *numbered = false;
  if (h.size() >= 3 && h.back() == u')') {
    size_t open = h.rfind(u'(');
    if (open != std::u16string_view::npos && open + 2 < h.size()) {
      bool digits = true;
      for (size_t k = open + 1; k + 1 < h.size(); ++k) digits = digits && h[k] >= u'0' && h[k] <= u'9';
      if (digits) {
        *numbered = true;
        return std::u16string(h.substr(0, open));
      }
    }
  }
  return std::u16string(h);
}

// The entries a word names: see the top of the file. Empty when none.
std::vector<int32_t> Resolve(FileDictionary& d, HeadwordSearch& search, const std::u16string& word,
                             int32_t* at) {
  bool exact = false;
  const int32_t index = search.Find(word.c_str(), &exact);
  *at = index;
  if (exact) return {index};
  const int32_t count = d.GetCount();
  // Widened: index may be as large as the count, which may be INT32_MAX.
  const int32_t first = static_cast<int32_t>(std::max<int64_t>(0, int64_t{index} - kScan));
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(count, int64_t{index} + kScan));
  std::vector<int32_t> same, folded;
  std::vector<std::u16string> foldedBases;
  const std::u16string want = Fold(word);
  for (int32_t i = first; i < last; ++i) {
    bool numbered = false;
    const std::u16string base = Base(d.GetHeadwordText(i), &numbered);
    if (base == word && numbered) same.push_back(i);
    if (Fold(base) == want) {
      folded.push_back(i);
      if (std::find(foldedBases.begin(), foldedBases.end(), base) == foldedBases.end()) {
        foldedBases.push_back(base);
      }
    }
  }
  // A run of homographs may reach past the window.
  auto extend = [&](std::vector<int32_t>* run, const std::u16string& base) {
    for (int32_t i = run->back() + 1; i < count; ++i) {
      bool numbered = false;
      if (Base(d.GetHeadwordText(i), &numbered) != base || !numbered) break;
      run->push_back(i);
    }
  };
  if (!same.empty()) {
    extend(&same, word);
    return same;
  }
  if (foldedBases.size() == 1) {
    bool numbered = false;
    Base(d.GetHeadwordText(folded.back()), &numbered);
    if (folded.size() == 1 || numbered) {
      if (numbered) extend(&folded, foldedBases[0]);
      return folded;
    }
  }
  return {};
}

}  // namespace

void JsonString(std::string* out, std::string_view s) {
  *out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          *out += buf;
        } else {
          *out += static_cast<char>(c);
        }
    }
  }
  *out += '"';
}

namespace {

// The dictionary as the headword search reads it: the texts of the
// headwords that every search begins with (the middle, the quarters, ...,
// the first kKeptLevels steps) are kept when read, so that they are decoded
// once for a run of words, not once a word. Everything else goes to the dictionary.
class KeptHeadwords : public Dictionary {
 public:
  explicit KeptHeadwords(FileDictionary& d) : d_(d) {}
  int Open() override { return d_.Open(); }
  int Close() override { return d_.Close(); }
  int32_t GetId() override { return d_.GetId(); }
  int32_t GetCount() override { return d_.GetCount(); }
  const char* GetName() override { return d_.GetName(); }
  const char16_t* GetPath() override { return d_.GetPath(); }
  const char* GetTitle() override { return d_.GetTitle(); }
  const char* GetRightsNotice() override { return d_.GetRightsNotice(); }
  const char* GetHeaderString5() override { return d_.GetHeaderString5(); }
  const char* GetAboutText() override { return d_.GetAboutText(); }
  const char* GetHeaderString1() override { return d_.GetHeaderString1(); }
  const char* GetHeaderString2() override { return d_.GetHeaderString2(); }
  const char* GetHeadword(int32_t index) override { return d_.GetHeadword(index); }
  int ShowDefinition(HWND control, int32_t index, uint32_t flags) override {
    return d_.ShowDefinition(control, index, flags);
  }
  const char* GetDefinitionText(int32_t index) override { return d_.GetDefinitionText(index); }
  // Valid as long as this object (a text not kept: until the dictionary's
  // next GetHeadwordText).
  const char16_t* GetHeadwordText(int32_t index) override {
    const auto kept = texts_.find(index);
    if (kept != texts_.end()) return kept->second.c_str();
    const char16_t* text = d_.GetHeadwordText(index);
    if (!FirstProbe(index)) return text;
    return texts_.emplace(index, text).first->second.c_str();
  }

 private:
  // Whether a search probes index within its first kKeptLevels steps (as
  // HeadwordSearch::Find halves the range), whatever its text: those are
  // the probes that runs of words share.
  bool FirstProbe(int32_t index) {
    int32_t lo = 0;
    int32_t hi = d_.GetCount() - 1;
    for (int level = 0; level < kKeptLevels && lo <= hi; ++level) {
      const int32_t m = lo + (hi - lo) / 2;
      if (index == m) return true;
      if (index < m) {
        hi = m - 1;
      } else {
        lo = m + 1;
      }
    }
    return false;
  }

  // The first 11 steps probe at most 2,047 entries; a run of a few thousand
  // words shares them (the steps after that are each word's own).
  static constexpr int kKeptLevels = 11;
  FileDictionary& d_;
  std::unordered_map<int32_t, std::u16string> texts_;
};

}  // namespace

class Lookup::Impl {
 public:
  Impl(FileDictionary& d, bool json, Style style)
      : d_(d), kept_(d), json_(json), style_(style) {
    search_.Attach(&kept_);
  }

  // Appends what word gives to out; false when it was not found.
  bool One(const std::string& word, std::string* out) {
    int32_t at = 0;
    const std::u16string wide = FromUtf8(word);
    std::vector<int32_t> found = Resolve(d_, search_, wide, &at);
    if (found.empty() && wide.find(u'\\') != std::u16string::npos) {
      int32_t unused = 0;
      found = Resolve(d_, search_, Unescape(wide), &unused);
    }
    if (found.empty() && HasWildcards(wide)) return Pattern(word, wide, out);
    if (json_) {
      *out += "{\"word\":";
      JsonString(out, word);
      *out += found.empty() ? ",\"found\":false" : ",\"found\":true";
    }
    if (found.empty()) {
      Miss(word, at, out);
      return false;
    }
    if (json_) *out += ",\"entries\":[";
    for (size_t k = 0; k < found.size(); ++k) {
      const int32_t i = found[k];
      PageCollector& page = page_;
      page.page.clear();
      d_.ShowDefinition(&page, i, 1);
      const std::string headword = ToUtf8(d_.GetHeadwordText(i));
      if (json_) {
        PageCollector withHeading;
        d_.ShowDefinition(&withHeading, i, 0);
        *out += k ? ",{\"entry\":" : "{\"entry\":";
        *out += std::to_string(i) + ",\"headword\":";
        JsonString(out, headword);
        *out += ",\"text\":";
        JsonString(out, RenderDefinition(DefinitionHtml(page.page, d_.GetRightsNotice()), {}));
        *out += ",\"html\":";
        JsonString(out, withHeading.page);
        *out += "}";
      } else {
        if (any_) *out += "\n";
        any_ = true;
        if (style_.terminal) *out += "\x1b[1m";
        *out += headword;
        *out += style_.terminal ? "\x1b[22m\n" : "\n";
        RenderDefinition(DefinitionHtml(page.page, d_.GetRightsNotice()), style_, out);
        *out += '\n';
      }
    }
    if (json_) *out += "]}\n";
    return true;
  }

 private:
  // The headword keys, made on first use; null when the dictionary has none.
  const HeadwordKeys* Keys() {
    if (!keysTried_) {
      keysTried_ = true;
      keys_ = HeadwordKeys::ForDictionary(d_, PathToHost(d_.GetPath()));
    }
    return keys_.get();
  }

  // The base headword of record k of the keys.
  std::string RecordText(int32_t k) {
    return ToUtf8(HeadwordBase(d_.GetHeadwordText(keys_->Entry(k))));
  }

  // Lists the headwords that match a pattern; false when none does.
  bool Pattern(const std::string& word, const std::u16string& wide, std::string* out) {
    std::vector<int32_t> records;
    if (Keys()) records = MatchRecords(*keys_, wide);
    std::sort(records.begin(), records.end(),
              [&](int32_t a, int32_t b) { return keys_->Entry(a) < keys_->Entry(b); });
    if (json_) {
      *out += "{\"word\":";
      JsonString(out, word);
      *out += records.empty() ? ",\"found\":false,\"matches\":[" : ",\"found\":true,\"matches\":[";
      for (size_t k = 0; k < records.size(); ++k) {
        *out += k ? ",{\"entry\":" : "{\"entry\":";
        *out += std::to_string(keys_->Entry(records[k])) + ",\"headword\":";
        JsonString(out, RecordText(records[k]));
        *out += "}";
      }
      *out += "]}\n";
      return !records.empty();
    }
    if (any_) *out += "\n";
    any_ = true;
    if (records.empty()) {
      *out += "no headword matches \"" + word + "\"\n";
      return false;
    }
    for (int32_t k : records) *out += RecordText(k) + "\n";
    return true;
  }

  void Miss(const std::string& word, int32_t index, std::string* out) {
    const int64_t first = std::max<int64_t>(0, int64_t{index} - kNeighbours);
    const int64_t last = std::min<int64_t>(d_.GetCount(), int64_t{index} + kNeighbours);
    std::vector<std::string> suggestions;
    if (Keys()) {
      for (const Suggestion& s : Suggest(*keys_, FoldKey(FromUtf8(word)))) {
        suggestions.push_back(RecordText(s.record));
      }
    }
    if (json_) {
      // "suggestions" only when there are some: the shape stays as it was.
      if (!suggestions.empty()) {
        *out += ",\"suggestions\":[";
        for (size_t k = 0; k < suggestions.size(); ++k) {
          if (k) *out += ",";
          JsonString(out, suggestions[k]);
        }
        *out += "]";
      }
      *out += ",\"nearest\":[";
      for (int64_t i = first; i < last; ++i) {
        if (i > first) *out += ",";
        JsonString(out, ToUtf8(d_.GetHeadwordText(static_cast<int32_t>(i))));
      }
      *out += "]}\n";
      return;
    }
    if (any_) *out += "\n";
    any_ = true;
    if (suggestions.empty()) {
      *out += "\"" + word + "\" is not in the dictionary; nearest headwords:\n";
    } else {
      *out += "\"" + word + "\" is not in the dictionary; perhaps you mean:\n";
      for (const std::string& s : suggestions) *out += "  " + s + "\n";
      *out += "nearest headwords:\n";
    }
    for (int64_t i = first; i < last; ++i) {
      if (i == index) *out += "  -> (" + word + " would stand here)\n";
      *out += "  " + ToUtf8(d_.GetHeadwordText(static_cast<int32_t>(i))) + "\n";
    }
    if (index >= d_.GetCount()) *out += "  -> (" + word + " would stand here)\n";
  }

  FileDictionary& d_;
  PageCollector page_;  // the page of the entry being shown, its room kept
  KeptHeadwords kept_;  // what search_ reads
  HeadwordSearch search_;
  bool json_;
  Style style_;
  bool any_ = false;  // something was written: a blank line goes before the next
  bool keysTried_ = false;
  std::unique_ptr<HeadwordKeys> keys_;
};


Lookup::Lookup(FileDictionary& d, bool json, Style style)
    : impl_(std::make_unique<Impl>(d, json, style)) {}
Lookup::~Lookup() = default;
bool Lookup::One(const std::string& word, std::string* out) { return impl_->One(word, out); }

std::string RenderDefinitionText(std::string_view html, bool terminal) {
  Style style;
  style.terminal = terminal;
  return RenderDefinition(html, style);
}

std::vector<int32_t> FindEntries(FileDictionary& d, HeadwordSearch& search,
                                 const std::u16string& word) {
  int32_t at = 0;
  return Resolve(d, search, word, &at);
}

std::string DefinitionText(FileDictionary& d, int32_t entry) {
  PageCollector page;
  d.ShowDefinition(&page, entry, 1);
  return RenderDefinition(DefinitionHtml(page.page, d.GetRightsNotice()), {});
}

}  // namespace qvx
