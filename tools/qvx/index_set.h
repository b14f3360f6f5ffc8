#pragma once
// A set of indices into the caller's items, told apart by the caller's hash
// and equality of the items: open addressing in one array, so that adding
// an item allocates nothing of its own, growing never looks at the items
// again, and dropping the set frees one block. The importers keep one entry
// of each kind this way, for hundreds of thousands of entries at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvx {

class IndexSet {
 public:
  // Room for `expected` items before the set first grows.
  explicit IndexSet(size_t expected = 0) {
    size_t slots = 16;
    while (slots < 2 * expected) slots *= 2;
    slots_.assign(slots, Slot{});
  }

  // The index of an item already in the set that equals item i (hash is
  // item i's; equal(j, i) compares item j with it), or i, after adding it,
  // when there is none. REQUIRES: i < UINT32_MAX; equal items hash alike.
  template <class Equal>
  size_t Insert(size_t i, size_t hash, const Equal& equal) {
    const uint32_t h = static_cast<uint32_t>(hash ^ (hash >> 32));
    const size_t mask = slots_.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
      Slot& s = slots_[at];
      if (s.index == 0) {
        s = {static_cast<uint32_t>(i + 1), h};
        if (++count_ * 2 > slots_.size()) Grow();
        return i;
      }
      if (s.hash == h && equal(s.index - 1, i)) return s.index - 1;
    }
  }

  // Drops every item and the room they took.
  void Clear() { *this = IndexSet(); }

 private:
  struct Slot {
    uint32_t index = 0;  // the item's index + 1; 0: empty
    uint32_t hash = 0;   // its hash folded to 32 bits, which also places it
  };

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.index == 0) continue;
      size_t at = s.hash & mask;
      while (slots_[at].index != 0) at = (at + 1) & mask;
      slots_[at] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace qvx
