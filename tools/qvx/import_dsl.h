#pragma once
// DSL source dictionaries: a text file (UTF-16 with or without its byte
// order mark, or UTF-8) of header lines ("#NAME \"...\""), then cards: one
// or more headword lines at the start of a line, and the body's lines
// indented under them, in a square-bracket tag language. The body's tags are
// reduced to what the reader renders:
//
//   [m], [m1]..[m9]  a paragraph, indented by its level
//   [b] [i] [u]      bold, italic, underline
//   [ex]             an example, in the small font
//   [com] [p]        a comment, an abbreviation: italic
//   [ref] <<...>>    a cross-reference: bold, which Jump follows
//   [sup] [sub]      raised and lowered
//   [c], [trn], [t], [lang], [*], [url], ['] and others: the tags dropped,
//                    their text kept
//   [s]...[/s]       a sound or picture: left out
//   {{...}}          a comment of the source's: left out
//
// "~" in a body stands for the card's headword; "\" makes the next
// character literal. In a headword, "{...}" is shown text that is not
// looked up and "(...)" an optional part: "colo(u)r" is found as both
// "colour" and "color".

#include <string>
#include <string_view>
#include <vector>

#include "app/engine/dictionary_encoder.h"

namespace qvx {

struct DslSource {
  std::string name, indexLanguage, contentsLanguage;  // from #NAME etc.
  std::vector<DictionaryEntry> entries;                // headword and markup
  int64_t cards = 0;
  int64_t media = 0;  // sounds and pictures left out
  bool repaired = false;
};

// The file's bytes (already inflated) as text in UTF-8: UTF-16 by its byte
// order mark or, without one, by its NUL bytes; otherwise UTF-8, repaired.
std::string DslToUtf8(std::string_view bytes);

// The cards of a DSL text (UTF-8) as entries; origin names the file.
DslSource ParseDsl(std::string_view text, const std::string& origin);

// One body (its lines joined by '\n', indentation removed) as markup.
std::string DslBodyToMarkup(std::string_view body, std::string_view headword, int64_t* media);

// The forms a DSL headword is found by, the first one the heading.
std::vector<std::string> DslHeadwords(std::string_view line);

// qvx import dsl: reads FILE (.dsl, or .dsl.dz inflated), writes out with
// FinishImport; the #NAME is the title unless userTitle is given. Returns
// the exit code.
[[nodiscard]] int ImportDsl(const std::string& path, const std::string& out,
                            const std::string& userTitle);

}  // namespace qvx
