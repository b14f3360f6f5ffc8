#include "tools/qvx/data_file.h"

#include <zlib.h>

#include <cstring>

namespace qvx {
namespace {

constexpr unsigned char kGzip1 = 0x1F, kGzip2 = 0x8B;
constexpr int kFlagHcrc = 2, kFlagExtra = 4, kFlagName = 8, kFlagComment = 16;

// Inflates a whole gzip member (or several) from memory.
bool InflateGzip(const std::string& in, std::string* out) {
  z_stream z{};
  if (inflateInit2(&z, MAX_WBITS + 16) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  char chunk[1 << 16];
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out->append(chunk, sizeof chunk - z.avail_out);
    if (rc == Z_STREAM_END && z.avail_in > 0) {
      inflateReset(&z);  // a further member
      rc = Z_OK;
    }
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

}  // namespace

std::unique_ptr<DataFile> DataFile::Open(const std::string& path, std::string* error) {
  auto d = std::unique_ptr<DataFile>(new DataFile);
  d->file_ = OpenHostRead(path);
  if (!d->file_) {
    *error = path + ": cannot open for reading";
    return nullptr;
  }
  const int64_t length = d->file_->Length();
  unsigned char head[12] = {};
  const int64_t got = d->file_->Seek(0) ? ReadFully(*d->file_, head, sizeof head) : -1;
  if (length < 0 || got < 0) {
    *error = path + ": read failed";
    return nullptr;
  }
  auto readWhole = [&](std::string* text) {
    text->assign(static_cast<size_t>(length), '\0');
    return d->file_->Seek(0) && ReadFully(*d->file_, text->data(), length) == length;
  };
  if (got < 10 || head[0] != kGzip1 || head[1] != kGzip2) {
    if (!readWhole(&d->whole_)) {
      *error = path + ": read failed";
      return nullptr;
    }
    d->holdsWhole_ = true;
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
      const auto u = [&](size_t k) { return static_cast<unsigned char>(extra[k]); };
      const size_t len = u(p + 2) | (u(p + 3) << 8);
      if (p + 4 + len > extra.size()) break;
      if (extra[p] == 'R' && extra[p + 1] == 'A' && len >= 6) {
        const size_t q = p + 4;
        const uint64_t chunkLength = u(q + 2) | (u(q + 3) << 8);
        const size_t count = u(q + 4) | (u(q + 5) << 8);
        if (u(q) == 1 && chunkLength > 0 && 6 + 2 * count <= len) {
          d->chunkLength_ = chunkLength;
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
  if (flags & kFlagHcrc) at += 2;
  if (found) {
    for (uint64_t& s : d->chunkStart_) s += static_cast<uint64_t>(at);
    if (d->chunkStart_.back() > static_cast<uint64_t>(length)) {
      *error = path + ": its chunk table runs past the end of the file";
      return nullptr;
    }
    return d;
  }
  std::string packed;
  if (!readWhole(&packed)) {
    *error = path + ": read failed";
    return nullptr;
  }
  if (!InflateGzip(packed, &d->whole_)) {
    *error = path + ": does not inflate";
    return nullptr;
  }
  d->holdsWhole_ = true;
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
  const int rc = inflate(&z, Z_SYNC_FLUSH);
  const size_t produced = static_cast<size_t>(chunkLength_ - z.avail_out);
  inflateEnd(&z);
  if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
  text->resize(produced);
  return true;
}

bool DataFile::ReadAll(std::string* out) {
  if (holdsWhole_) {
    *out = whole_;
    return true;
  }
  out->clear();
  std::string chunk;
  for (size_t k = 0; k + 1 < chunkStart_.size(); ++k) {
    if (!LoadChunk(k, &chunk)) return false;
    out->append(chunk);
  }
  return true;
}

bool DataFile::Read(uint64_t offset, uint64_t length, std::string* out) {
  out->clear();
  if (holdsWhole_) {
    if (offset > whole_.size() || length > whole_.size() - offset) return false;
    out->assign(whole_, static_cast<size_t>(offset), static_cast<size_t>(length));
    return true;
  }
  const size_t chunks = chunkStart_.size() - 1;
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
      cachedChunk_[slot] = -1;
      if (!LoadChunk(static_cast<size_t>(k), &cached_[slot])) return false;
      cachedChunk_[slot] = static_cast<int64_t>(k);
    }
    const std::string& c = cached_[slot];
    const uint64_t within = offset - k * chunkLength_;
    if (within >= c.size()) return false;
    const uint64_t take = std::min<uint64_t>(length, c.size() - within);
    out->append(c, static_cast<size_t>(within), static_cast<size_t>(take));
    offset += take;
    length -= take;
  }
  return true;
}

}  // namespace qvx
