/*
 * Builds a dictionary's title, about and rights strings in stages: the source's text is first
 * brought to plain paragraphs, then the strings are picked from it, and lengths are cut last. The
 * two importers' functions differ only in how they reach that plain text; after it they share
 * RightsSentence, RightsMarkup and Cut. Text stays unescaped until RightsMarkup, so a new step
 * before it must not escape. Rights are sought in the full description before Cut shortens it.
 * ApplySourceInfo then overwrites just the options for which a string was found.
 */
#include "tools/qvx/source_info.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/qvx/import.h"

namespace qvx {
namespace {

// Shortens s near bytes, preferring a clean end: a paragraph break, then a sentence end, then the
// character boundary. Text that already fits comes back unchanged.
std::string Cut(const std::string& s, size_t bytes) {
  if (s.size() <= bytes) return s;
  // s[cut] is the first byte to be dropped. If it is a UTF-8 continuation byte (10xxxxxx), the
  // character began earlier, so cut moves back to its lead byte and the whole character goes.
  size_t cut = bytes;
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  // At a paragraph's or a sentence's end when one is near.
  const size_t para = s.rfind("\n\n", cut);
  // A break in the first half is ignored, since it would throw away too much. With bytes = 1200 a
  // paragraph must end after byte 600 to be taken.
  if (para != std::string::npos && para > bytes / 2) return s.substr(0, para);
  const size_t dot = s.rfind(". ", cut);
  // The + 1 keeps the full stop and drops the space after it.
  if (dot != std::string::npos && dot > bytes / 2) return s.substr(0, dot + 1);
  return s.substr(0, cut);
}

// The dashed name wins when both are present. The result points into entries, so it lives no
// longer than the map; it is null when neither name is there.
const std::string* Find(const std::map<std::string, std::string>& entries, const char* dashed,
                        const char* bare) {
  auto it = entries.find(dashed);
  if (it == entries.end()) it = entries.find(bare);
  return it == entries.end() ? nullptr : &it->second;
}

// How plainly a sentence gives rights: 3 a copyright, 2 the public domain,
// 1 a licence, 0 none.
int RightsWeight(std::string_view s) {
  std::string low;
  for (char c : s) low += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  for (const char* k : {"copyright", "(c)", "\xC2\xA9"}) {
    if (low.find(k) != std::string::npos) return 3;
  }
  if (low.find("public domain") != std::string::npos) return 2;
  return low.find("licen") != std::string::npos ? 1 : 0;
}

// The sentence of text that gives rights most plainly, the first of equals.
std::string RightsSentence(const std::string& text) {
  std::string best;
  int bestWeight = 0;
  size_t start = 0;
  while (start < text.size()) {
    // A newline ends a sentence as well as a point does, so a sentence never runs over a paragraph
    // break.
    size_t end = text.find_first_of(".\n", start);
    // Not ends: a point inside a word ("4.4.7", "foldoc.org") or after an
    // initial ("A. Author").
    while (end != std::string::npos && text[end] == '.' && end + 1 < text.size() &&
           ((text[end + 1] != ' ' && text[end + 1] != '\n') ||
            (end >= 1 && text[end - 1] >= 'A' && text[end - 1] <= 'Z' &&
             (end == 1 || text[end - 2] == ' ')))) {
      end = text.find_first_of(".\n", end + 1);  // "4.4.7", "foldoc.org"
    }
    if (end == std::string::npos) end = text.size();
    // The comparison adds 1 when the sentence ends in a point, which keeps the point; a newline is
    // left out.
    std::string s = text.substr(start, end - start + (end < text.size() && text[end] == '.'));
    const size_t a = s.find_first_not_of(" \n");
    if (a != std::string::npos) s = s.substr(a);
    // Strictly greater keeps the first of equal sentences. As bestWeight starts at 0, text without
    // any rights wording gives an empty result.
    if (const int w = RightsWeight(s); w > bestWeight) {
      best = s;
      bestWeight = w;
    }
    start = end + 1;
  }
  return best;
}

std::string RightsMarkup(std::string sentence) {
  // The sign stands first; the words it stands for go.
  for (bool again = true; again;) {
    again = false;
    for (const char* lead : {"Copyright", "copyright", "COPYRIGHT", "(C)", "(c)", "\xC2\xA9"}) {
      const size_t n = std::strlen(lead);
      if (sentence.compare(0, n, lead) == 0 && (sentence.size() == n || sentence[n] == ' ')) {
        sentence.erase(0, std::min(sentence.size(), n + 1));
        again = true;
      }
    }
  }
  // A sentence made up of lead words alone gives no rights string, not a bare sign.
  if (sentence.empty()) return "";
  if (sentence.size() > kRightsBytes) {
    // The ellipsis takes 3 bytes in UTF-8, so the space is sought at byte 117 or before: 117 + 3 =
    // 120. Without such a space only the ellipsis is left. The limit counts the sentence before
    // escaping and without the "&copy; " prefix.
    const size_t space = sentence.rfind(' ', kRightsBytes - 3);
    sentence = sentence.substr(0, space == std::string::npos ? 0 : space) + "\xE2\x80\xA6";
  }
  std::string out = "&copy; ";
  for (char c : sentence) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c == '\n' ? ' ' : c;
    }
  }
  return out;
}

}  // namespace

std::string PlainParagraphs(std::string_view text, std::string_view skip) {
  std::string out, para;
  bool firstLine = true;
  // Closes the paragraph being gathered. An empty one adds nothing, so several blank lines in a
  // row still give one break.
  auto endPara = [&] {
    if (para.empty()) return;
    if (!out.empty()) out += "\n\n";
    out += para;
    para.clear();
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view line = text.substr(start, stop - start);
    start = stop + 1;
    const size_t a = line.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) {
      endPara();
    } else {
      size_t z = line.find_last_not_of(" \t\r");
      std::string_view t = line.substr(a, z - a + 1);
      // Compared after trimming, so indentation or a CR does not hide the repeated name. Blank
      // lines leave firstLine set, so leading ones do not matter either.
      if (!(firstLine && !skip.empty() && t == skip)) {
        if (!para.empty()) para += ' ';
        for (char c : t) {
          if (c == '\t') c = ' ';
          // Runs of blanks shrink to one: "University.  All" becomes "University. All".
          if (c == ' ' && !para.empty() && para.back() == ' ') continue;
          para += c;
        }
      }
      firstLine = false;
    }
    if (stop == text.size()) break;
  }
  endPara();
  return out;
}

SourceInfo DictdSourceInfo(const std::map<std::string, std::string>& entries) {
  SourceInfo info;
  if (const std::string* s = Find(entries, "00-database-short", "00databaseshort")) {
    std::string t = PlainParagraphs(*s, "00-database-short");
    // Lines within a paragraph are already joined, so the first newline is a paragraph break and
    // the title is the whole first paragraph.
    if (t.find('\n') != std::string::npos) t = t.substr(0, t.find('\n'));
    RepairUtf8(&t);
    info.title = t;
  }
  std::string about;
  if (const std::string* s = Find(entries, "00-database-info", "00databaseinfo")) {
    about = PlainParagraphs(*s, "00-database-info");
    RepairUtf8(&about);
  }
  // Taken before the address is added and the text is cut, so a rights sentence beyond kAboutBytes
  // is still found.
  info.rights = RightsMarkup(RightsSentence(about));
  std::string url;
  if (const std::string* s = Find(entries, "00-database-url", "00databaseurl")) {
    url = PlainParagraphs(*s, "00-database-url");
    RepairUtf8(&url);
  }
  // The text is cut first to leave room for the address and the blank line before it: a 25-byte
  // address leaves 1200 - 25 - 2 = 1173 bytes. Without a description the address stands alone.
  if (!url.empty()) about = Cut(about, kAboutBytes - url.size() - 2) + (about.empty() ? "" : "\n\n") + url;
  info.about = Cut(about, kAboutBytes);
  return info;
}

SourceInfo StardictSourceInfo(const std::string& bookname, const std::string& description,
                              const std::string& copyright, const std::string& website) {
  SourceInfo info;
  info.title = bookname;
  RepairUtf8(&info.title);
  // The description's markup as plain text: its breaks kept.
  std::string markup = HtmlToMarkup(description, false);
  std::string plain;
  // Each reference is decoded once and p moves past it, so "&amp;lt;" becomes the text "&lt;" and
  // not "<". Tags other than "<br>" are dropped, and one without a closing '>' takes the rest of
  // the text with it.
  for (size_t p = 0; p < markup.size();) {
    if (markup.compare(p, 4, "<br>") == 0) {
      plain += '\n';
      p += 4;
    } else if (markup[p] == '<') {
      const size_t gt = markup.find('>', p);
      p = gt == std::string::npos ? markup.size() : gt + 1;
    } else if (markup.compare(p, 5, "&amp;") == 0) {
      plain += '&';
      p += 5;
    } else if (markup.compare(p, 4, "&lt;") == 0) {
      plain += '<';
      p += 4;
    } else if (markup.compare(p, 4, "&gt;") == 0) {
      plain += '>';
      p += 4;
    } else {
      plain += markup[p++];
    }
  }
  RepairUtf8(&plain);
  std::string c = copyright;
  RepairUtf8(&c);
  info.rights = RightsMarkup(!c.empty() ? c : RightsSentence(plain));
  std::string about = plain;
  if (!website.empty()) about = Cut(about, kAboutBytes - website.size() - 2) + (about.empty() ? "" : "\n\n") + website;
  info.about = Cut(about, kAboutBytes);
  return info;
}

std::string NameFromTitle(const std::string& title) {
  if (title.size() <= 49) return title;
  size_t cut = 49;
  while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
  return title.substr(0, cut);
}

// Empty strings leave the options as they were. The name is set along with the title, so the two
// cannot come from different sources.
void ApplySourceInfo(const SourceInfo& info, const std::string& userTitle, BuildOptions* options) {
  const std::string& title = userTitle.empty() ? info.title : userTitle;
  if (!title.empty()) {
    options->title = title;
    options->name = NameFromTitle(title);
  }
  if (!info.about.empty()) options->about = info.about;
  if (!info.rights.empty()) options->rights = info.rights;
}

// Without "--title" it returns true and leaves *title alone. Only the first "--title" is taken,
// and on false texts is unchanged.
bool TakeTitleOption(std::vector<std::string>* texts, std::string* title) {
  for (size_t k = 0; k < texts->size(); ++k) {
    if ((*texts)[k] != "--title") continue;
    if (k + 1 >= texts->size()) return false;
    *title = (*texts)[k + 1];
    // The option and its text go together, so the importer sees only its own arguments.
    texts->erase(texts->begin() + static_cast<long>(k), texts->begin() + static_cast<long>(k) + 2);
    return true;
  }
  return true;
}

}  // namespace qvx
