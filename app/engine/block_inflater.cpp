/*
 * Runs one zlib inflate stream over deflate blocks. StartBlock and StartRaw both pass through
 * Reset, which sets the header mode and clears the end and damage flags; Inflate then maps zlib's
 * codes to Result and keeps either flag set until the next start. InflateBlock joins a start with
 * a single Inflate and decides how much of a damaged block to keep.
 */
#include "app/engine/block_inflater.h"

#include <cstring>

bool BlockInflater::Init() {
  if (ready_) return true;
  stream_ = z_stream{};
  if (inflateInit2(&stream_, MAX_WBITS) != Z_OK) {
    stream_ = z_stream{};
    return false;
  }
  ready_ = true;
  damaged_ = false;
  ended_ = false;
  return true;
}

void BlockInflater::End() {
  if (!ready_) return;
  // inflateEnd fails only for a stream it does not know; this one was made
  // by inflateInit2, so there is nothing to report.
  (void)inflateEnd(&stream_);
  stream_ = z_stream{};
  ready_ = false;
}

bool BlockInflater::Reset(int windowBits) {
  ended_ = false;
  // ready_ is tested first so that inflateReset2 is not called on an unprepared stream.
  damaged_ = !ready_ || inflateReset2(&stream_, windowBits) != Z_OK;
  return !damaged_;
}

bool BlockInflater::StartBlock(int32_t block, const void* input, size_t length) {
  if (!Reset(block == 0 ? MAX_WBITS : -MAX_WBITS)) return false;
  Feed(input, length);
  // inflateSync searches the input just fed, so Feed has to come first; on success next_in stands
  // just behind the marker.
  if (block > 0 && inflateSync(&stream_) != Z_OK) damaged_ = true;
  return !damaged_;
}

bool BlockInflater::StartRaw(const void* input, size_t length) {
  if (!Reset(-MAX_WBITS)) return false;
  Feed(input, length);
  return true;
}

void BlockInflater::Feed(const void* input, size_t length) {
  stream_.next_in = static_cast<Bytef*>(const_cast<void*>(input));
  stream_.avail_in = static_cast<uInt>(length);
}

BlockInflater::Result BlockInflater::Inflate(void* out, size_t room, size_t* produced) {
  *produced = 0;
  if (damaged_ || !ready_) {
    damaged_ = true;
    return Result::kDamaged;
  }
  if (ended_) return Result::kEnd;
  stream_.next_out = static_cast<Bytef*>(out);
  stream_.avail_out = static_cast<uInt>(room);
  const int rc = inflate(&stream_, Z_SYNC_FLUSH);
  *produced = room - stream_.avail_out;
  switch (rc) {
    case Z_OK:
      return Result::kProgress;
    case Z_BUF_ERROR:
      return Result::kStalled;
    case Z_STREAM_END:
      ended_ = true;
      return Result::kEnd;
    // *produced may be above 0 here, and InflateBlock relies on it to count the NULs that came out
    // before the error.
    default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_MEM_ERROR, Z_STREAM_ERROR
      damaged_ = true;
      return Result::kDamaged;
  }
}

size_t BlockInflater::InflateBlock(int32_t block, const void* input, size_t length, void* out,
                                   size_t room, int entries) {
  if (!StartBlock(block, input, length)) return 0;
  size_t produced = 0;
  if (Inflate(out, room, &produced) != Result::kDamaged) return produced;
  // Damage: keep the block only when all its entries ended before it.
  const char* bytes = static_cast<const char*>(out);
  int nuls = 0;
  for (size_t k = 0; k < produced; ++k) {
    // For "ab\0cd\0" and entries == 2 the second NUL is at k == 5, which gives 6; with entries ==
    // 3 the loop runs out and the result is 0.
    if (bytes[k] == '\0' && ++nuls == entries) return k + 1;
  }
  return 0;
}

const char* BlockInflater::message() const { return stream_.msg ? stream_.msg : "damaged data"; }
