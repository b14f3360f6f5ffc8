/*
 * Reads the files behind an import as bytes, records or ranges without holding a whole file in
 * memory. ByteStream turns a plain or gzip file into pieces, and RecordReader pulls those pieces
 * and cuts them at a delimiter. DataFile::Open looks at the header once and settles which of three
 * ways Read will take: seeking in a plain file, inflating single chunks through a table, or
 * running a ByteStream forward under a sliding window. DataRanges collects ranges first and then
 * reads them sorted by offset, the order in which the chunk cache and the forward stream repeat
 * the least work.
 */
#include "tools/qvx/data_file.h"

#include <algorithm>
#include <cstring>

namespace qvx {
namespace {

constexpr unsigned char kGzip1 = 0x1F, kGzip2 = 0x8B;
constexpr int kFlagHcrc = 2, kFlagExtra = 4, kFlagName = 8, kFlagComment = 16;
constexpr size_t kPieceBytes = 1 << 16;

}  // namespace

// ---- ByteStream ---------------------------------------------------------------

std::unique_ptr<ByteStream> ByteStream::Open(const std::string& path, std::string* error) {
  auto s = std::unique_ptr<ByteStream>(new ByteStream);
  s->file_ = OpenHostRead(path);
  if (!s->file_) {
    *error = path + ": cannot open for reading";
    return nullptr;
  }
  s->length_ = s->file_->Length();
  unsigned char head[2] = {};
  // A file shorter than two bytes gives got below 2 and is treated as plain, so an empty file
  // opens without error and ends at the first Next.
  const int64_t got = s->length_ >= 0 && s->file_->Seek(0) ? ReadFully(*s->file_, head, 2) : -1;
  if (got < 0) {
    *error = path + ": read failed";
    return nullptr;
  }
  s->gzip_ = got == 2 && head[0] == kGzip1 && head[1] == kGzip2;
  if (s->gzip_) {
    // Adding 16 to MAX_WBITS makes zlib expect a gzip wrapper, so inflate parses each member's
    // header and checks its checksum itself.
    if (inflateInit2(&s->z_, MAX_WBITS + 16) != Z_OK) {
      *error = path + ": cannot inflate (out of memory)";
      return nullptr;
    }
    // Set only after zlib is initialised, so that the destructor does not call inflateEnd on a
    // z_stream that was never set up.
    s->zReady_ = true;
  }
  s->in_.resize(kPieceBytes);
  return s;
}

ByteStream::~ByteStream() {
  if (zReady_) inflateEnd(&z_);
}

bool ByteStream::Refill() {
  // The seek is needed each time because Next moves the file position when it looks for the magic
  // of a further member.
  if (read_ >= length_ || !file_->Seek(read_)) return false;
  const int64_t n = file_->Read(in_.data(), static_cast<int64_t>(in_.size()));
  if (n <= 0) return false;
  read_ += n;
  z_.next_in = in_.data();
  z_.avail_in = static_cast<uInt>(n);
  return true;
}

ByteStream::Result ByteStream::Next(std::string* piece) {
  if (ended_) return Result::kEnd;
  piece->resize(kPieceBytes);
  if (!gzip_) {
    const int64_t n = file_->Seek(read_) ? file_->Read(piece->data(), kPieceBytes) : -1;
    if (n < 0) return Result::kDamaged;
    read_ += n;
    piece->resize(static_cast<size_t>(n));
    if (n == 0) {
      ended_ = true;
      return Result::kEnd;
    }
    return Result::kPiece;
  }
  for (;;) {
    // Needing input when none is left means the current member has not finished, so the end of the
    // file here is damage and not a normal end.
    if (z_.avail_in == 0 && !Refill()) return Result::kDamaged;  // cut short or unreadable
    z_.next_out = reinterpret_cast<Bytef*>(piece->data());
    z_.avail_out = static_cast<uInt>(kPieceBytes);
    const int rc = inflate(&z_, Z_NO_FLUSH);
    const size_t produced = kPieceBytes - z_.avail_out;
    if (rc == Z_STREAM_END) {
      // Another member follows only where its magic stands; anything else
      // is trailing bytes, not data.
      const int64_t at = read_ - static_cast<int64_t>(z_.avail_in);
      unsigned char next[2] = {};
      const bool more = at + 2 <= length_ && file_->Seek(at) && ReadFully(*file_, next, 2) == 2 &&
                        next[0] == kGzip1 && next[1] == kGzip2;
      if (more) {
        // The reset keeps next_in and avail_in, so the next member goes on from the bytes already
        // buffered.
        inflateReset(&z_);
      } else {
        trailing_ = length_ - at;
        ended_ = true;
        // The last member's final bytes still go out as a piece; ended_ makes the following call
        // answer kEnd.
        piece->resize(produced);
        return produced > 0 ? Result::kPiece : Result::kEnd;
      }
    } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && z_.avail_in == 0)) {
      return Result::kDamaged;
    }
    // A step may use up input without giving output, for instance inside a header. The loop then
    // goes on, so a kPiece is never empty.
    if (produced > 0) {
      piece->resize(produced);
      return Result::kPiece;
    }
  }
}

// ---- RecordReader ---------------------------------------------------------------

RecordReader::Result RecordReader::Next(std::string_view* text, std::string_view* tail) {
  *text = {};
  *tail = {};
  if (ended_) return Result::kEnd;
  bool tooLong = false;
  size_t scan = at_;
  for (;;) {
    const size_t d = buffer_.find(delimiter_, scan);
    // A record is complete only with its whole trailer in the buffer. With a trailer of 8 and
    // "cat" at the front, the delimiter is at 3 and 12 bytes are needed; text is bytes 0 to 2,
    // tail 4 to 11, and at_ becomes 12.
    if (d != std::string::npos && buffer_.size() - (d + 1) >= trailer_) {
      const std::string_view b(buffer_);
      if (!tooLong) *text = b.substr(at_, d - at_);
      *tail = b.substr(d + 1, trailer_);
      at_ = d + 1 + trailer_;
      return tooLong ? Result::kTooLong : Result::kRecord;
    }
    if (d != std::string::npos) {
      // Resuming at the delimiter, and not after it, finds it again once more bytes have come.
      scan = d;  // its trailer is still to come
    } else {
      scan = buffer_.size();
      if (buffer_.size() - at_ > maxRecord_) {
        // Dropping what is held bounds the memory. The flag outlives the buffer, so the record's
        // delimiter and trailer are still found and reported as kTooLong.
        tooLong = true;
        buffer_.clear();
        at_ = scan = 0;
      }
    }
    if (at_ > 0) {
      // Records already handed out are erased only when a new piece is needed, so the many records
      // of one piece do not each shift the buffer. This is also what ends the life of the views
      // returned earlier.
      buffer_.erase(0, at_);
      scan -= at_;
      at_ = 0;
    }
    const ByteStream::Result r = stream_.Next(&piece_);
    if (r == ByteStream::Result::kDamaged) {
      ended_ = true;
      return Result::kDamaged;
    }
    if (r == ByteStream::Result::kEnd) {
      ended_ = true;
      // After a too-long record an empty buffer still means that a record was begun, so it counts
      // as cut short.
      if (buffer_.empty() && !tooLong) return Result::kEnd;
      if (!tooLong) *text = buffer_;
      return Result::kCutShort;
    }
    buffer_ += piece_;
  }
}

// ---- DataFile -----------------------------------------------------------------

std::unique_ptr<DataFile> DataFile::Open(const std::string& path, std::string* error) {
  auto d = std::unique_ptr<DataFile>(new DataFile);
  d->path_ = path;
  d->file_ = OpenHostRead(path);
  if (!d->file_) {
    *error = path + ": cannot open for reading";
    return nullptr;
  }
  const int64_t length = d->file_->Length();
  unsigned char head[12] = {};
  const int64_t got = length >= 0 && d->file_->Seek(0) ? ReadFully(*d->file_, head, sizeof head) : -1;
  if (length < 0 || got < 0) {
    *error = path + ": read failed";
    return nullptr;
  }
  // The fixed part of a gzip header is 10 bytes; a shorter file cannot be gzip and is read as it
  // is.
  if (got < 10 || head[0] != kGzip1 || head[1] != kGzip2) {
    d->plain_ = true;
    d->plainLength_ = static_cast<uint64_t>(length);
    return d;
  }
  const int flags = head[3];
  int64_t at = 10;
  bool found = false;
  if (flags & kFlagExtra) {
    unsigned char x[2];
    if (!d->file_->Seek(at) || ReadFully(*d->file_, x, 2) != 2) {
      *error = path + ": gzip header cut short";
      return nullptr;
    }
    const int64_t xlen = x[0] | (x[1] << 8);
    std::string extra(static_cast<size_t>(xlen), '\0');
    if (ReadFully(*d->file_, extra.data(), xlen) != xlen) {
      *error = path + ": gzip header cut short";
      return nullptr;
    }
    at += 2 + xlen;
    // Subfields: two id bytes, a 2-byte length, the data. Chunk tables are
    // "RA": version 1, chunk length, chunk count, then each chunk's size.
    for (size_t p = 0; p + 4 <= extra.size();) {
      // Going through unsigned char keeps bytes of 0x80 and above from turning negative when the
      // 16-bit values are put together.
      const auto u = [&](size_t k) { return static_cast<unsigned char>(extra[k]); };
      const size_t len = u(p + 2) | (u(p + 3) << 8);
      // A subfield that claims more than the extra field holds ends the search; without a table
      // found so far, the file is read as a stream.
      if (p + 4 + len > extra.size()) break;
      if (extra[p] == 'R' && extra[p + 1] == 'A' && len >= 6) {
        const size_t q = p + 4;
        const uint64_t chunkLength = u(q + 2) | (u(q + 3) << 8);
        const size_t count = u(q + 4) | (u(q + 5) << 8);
        if (u(q) == 1 && chunkLength > 0 && 6 + 2 * count <= len) {
          d->chunkLength_ = chunkLength;
          // Running sums of the sizes, counted from 0 because the header's length is not known
          // yet: sizes 100 and 80 give 0, 100, 180. The extra last element is where the final
          // chunk ends.
          d->chunkStart_.assign(1, 0);
          for (size_t k = 0; k < count; ++k) {
            d->chunkStart_.push_back(d->chunkStart_.back() + (u(q + 6 + 2 * k) | (u(q + 7 + 2 * k) << 8)));
          }
          found = true;
        }
      }
      p += 4 + len;
    }
  }
  // The name and comment end with NULs; the header CRC is two bytes.
  for (int flag : {kFlagName, kFlagComment}) {
    if (!(flags & flag)) continue;
    char c = 1;
    do {
      if (!d->file_->Seek(at) || d->file_->Read(&c, 1) != 1) {
        *error = path + ": gzip header cut short";
        return nullptr;
      }
      ++at;
    } while (c != 0);
  }
  // The header CRC is stepped over, not checked.
  if (flags & kFlagHcrc) at += 2;
  if (!found) {
    // Without a table the file is opened again as a ByteStream, which starts at the first byte and
    // leaves the header to zlib.
    d->stream_ = ByteStream::Open(path, error);
    if (!d->stream_) return nullptr;
    return d;
  }
  // Now that the header's end is known, the sums become file offsets: with a header of 50 bytes,
  // 0, 100, 180 become 50, 150, 230.
  for (uint64_t& s : d->chunkStart_) s += static_cast<uint64_t>(at);
  if (d->chunkStart_.back() > static_cast<uint64_t>(length)) {
    *error = path + ": its chunk table runs past the end of the file";
    return nullptr;
  }
  // Every chunk but the last is whole; the last one says how long the data is.
  const size_t chunks = d->chunkStart_.size() - 1;
  if (chunks > 0) {
    std::string last;
    // A last chunk that does not inflate counts as 0 bytes and does not fail the opening. With
    // chunks of 1000 bytes, three chunks and 200 bytes in the last give 2200.
    const uint64_t lastLength = d->LoadChunk(chunks - 1, &last) ? last.size() : 0;
    d->chunkedLength_ = (chunks - 1) * d->chunkLength_ + lastLength;
  }
  return d;
}

bool DataFile::LoadChunk(size_t k, std::string* text) {
  const uint64_t start = chunkStart_[k];
  const uint64_t size = chunkStart_[k + 1] - start;
  std::string packed(static_cast<size_t>(size), '\0');
  if (!file_->Seek(static_cast<int64_t>(start)) ||
      ReadFully(*file_, packed.data(), static_cast<int64_t>(size)) != static_cast<int64_t>(size)) {
    return false;
  }
  // Each chunk ends with a flush, so it inflates alone as raw deflate data.
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
  text->assign(static_cast<size_t>(chunkLength_), '\0');
  z.next_in = reinterpret_cast<Bytef*>(packed.data());
  z.avail_in = static_cast<uInt>(size);
  z.next_out = reinterpret_cast<Bytef*>(text->data());
  z.avail_out = static_cast<uInt>(chunkLength_);
  // The output buffer is exactly one chunk long, so a chunk cannot yield more than chunkLength_
  // bytes. It need not hold the final deflate block, hence Z_OK is accepted beside Z_STREAM_END.
  const int rc = inflate(&z, Z_SYNC_FLUSH);
  const size_t produced = static_cast<size_t>(chunkLength_ - z.avail_out);
  inflateEnd(&z);
  if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
  text->resize(produced);
  return true;
}

bool DataFile::Read(uint64_t offset, uint64_t length, std::string* out) {
  out->clear();
  if (plain_) {
    // Comparing length with what is left after offset avoids the overflow that offset + length
    // could have.
    if (offset > plainLength_ || length > plainLength_ - offset) return false;
    out->resize(static_cast<size_t>(length));
    return file_->Seek(static_cast<int64_t>(offset)) &&
           ReadFully(*file_, out->data(), static_cast<int64_t>(length)) ==
               static_cast<int64_t>(length);
  }
  if (stream_) return ReadStream(offset, length, out);
  return ReadChunked(offset, length, out);
}

bool DataFile::PastTheEnd(uint64_t offset, uint64_t length) const {
  if (stream_) return false;
  const uint64_t total = plain_ ? plainLength_ : chunkedLength_;
  return offset > total || length > total - offset;
}

bool DataFile::ReadChunked(uint64_t offset, uint64_t length, std::string* out) {
  if (offset > chunkedLength_ || length > chunkedLength_ - offset) return false;
  const size_t chunks = chunkStart_.size() - 1;
  // Each turn serves the part of the range in one chunk. With chunks of 1000 bytes, offset 2950
  // and length 100 take 50 bytes from chunk 2 and 50 from chunk 3.
  while (length > 0) {
    const uint64_t k = offset / chunkLength_;
    if (k >= chunks) return false;
    int slot = -1;
    for (int s = 0; s < kCached; ++s) {
      if (cachedChunk_[s] == static_cast<int64_t>(k)) slot = s;
    }
    if (slot < 0) {
      slot = nextSlot_;
      nextSlot_ = (nextSlot_ + 1) % kCached;
      // The slot is marked empty before loading, so a failed load cannot leave the old chunk's
      // number on overwritten text.
      cachedChunk_[slot] = -1;
      if (!LoadChunk(static_cast<size_t>(k), &cached_[slot])) return false;
      cachedChunk_[slot] = static_cast<int64_t>(k);
    }
    const std::string& c = cached_[slot];
    const uint64_t within = offset - k * chunkLength_;
    // A chunk that inflated to less than its full length may not reach this offset; without the
    // check take could be 0 and the loop would not end.
    if (within >= c.size()) return false;
    const uint64_t take = std::min<uint64_t>(length, c.size() - within);
    out->append(c, static_cast<size_t>(within), static_cast<size_t>(take));
    offset += take;
    length -= take;
  }
  return true;
}

bool DataFile::ReadStream(uint64_t offset, uint64_t length, std::string* out) {
  if (length > UINT64_MAX - offset) return false;
  const uint64_t end = offset + length;
  // The bytes before windowStart_ are gone and the stream cannot go back, so an earlier offset
  // costs inflating from the start again.
  if (offset < windowStart_) {
    // Behind the stream: start it again (ranges asked for in order never are).
    std::string error;
    stream_ = ByteStream::Open(path_, &error);
    if (!stream_) return false;
    window_.clear();
    windowStart_ = 0;
    streamEnded_ = false;
  }
  // Only bytes from offset on are kept.
  auto dropBefore = [&] {
    const uint64_t drop = std::min<uint64_t>(offset - windowStart_, window_.size());
    window_.erase(0, static_cast<size_t>(drop));
    windowStart_ += drop;
  };
  std::string piece;
  while (windowStart_ + window_.size() < end) {
    if (streamEnded_) return false;
    dropBefore();
    if (stream_->Next(&piece) != ByteStream::Result::kPiece) {
      streamEnded_ = true;
      return false;
    }
    // This holds only when the window is empty, since dropBefore has just removed all that lies
    // before offset; moving windowStart_ alone is therefore right. For offset 200000, three pieces
    // of 65536 bytes are passed over, the fourth is kept, and its first 3392 bytes are dropped
    // later.
    if (windowStart_ + window_.size() + piece.size() <= offset) {
      windowStart_ += piece.size();  // wholly before the range
    } else {
      window_ += piece;
    }
  }
  // Puts offset at the front of the window. The bytes stay there after the copy, so a following
  // range that overlaps this one is served from them.
  dropBefore();
  out->assign(window_, 0, static_cast<size_t>(length));
  return true;
}

// ---- DataRanges ---------------------------------------------------------------

int32_t DataRanges::Add(uint64_t offset, uint64_t length) {
  // The range is stored before the lookup because the comparison reads both sides from ranges_ by
  // index; it is taken off again when an equal range already has a number.
  ranges_.emplace_back(offset, length);
  const size_t k = ranges_.size() - 1;
  const size_t number = numbers_.Insert(k, Hash{}(ranges_[k]),
                                        [&](size_t a, size_t b) { return ranges_[a] == ranges_[b]; });
  if (number != k) ranges_.pop_back();
  return static_cast<int32_t>(number);
}

bool DataRanges::ReadAll(DataFile& data,
                         const std::function<bool(int32_t, std::string*)>& take) const {
  std::vector<int32_t> order(ranges_.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int32_t>(k);
  std::sort(order.begin(), order.end(),
            [&](int32_t a, int32_t b) { return ranges_[a] < ranges_[b]; });
  std::string bytes;
  for (int32_t k : order) {
    const bool read = data.Read(ranges_[k].first, ranges_[k].second, &bytes);
    // The buffer is used again for the next range, so take has to use or move the bytes before it
    // returns.
    if (!take(k, read ? &bytes : nullptr)) return false;
  }
  return true;
}

}  // namespace qvx
