#pragma once
// A set of indices into the caller's items, told apart by the caller's hash
// and equality of the items: open addressing in one array, so that adding
// an item allocates nothing of its own and dropping the set frees one block.
// The importers keep one entry of each kind this way, for hundreds of
// thousands of entries at a time.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qvx {

template <class Hash, class Equal>
class IndexSet {
 public:
  IndexSet(size_t expected, Hash hash, Equal equal)
      : hash_(std::move(hash)), equal_(std::move(equal)) {
    size_t slots = 16;
    while (slots < 2 * expected) slots *= 2;
    slots_.assign(slots, Slot{});
  }

  // The index of the item equal to item i already in the set; i, after
  // adding it, when there is none. REQUIRES: i < UINT32_MAX.
  size_t Insert(size_t i) {
    const size_t h = hash_(i);
    const size_t mask = slots_.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
      Slot& s = slots_[at];
      if (s.index == 0) {
        s = {static_cast<uint32_t>(i + 1), static_cast<uint32_t>(h >> 32)};
        if (++count_ * 2 > slots_.size()) Grow();
        return i;
      }
      if (s.tag == static_cast<uint32_t>(h >> 32) && equal_(s.index - 1, i)) return s.index - 1;
    }
  }

  void Clear() {
    std::vector<Slot>().swap(slots_);
    slots_.assign(16, Slot{});
    count_ = 0;
  }

 private:
  struct Slot {
    uint32_t index = 0;  // the item's index + 1; 0: empty
    uint32_t tag = 0;    // the high half of its hash
  };

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.index == 0) continue;
      size_t at = hash_(s.index - 1) & mask;
      while (slots_[at].index != 0) at = (at + 1) & mask;
      slots_[at] = s;
    }
  }

  Hash hash_;
  Equal equal_;
  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace qvx
