#pragma once
// The data file of a dictionary to import, read by ranges: a plain file, a
// dictzip file (gzip with a table of independently compressed chunks in its
// extra field, read a chunk at a time), or any other gzip file (inflated
// whole, since it offers no random access).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/file_system.h"

namespace qvx {

class DataFile {
 public:
  // Opens a host path. Null with *error set when it cannot be read or its
  // gzip structure is damaged.
  static std::unique_ptr<DataFile> Open(const std::string& path, std::string* error);

  // The bytes [offset, offset + length) of the uncompressed data into *out.
  // False when the range runs past the end or a chunk does not inflate.
  [[nodiscard]] bool Read(uint64_t offset, uint64_t length, std::string* out);

  // Every byte of the uncompressed data.
  [[nodiscard]] bool ReadAll(std::string* out);

  bool chunked() const { return !chunkStart_.empty(); }
  uint64_t chunkLength() const { return chunkLength_; }

 private:
  [[nodiscard]] bool LoadChunk(size_t k, std::string* text);

  std::unique_ptr<ReadFile> file_;
  std::string whole_;              // plain or inflated whole
  bool holdsWhole_ = false;
  uint64_t chunkLength_ = 0;       // uncompressed bytes a chunk (the last may hold fewer)
  std::vector<uint64_t> chunkStart_;  // file offset of each chunk, and the end
  // The chunks inflated last, kept for ranges that follow one another.
  static constexpr int kCached = 4;
  int64_t cachedChunk_[kCached] = {-1, -1, -1, -1};
  std::string cached_[kCached];
  int nextSlot_ = 0;
};

}  // namespace qvx
