#pragma once
// Compresses the blocks of a dictionary stream (dictionary_format.h) on a
// few threads and hands them back in the order they were added.
//
// A block is the texts [first, last) of one list, each followed by a NUL.
// The first block of a stream is made by a zlib stream with its header,
// every other one by a raw deflate stream; each block starts from a
// compressor in its initial state, so its bytes depend neither on the
// blocks before it nor on the thread that made it, and the same blocks give
// the same bytes with one thread or with several. A block ends as `end`
// says:
// - kFinish: a deflate stream of its own (the first with its checksum), for
//   separate definition blocks;
// - kFullFlush: with a full flush (its last bytes 00 00 FF FF), as in one
//   zlib stream flushed after every block. A compressor flushed so has
//   forgotten its history and starts over at the front of its window, so
//   these blocks joined are the bytes one stream makes of all their texts;
//   the caller ends the stream (Finish()) and adds the checksum.
//
// Memory stays bounded: the blocks added are gathered into batches of about
// kBatchBytes of text, and at most a few batches a thread are queued or
// being compressed (Full() says when the caller must take blocks back before
// adding more). Only compressed bytes are held, never copies of the texts.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/engine/dictionary_encoder.h"  // DeflateStep, kMaxDeflateThreads

// The threads to use for a request of `threads` (0: the processors, at most
// kMaxDeflateThreads); at least 1.
int DeflateThreads(int threads);

class BlockDeflater {
 public:
  // Text gathered into one batch before it is handed to a thread.
  static constexpr size_t kBatchBytes = 64 * 1024;

  enum class BlockEnd { kFinish, kFullFlush };

  // texts must outlive the deflater. With threads 1 the calling thread
  // compresses each batch as it is complete; with more, that many threads do.
  BlockDeflater(const std::vector<const std::string*>& texts, int level, int strategy,
                DeflateStep step, BlockEnd end, int threads);
  // Waits for the batches being compressed; drops the rest.
  ~BlockDeflater();
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // Queues the texts [first, last) as the next block; header: the first
  // block of the stream (a zlib header and checksum around its data).
  void Add(size_t first, size_t last, bool header);
  // True when as many batches wait as the deflater holds: take blocks back
  // (Next) before adding more.
  bool Full() const { return batches_.size() >= window_; }
  // Appends the compressed bytes of the first block added and not yet taken
  // to out, waiting for them if need be. False when that block (or another
  // of its batch) could not be compressed; nothing is appended then, and
  // nothing more is to be asked of the deflater. What a thread threw while
  // compressing it (std::bad_alloc) is thrown here.
  // REQUIRES: a block was added and not yet taken.
  [[nodiscard]] bool Next(std::string* out);
  // Appends the end of a stream of kFullFlush blocks (without its checksum)
  // to out, on the calling thread; false when the compressor failed.
  [[nodiscard]] bool Finish(std::string* out) const;

 private:
  struct Batch {
    std::vector<size_t> first, last;  // the texts of each block
    bool header = false;              // its first block is the stream's first
    size_t textBytes = 0;
    std::string bytes;                // the blocks' data, one after another
    std::vector<size_t> ends;         // where each block's data ends in bytes
    size_t taken = 0;                 // blocks handed back by Next
    bool done = false;
    bool ok = false;
    std::exception_ptr failure;       // what a thread threw while compressing it
  };
  // A compressor for raw blocks, set up once and reset for each block.
  struct Raw {
    z_stream_s* z = nullptr;
    ~Raw();
  };

  void Submit();
  void Work();
  [[nodiscard]] bool Compress(Batch* batch, Raw* raw) const;
  [[nodiscard]] bool CompressBlock(z_stream_s* z, size_t first, size_t last,
                                   std::string* out) const;
  [[nodiscard]] bool Drain(z_stream_s* z, int flush, std::string* out) const;

  const std::vector<const std::string*>& texts_;
  const int level_;
  const int strategy_;
  const DeflateStep step_;
  const BlockEnd end_;
  size_t window_ = 1;
  Batch open_;                  // blocks added since the last batch was queued
  Raw inline_;                  // the compressor with no threads
  std::mutex mutex_;
  std::condition_variable work_;  // a batch was queued, or stop_ set
  std::condition_variable done_;  // a batch was compressed
  std::deque<Batch> batches_;     // queued, in order, until all taken back
  size_t started_ = 0;            // batches_[0, started_) are taken by a thread
  bool stop_ = false;
  std::vector<std::thread> threads_;
};
