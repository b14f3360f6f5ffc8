#pragma once
// The header strings of an imported dictionary, from what the source says
// about itself: dictd's database entries (00-database-short, -info, -url,
// ...) or a StarDict .ifo's bookname, description, copyright and website.
//
//   title   the short name, one line (drawn along the Lookup page's foot)
//   about   the description as plain paragraphs, and the address, cut to
//           kAboutBytes (appended to the About dialog)
//   rights  the sentence of the description that gives its copyright or
//           licence, as markup after "&copy; " (for which a leading
//           "Copyright (C)" goes), cut to kRightsBytes at a word with an
//           ellipsis (it stands below every page)

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/dictionary_encoder.h"

namespace qvx {

constexpr size_t kAboutBytes = 1200;
constexpr size_t kRightsBytes = 120;

struct SourceInfo {
  std::string title, about, rights;
};

// Text as paragraphs of plain text: the lines of each block of non-blank
// lines joined by spaces, blocks apart by a blank line, a first line that
// only repeats skip dropped.
std::string PlainParagraphs(std::string_view text, std::string_view skip = {});

// From dictd's database entries, by name ("00-database-short" or the older
// "00databaseshort") to their texts.
SourceInfo DictdSourceInfo(const std::map<std::string, std::string>& entries);

// From a .ifo's values (description may hold HTML and "<br>").
SourceInfo StardictSourceInfo(const std::string& bookname, const std::string& description,
                              const std::string& copyright, const std::string& website);

// Puts info into options; a title given by the user wins over the source's.
void ApplySourceInfo(const SourceInfo& info, const std::string& userTitle, BuildOptions* options);

// The name field's 49 bytes, cut on a character boundary.
std::string NameFromTitle(const std::string& title);

// Takes "--title TEXT" out of an importer's arguments into *title. False
// when --title stands last, with no text after it.
[[nodiscard]] bool TakeTitleOption(std::vector<std::string>* texts, std::string* title);

}  // namespace qvx
