#pragma once
// The dictionary compiler: entries and header strings in, the bytes of a
// dictionary file out (layout in app/engine/file_dictionary.h). The same
// entries and options always give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

// Limits the reader puts on blocks.
constexpr int kMaxHeadwordBlockText = 2000;   // inflated block, NULs included
constexpr int kMaxHeadwordBlockSpan = 2000;   // compressed bytes read for a block
constexpr int kDefinitionWindow = 19999;      // inflated bytes a definition read sees
constexpr int kDefinitionInput = 20000;       // compressed bytes a definition read takes
// Largest block sizes the compiler chooses on its own.
constexpr int kChosenHeadwordsPerBlockMax = 16;
constexpr int kChosenDefinitionsPerBlockMax = 64;

struct Entry {
  std::string headword;    // raw UTF-8 with markup
  std::string definition;  // raw UTF-8 with markup
  std::string origin;      // where it came from ("words.tsv:12"), for messages
};

struct BuildOptions {
  int32_t id = 0;
  std::string name;  // at most 49 bytes
  std::string title, rights, about, string1, string2, string5;
  std::string supplement;
  // 0: the compiler chooses. Otherwise used as given; a value that breaks a
  // hard bound is an error, one that only keeps a definition from fitting
  // the plain-text window is a warning.
  int headwordsPerBlock = 0;
  int definitionsPerBlock = 0;
  bool sort = true;          // order entries by the headword collation
  bool checkMarkup = true;   // refuse entries that break the markup rules
};

struct BuildReport {
  std::vector<std::string> errors;    // each "origin: message"
  std::vector<std::string> warnings;
  int headwordsPerBlock = 0;          // what was used
  int definitionsPerBlock = 0;
};

// Compiles a dictionary. Returns its bytes, or an empty vector when any
// error was found (all of them are listed in report, which may be null).
// Errors: no entries; a markup violation; a name over 49 bytes; a NUL byte in
// the name or a header string; a headword too long for any block; forced
// block sizes outside 1..32767 or breaking a bound; a file over 2 GiB.
std::vector<uint8_t> BuildDictionary(std::vector<Entry> entries, const BuildOptions& options,
                                     BuildReport* report = nullptr);

// The plain UTF-16 text the reader gives for a raw headword; what the
// collation sorts by.
std::u16string PlainHeadword(const std::string& raw);
