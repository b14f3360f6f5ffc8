#pragma once
// The generator behind the random word order. The seed and the order it
// gives are kept in the user's list file, so the sequence is fixed here for
// every machine and build: a 32-bit linear congruential generator
//   state = state * 214013 + 2531011 (mod 2^32)
// whose draws are bits 16..30 of the new state, 0 to 32767.

#include <cstdint>

class ListRandom {
 public:
  explicit ListRandom(int32_t seed) : state_(static_cast<uint32_t>(seed)) {}
  // The next draw, 0 to 32767.
  int32_t Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFFu);
  }

 private:
  uint32_t state_;
};
