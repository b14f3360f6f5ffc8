#pragma once
// The files of a dictionary to import, read without ever holding one whole:
//
// - ByteStream gives a file's bytes from start to end, piece by piece: a
//   plain file as it is, a gzip file inflated member after member. Bytes
//   after the last member that begin no further member are not data: they
//   are counted (trailingBytes) and the stream ends before them.
// - DataFile reads ranges of a dictionary's data: a plain file by seeking,
//   a dictzip file (gzip with a table of independently compressed chunks in
//   its extra field) a chunk at a time through a small cache, and any other
//   gzip file through one forward stream. Ranges asked for in the order of
//   their offsets inflate every chunk, or the stream, once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zlib.h>

#include "platform/sys/file_system.h"
#include "tools/qvx/index_set.h"

namespace qvx {

class ByteStream {
 public:
  enum class Result { kPiece, kEnd, kDamaged };

  // Opens a host path. Null with *error set when it cannot be read.
  static std::unique_ptr<ByteStream> Open(const std::string& path, std::string* error);
  ~ByteStream();
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;

  // The next piece (at most 64 KiB) into *piece. kEnd after the last byte;
  // kDamaged when the file cannot be read or its gzip data does not inflate
  // (cut short, a bad checksum).
  Result Next(std::string* piece);

  bool gzip() const { return gzip_; }
  // Bytes after the last gzip member that start none, left unread.
  int64_t trailingBytes() const { return trailing_; }

 private:
  ByteStream() = default;
  // Refills in_ from the file; false at its end or on a failed read.
  bool Refill();

  std::unique_ptr<ReadFile> file_;
  int64_t length_ = 0;
  int64_t read_ = 0;          // file bytes taken into in_ so far
  bool gzip_ = false;
  bool zReady_ = false;
  bool ended_ = false;
  z_stream z_{};
  std::vector<unsigned char> in_;
  int64_t trailing_ = 0;
};

// A ByteStream cut into records: the bytes before a delimiter byte, then
// `trailer` bytes after it. Holds one record and one piece at most: a record
// longer than maxRecord is passed over without being held.
class RecordReader {
 public:
  enum class Result { kRecord, kTooLong, kEnd, kCutShort, kDamaged };

  RecordReader(ByteStream& stream, char delimiter, size_t trailer, size_t maxRecord)
      : stream_(stream), delimiter_(delimiter), trailer_(trailer), maxRecord_(maxRecord) {}

  // The next record: *text the bytes before its delimiter, *tail the trailer
  // (views valid until the next call). kTooLong: a record whose text was
  // over maxRecord (*text empty, *tail its trailer). kCutShort: the stream
  // ended inside a record (*text what there was of it, unless too long).
  // kEnd: nothing more. kDamaged: the stream could not be read or inflated.
  Result Next(std::string_view* text, std::string_view* tail);

 private:
  ByteStream& stream_;
  const char delimiter_;
  const size_t trailer_;
  const size_t maxRecord_;
  std::string buffer_;
  size_t at_ = 0;
  std::string piece_;
  bool ended_ = false;
};

class DataFile {
 public:
  // Opens a host path. Null with *error set when it cannot be read or its
  // gzip structure is damaged.
  static std::unique_ptr<DataFile> Open(const std::string& path, std::string* error);

  // The bytes [offset, offset + length) of the uncompressed data into *out.
  // False when the range runs past the end of the data or the data does not
  // inflate. A range past the end of a plain or dictzip file is refused
  // before anything is read; in a gzip stream, once the stream has ended.
  [[nodiscard]] bool Read(uint64_t offset, uint64_t length, std::string* out);

  // True when [offset, offset + length) certainly lies past the end of the
  // data (a gzip stream's length is known only once it has been read).
  bool PastTheEnd(uint64_t offset, uint64_t length) const;

  bool chunked() const { return !chunkStart_.empty(); }
  // Bytes after the last gzip member that start none (a plain gzip stream).
  int64_t trailingBytes() const { return stream_ ? stream_->trailingBytes() : 0; }

 private:
  [[nodiscard]] bool LoadChunk(size_t k, std::string* text);
  [[nodiscard]] bool ReadChunked(uint64_t offset, uint64_t length, std::string* out);
  [[nodiscard]] bool ReadStream(uint64_t offset, uint64_t length, std::string* out);

  std::string path_;
  std::unique_ptr<ReadFile> file_;
  uint64_t plainLength_ = 0;       // a plain file: its length
  bool plain_ = false;
  // A dictzip file.
  uint64_t chunkLength_ = 0;       // uncompressed bytes a chunk (the last may hold fewer)
  std::vector<uint64_t> chunkStart_;  // file offset of each chunk, and the end
  uint64_t chunkedLength_ = 0;     // uncompressed bytes in all
  // The chunks inflated last, kept for ranges that follow one another.
  static constexpr int kCached = 4;
  int64_t cachedChunk_[kCached] = {-1, -1, -1, -1};
  std::string cached_[kCached];
  int nextSlot_ = 0;
  // Any other gzip file: the stream and the bytes of it still wanted, from
  // windowStart_.
  std::unique_ptr<ByteStream> stream_;
  std::string window_;
  uint64_t windowStart_ = 0;
  bool streamEnded_ = false;
};

// The ranges of a data file that entries point at: each distinct range is
// read once, however many entries share it, and all in the order of their
// offsets.
class DataRanges {
 public:
  // The number of [offset, offset + length): the same number for the same
  // range, numbers counting up from 0.
  int32_t Add(uint64_t offset, uint64_t length);
  size_t size() const { return ranges_.size(); }

  // Reads every range, in the order of their offsets, and hands each to
  // take(number, bytes), with null bytes for one that runs past the end of
  // the data or does not inflate. Stops, returning false, when take does.
  [[nodiscard]] bool ReadAll(DataFile& data,
                             const std::function<bool(int32_t, std::string*)>& take) const;

 private:
  struct Hash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& r) const {
      return std::hash<uint64_t>{}(r.first * 0x9E3779B97F4A7C15ull ^ r.second);
    }
  };
  std::vector<std::pair<uint64_t, uint64_t>> ranges_;
  IndexSet numbers_;  // the number of each range: its index in ranges_
};

}  // namespace qvx
