#pragma once
// Test helpers for the reader: the in-memory file system, and dictionaries
// built in memory by the compiler.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/file_system.h"
#include "platform/sys/memory_file_system.h"
#include "tools/qvx/writer.h"

namespace reader_test {

using ::MemoryFileSystem;
using ::ScopedMemoryFiles;

// Builds a dictionary from (headword, definition) pairs, failing the test on
// any compiler error.
inline std::vector<uint8_t> Build(const std::vector<std::pair<std::string, std::string>>& pairs,
                                  BuildOptions options = {}) {
  std::vector<Entry> entries;
  for (const auto& [h, d] : pairs) entries.push_back({h, d, ""});
  BuildReport report;
  std::vector<uint8_t> bytes = BuildDictionary(entries, options, &report);
  for (const auto& e : report.errors) ADD_FAILURE() << e;
  return bytes;
}

inline int32_t Int32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                              static_cast<uint32_t>(b[at + 3]) << 24);
}

inline void PutInt32(std::vector<uint8_t>* b, size_t at, int64_t value) {
  for (int k = 0; k < 4; ++k) (*b)[at + k] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * k));
}

}  // namespace reader_test
