#pragma once
// One zlib inflate stream that reads the blocks of a dictionary stream
// (dictionary_format.h), shared by the reader, the page builder and the
// tool's check. It owns its z_stream (ended on destruction) and checks the
// result of every zlib call.
//
// Starting a block: block 0 begins with the stream's zlib header; a block
// k >= 1 is raw deflate data behind the 00 00 FF FF that ends block k - 1,
// and its input starts kMarkerLead bytes before it so that inflateSync finds
// that marker. The window mode is set afresh at every start, so blocks may be
// read in any order.
//
// A damaged block reads as empty. zlib tells damage only as it meets it, so
// what one call inflated before an error is kept only when it holds the whole
// block: InflateBlock gives the bytes through the block's last NUL when all
// of its entries came out before the damage, and nothing otherwise; damage
// after the block's end (in a later block that happened to be in the input)
// does not touch it. A marker that cannot be found, a reset that fails and
// an unprepared inflater count as damage too. An entry is never cut in the
// middle by damage: a reader gets the whole block or an empty one.

#include <zlib.h>

#include <cstddef>
#include <cstdint>

class BlockInflater {
 public:
  // What one inflate call ended with.
  enum class Result {
    kProgress,  // output made; more may follow with more input or room
    kStalled,   // nothing more without more input or room (Z_BUF_ERROR)
    kEnd,       // the end of the stream was reached
    kDamaged,   // zlib reported bad data or a failure; nothing more follows
  };

  BlockInflater() = default;
  ~BlockInflater() { End(); }
  BlockInflater(const BlockInflater&) = delete;
  BlockInflater& operator=(const BlockInflater&) = delete;

  // Prepares the stream (inflateInit2). False when zlib cannot (no memory);
  // the inflater then stays unprepared. True at once when already prepared.
  [[nodiscard]] bool Init();
  // Releases the stream (inflateEnd); a later Init prepares it again.
  void End();
  bool ready() const { return ready_; }

  // Starts block `block` on input[0..length): block 0 at its zlib header,
  // later blocks after the flush marker (the bytes before it are skipped).
  // False, and damaged() true, when the inflater is unprepared, the reset
  // fails or no marker is found. The input must stay valid while it is used.
  [[nodiscard]] bool StartBlock(int32_t block, const void* input, size_t length);
  // Starts raw deflate data at input[0], with no header and no search.
  [[nodiscard]] bool StartRaw(const void* input, size_t length);
  // Gives more input once the last is used up (inputLeft() == 0).
  void Feed(const void* input, size_t length);

  // One inflate call with Z_SYNC_FLUSH into out[0..room); *produced is the
  // number of bytes written. After kDamaged or kEnd every call returns the
  // same again and produces nothing.
  Result Inflate(void* out, size_t room, size_t* produced);

  // Starts block `block` on the input and inflates it with one call into
  // out[0..room), holding `entries` NUL-terminated entries. Returns the bytes
  // of the block produced: all of them when zlib reported no damage; when it
  // did, those through the block's last NUL if every entry came out before
  // it, and 0 otherwise. REQUIRES: entries >= 1.
  size_t InflateBlock(int32_t block, const void* input, size_t length, void* out, size_t room,
                      int entries);

  // Input bytes not yet taken.
  size_t inputLeft() const { return stream_.avail_in; }
  bool damaged() const { return damaged_; }
  bool ended() const { return ended_; }
  // zlib's words for the damage, or "damaged data".
  const char* message() const;

 private:
  bool Reset(int windowBits);

  z_stream stream_{};
  bool ready_ = false;
  bool damaged_ = false;
  bool ended_ = false;
};
