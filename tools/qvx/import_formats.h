#pragma once
// The importers of other dictionary formats, as `qvx import` runs them.
// Each reads its input files by host path, prints every problem on stderr
// (one line each) and its summary on stdout, and replaces out only when it
// has a dictionary to write: on any failure out is left as it was and no
// temporary stays behind.

#include <string>

namespace qvx {

// A dictd database: the index (plain or gzip) and the data (plain, dictzip
// or gzip). Returns the exit code.
[[nodiscard]] int ImportDictd(const std::string& indexPath, const std::string& dataPath,
                              const std::string& out);

// A StarDict dictionary named by its .ifo (plain or gzip), beside its .idx
// (or .idx.gz) and .dict (or .dict.dz). Returns the exit code.
[[nodiscard]] int ImportStardict(const std::string& ifoPath, const std::string& out);

}  // namespace qvx
