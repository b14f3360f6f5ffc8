#include "app/engine/block_deflater.h"

#include <zlib.h>

#include <algorithm>
#include <system_error>

namespace {

// Batches queued or being compressed, for each thread: one it works on, and
// the next ones ready so that it never waits for the caller.
constexpr size_t kBatchesPerThread = 3;
// Blocks in one batch at most, whatever their size.
constexpr size_t kBatchBlocks = 256;

}  // namespace

int DeflateThreads(int threads) {
  if (threads > 0) return threads;
  const unsigned processors = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp<unsigned>(processors, 1, kMaxDeflateThreads));
}

BlockDeflater::Raw::~Raw() {
  if (z) {
    deflateEnd(z);
    delete z;
  }
}

BlockDeflater::BlockDeflater(const std::vector<const std::string*>& texts, int level,
                             int strategy, DeflateStep step, BlockEnd end, int threads)
    : texts_(texts), level_(level), strategy_(strategy), step_(step), end_(end) {
  threads = std::max(threads, 1);
  if (threads == 1) return;
  threads_.reserve(static_cast<size_t>(threads));
  // Fewer threads than asked for, or none (the calling thread then does the
  // work), when the system will not start more.
  try {
    for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
  }
  window_ = std::max<size_t>(1, kBatchesPerThread * threads_.size());
}

BlockDeflater::~BlockDeflater() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void BlockDeflater::Add(size_t first, size_t last, bool header) {
  if (open_.first.empty()) open_.header = header;
  open_.first.push_back(first);
  open_.last.push_back(last);
  for (size_t i = first; i < last; ++i) open_.textBytes += texts_[i]->size() + 1;
  // A batch starts with the stream's first block or not at all: that one
  // alone has a header, and Compress knows it by its place.
  if (open_.textBytes >= kBatchBytes || open_.first.size() >= kBatchBlocks || header) Submit();
}

void BlockDeflater::Submit() {
  if (open_.first.empty()) return;
  if (threads_.empty()) {
    open_.ok = Compress(&open_, &inline_);
    open_.done = true;
    batches_.push_back(std::move(open_));
  } else {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batches_.push_back(std::move(open_));
    }
    work_.notify_one();
  }
  open_ = Batch();
}

bool BlockDeflater::Next(std::string* out) {
  if (batches_.empty()) Submit();
  Batch& batch = batches_.front();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return batch.done; });
  }
  if (batch.failure) std::rethrow_exception(batch.failure);
  if (!batch.ok) return false;
  const size_t from = batch.taken == 0 ? 0 : batch.ends[batch.taken - 1];
  out->append(batch.bytes, from, batch.ends[batch.taken] - from);
  if (++batch.taken == batch.first.size()) {
    std::lock_guard<std::mutex> lock(mutex_);
    batches_.pop_front();
    if (started_ > 0) --started_;
  }
  return true;
}

void BlockDeflater::Work() {
  Raw raw;
  for (;;) {
    Batch* batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return stop_ || started_ < batches_.size(); });
      if (stop_) return;
      batch = &batches_[started_++];
    }
    bool ok = false;
    std::exception_ptr failure;
    try {
      ok = Compress(batch, &raw);
    } catch (...) {
      failure = std::current_exception();  // out of memory: the caller's to handle
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch->ok = ok;
      batch->failure = failure;
      batch->done = true;
    }
    done_.notify_one();
  }
}

bool BlockDeflater::Compress(Batch* batch, Raw* raw) const {
  batch->ends.reserve(batch->first.size());
  for (size_t b = 0; b < batch->first.size(); ++b) {
    bool ok;
    if (b == 0 && batch->header) {
      z_stream z{};
      if (deflateInit2(&z, level_, Z_DEFLATED, MAX_WBITS, 8, strategy_) != Z_OK) return false;
      ok = CompressBlock(&z, batch->first[b], batch->last[b], &batch->bytes);
      // A stream left after a full flush is unfinished, and deflateEnd says so.
      const int ended = deflateEnd(&z);
      ok = ok && (ended == Z_OK || (end_ == BlockEnd::kFullFlush && ended == Z_DATA_ERROR));
    } else {
      if (raw->z) {
        ok = deflateReset(raw->z) == Z_OK;
      } else {
        raw->z = new z_stream{};
        ok = deflateInit2(raw->z, level_, Z_DEFLATED, -MAX_WBITS, 8, strategy_) == Z_OK;
        if (!ok) {
          delete raw->z;
          raw->z = nullptr;
        }
      }
      ok = ok && CompressBlock(raw->z, batch->first[b], batch->last[b], &batch->bytes);
    }
    if (!ok) return false;
    batch->ends.push_back(batch->bytes.size());
  }
  return true;
}

bool BlockDeflater::Finish(std::string* out) const {
  // What ends a stream after a full flush, as a compressor that has
  // forgotten everything before it makes it: the last block, empty.
  z_stream z{};
  if (deflateInit2(&z, level_, Z_DEFLATED, -MAX_WBITS, 8, strategy_) != Z_OK) return false;
  const bool ok = Drain(&z, Z_FINISH, out);
  return deflateEnd(&z) == Z_OK && ok;
}

bool BlockDeflater::CompressBlock(z_stream* z, size_t first, size_t last,
                                  std::string* out) const {
  static const unsigned char kNul = 0;
  for (size_t i = first; i < last; ++i) {
    z->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texts_[i]->data()));
    z->avail_in = static_cast<uInt>(texts_[i]->size());
    if (!Drain(z, Z_NO_FLUSH, out) || z->avail_in != 0) return false;
    z->next_in = const_cast<Bytef*>(&kNul);
    z->avail_in = 1;
    if (!Drain(z, Z_NO_FLUSH, out) || z->avail_in != 0) return false;
  }
  return Drain(z, end_ == BlockEnd::kFinish ? Z_FINISH : Z_FULL_FLUSH, out);
}

// Runs the compressor until it has room left over; Z_BUF_ERROR only says
// there was nothing to do. Z_FINISH must end the stream.
bool BlockDeflater::Drain(z_stream* z, int flush, std::string* out) const {
  unsigned char chunk[1 << 16];
  int rc;
  do {
    z->next_out = chunk;
    z->avail_out = sizeof chunk;
    rc = step_(z, flush);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
    out->append(reinterpret_cast<char*>(chunk), sizeof chunk - z->avail_out);
  } while (z->avail_out == 0);
  return flush != Z_FINISH || rc == Z_STREAM_END;
}
