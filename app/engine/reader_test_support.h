#pragma once
// Test helpers for the reader: an in-memory file system that can be told to
// fail, and dictionaries built in memory by the compiler.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/file_system.h"
#include "tools/qvx/writer.h"

namespace reader_test {

// Files held in memory. Reads that reach failReadsFrom or beyond fail (-1);
// every Read call is counted, so tests can see when a block is loaded.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::u16string, std::vector<uint8_t>> files;
  int64_t failReadsFrom = INT64_MAX;
  int reads = 0;

  std::unique_ptr<ReadFile> OpenRead(std::u16string_view path) override {
    auto it = files.find(std::u16string(path));
    if (it == files.end()) return nullptr;
    return std::make_unique<File>(this, &it->second);
  }
  std::unique_ptr<WriteFile> OpenReplace(std::u16string_view) override { return nullptr; }
  bool Exists(std::u16string_view path) override { return files.count(std::u16string(path)) != 0; }
  bool ListRoot(std::vector<DirectoryEntry>* entries) override {
    entries->clear();
    return false;
  }

 private:
  class File : public ReadFile {
   public:
    File(MemoryFileSystem* fs, const std::vector<uint8_t>* bytes) : fs_(fs), bytes_(bytes) {}
    int64_t Length() override { return static_cast<int64_t>(bytes_->size()); }
    bool Seek(int64_t position) override {
      if (position < 0) return false;
      position_ = position;
      return true;
    }
    int64_t Read(void* buffer, int64_t n) override {
      ++fs_->reads;
      if (n < 0 || position_ + n > fs_->failReadsFrom) return -1;
      int64_t size = static_cast<int64_t>(bytes_->size());
      int64_t got = position_ >= size ? 0 : std::min(n, size - position_);
      if (got > 0) std::memcpy(buffer, bytes_->data() + position_, static_cast<size_t>(got));
      position_ += got;
      return got;
    }

   private:
    MemoryFileSystem* fs_;
    const std::vector<uint8_t>* bytes_;
    int64_t position_ = 0;
  };
};

// Makes a MemoryFileSystem current for the life of the object.
class ScopedMemoryFiles {
 public:
  ScopedMemoryFiles() { SetCurrentFileSystem(&fs); }
  ~ScopedMemoryFiles() { SetCurrentFileSystem(nullptr); }
  MemoryFileSystem fs;
};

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
