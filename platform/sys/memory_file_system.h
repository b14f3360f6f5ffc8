/*
 * Keeps whole files as byte vectors in a map keyed by the exact path, with no notion of folders. A
 * reader points at the vector inside the map, while a writer gathers bytes of its own and copies
 * them in on Commit. Both also point back at the file system, which must outlive them. Tests can
 * fill the map directly and watch the counters.
 */
#pragma once
// Test support: files held in memory. Reads that reach failReadsFrom or
// beyond fail (-1), and every Read call is counted, so tests can see when a
// block is loaded; a write lands in the map only on Commit, as on the host.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sys/file_system.h"

class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::u16string, std::vector<uint8_t>> files;
  int64_t failReadsFrom = INT64_MAX;
  int reads = 0;
  int renames = 0;

  std::unique_ptr<ReadFile> OpenRead(std::u16string_view path) override {
    auto it = files.find(std::u16string(path));
    if (it == files.end()) return nullptr;
    // A map entry keeps its address while others come and go, but the reader must not be used once
    // its own entry is renamed away or erased.
    return std::make_unique<Reader>(this, &it->second);
  }
  std::unique_ptr<WriteFile> OpenReplace(std::u16string_view path) override {
    return std::make_unique<Writer>(this, std::u16string(path));
  }
  bool Exists(std::u16string_view path) override { return files.count(std::u16string(path)) != 0; }
  // Any two paths; renames are counted.
  bool Rename(std::u16string_view from, std::u16string_view to) override {
    auto it = files.find(std::u16string(from));
    if (it == files.end()) return false;
    // The bytes are taken out and the entry erased before the insert, so renaming a path to itself
    // keeps the file.
    std::vector<uint8_t> bytes = std::move(it->second);
    files.erase(it);
    files[std::u16string(to)] = std::move(bytes);
    ++renames;
    return true;
  }
  bool ListRoot(std::vector<DirectoryEntry>* entries) override {
    entries->clear();
    return true;
  }

 private:
  class Reader : public ReadFile {
   public:
    Reader(MemoryFileSystem* fs, const std::vector<uint8_t>* bytes) : fs_(fs), bytes_(bytes) {}
    int64_t Length() override { return static_cast<int64_t>(bytes_->size()); }
    bool Seek(int64_t position) override {
      if (position < 0) return false;
      position_ = position;
      return true;
    }
    int64_t Read(void* buffer, int64_t n) override {
      ++fs_->reads;
      // Written as a subtraction so that position_ + n cannot overflow. The requested range
      // counts, not the bytes available: with failReadsFrom at 100, ten bytes at 90 pass and at 91
      // fail, even in a shorter file.
      if (n < 0 || position_ > fs_->failReadsFrom - n) return -1;
      const int64_t size = static_cast<int64_t>(bytes_->size());
      const int64_t got = position_ >= size ? 0 : std::min(n, size - position_);
      if (got > 0) std::memcpy(buffer, bytes_->data() + position_, static_cast<size_t>(got));
      position_ += got;
      return got;
    }

   private:
    MemoryFileSystem* fs_;
    const std::vector<uint8_t>* bytes_;
    int64_t position_ = 0;
  };

  class Writer : public WriteFile {
   public:
    Writer(MemoryFileSystem* fs, std::u16string path) : fs_(fs), path_(std::move(path)) {}
    bool Write(const void* data, int64_t n) override {
      if (n < 0) return false;
      const auto* p = static_cast<const uint8_t*>(data);
      bytes_.insert(bytes_.end(), p, p + n);
      return true;
    }
    bool Commit() override {
      fs_->files[path_] = bytes_;
      return true;
    }

   private:
    MemoryFileSystem* fs_;
    std::u16string path_;
    std::vector<uint8_t> bytes_;
  };
};

// Makes a MemoryFileSystem current for the life of the object.
class ScopedMemoryFiles {
 public:
  ScopedMemoryFiles() { SetCurrentFileSystem(&fs); }
  // Runs before fs is destroyed, so the current file system never dangles. The host one becomes
  // current, not whichever was set earlier.
  ~ScopedMemoryFiles() { SetCurrentFileSystem(nullptr); }
  ScopedMemoryFiles(const ScopedMemoryFiles&) = delete;
  ScopedMemoryFiles& operator=(const ScopedMemoryFiles&) = delete;
  MemoryFileSystem fs;
};
