#pragma once
// The TSV source of a dictionary, UTF-8 (a byte-order mark at its start is
// skipped). Lines end with LF or CR LF; a CR anywhere else is an error. A header line is '#', a key, ": " and the value, for the keys
// id, name, title, rights, about, string1, string2 and string5; each key may
// be given once across all sources. Every other non-empty line is an entry:
// the headword, a TAB, and the definition (further TABs belong to it). Empty
// lines are skipped.

#include <string>
#include <string_view>
#include <vector>

#include "app/engine/dictionary_encoder.h"

namespace qvx {

constexpr size_t kMaxErrorsPerSource = 20;

struct SourceReader {
  std::vector<DictionaryEntry> entries;
  BuildOptions options;
  std::vector<std::string> errors;  // "file:line: message", in source order
  std::vector<std::string> seenKeys;  // header keys already given, with where
  std::vector<std::string> seenWhere;
  // Entries are plain text (qvx build --text): '&', '<' and '>' are escaped
  // and a literal "\n" in a definition is a line break.
  bool plainText = false;

  // Adds the entries and header values of one source named fileName.
  void Read(std::string_view text, const std::string& fileName);
};

}  // namespace qvx
