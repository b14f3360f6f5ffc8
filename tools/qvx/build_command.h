#pragma once
// What `qvx build` does, apart from its command line: reads the TSV sources
// (host paths) as one, encodes them and replaces the output file.

#include <string>
#include <vector>

#include "app/engine/dictionary_encoder.h"

namespace qvx {

// Builds out from sources. Every problem is printed to stderr, one a line;
// returns the exit code (0, or 1 after any error, the output then left as it
// was). deflate replaces the encoder's compressor (tests inject failures).
// With plainText the entries are plain text (SourceReader::plainText), and
// entries under one headword are numbered as homographs.
[[nodiscard]] int BuildFiles(const std::vector<std::string>& sources, const std::string& out,
                             DeflateStep deflate = nullptr, bool plainText = false);

}  // namespace qvx
