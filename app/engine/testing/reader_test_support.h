#pragma once
// Test support for the engine: the in-memory file system, dictionaries built
// in memory by the engine's encoder, and little-endian access to their bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/dictionary_encoder.h"
#include "platform/sys/file_system.h"
#include "platform/sys/little_endian.h"
#include "platform/sys/memory_file_system.h"

namespace reader_test {

using ::MemoryFileSystem;
using ::ScopedMemoryFiles;

// Builds a dictionary from (headword, definition) pairs, failing the test on
// any encoder error.
inline std::vector<uint8_t> Build(const std::vector<std::pair<std::string, std::string>>& pairs,
                                  BuildOptions options = {}) {
  std::vector<DictionaryEntry> entries;
  for (const auto& [h, d] : pairs) entries.push_back({h, d, ""});
  BuildReport report;
  std::vector<uint8_t> bytes = BuildDictionary(entries, options, &report);
  for (const auto& e : report.errors) ADD_FAILURE() << e;
  return bytes;
}

inline int32_t Int32At(const std::vector<uint8_t>& b, size_t at) { return GetInt32(&b[at]); }

inline void PutInt32(std::vector<uint8_t>* b, size_t at, int64_t value) {
  ::PutInt32(&(*b)[at], static_cast<int32_t>(value));
}

}  // namespace reader_test
