#pragma once
// What the fuzz targets share: files held in memory, made current for one
// input, that can also be written (a write lands only on Commit, as on the
// host), and a reader of operation bytes taken from the front of an input.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/file_system.h"
#include "platform/sys/memory_file_system.h"

namespace fuzz {

// Files in memory, current for the life of the object (one input).
class MemoryFiles : public MemoryFileSystem {
 public:
  MemoryFiles() { SetCurrentFileSystem(this); }
  ~MemoryFiles() override { SetCurrentFileSystem(nullptr); }
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;
};

// Operation bytes: the first byte of an input says how many of the bytes
// after it are operations; the rest of the input is the file. Reads past the
// operations give 0.
class Operations {
 public:
  Operations(const uint8_t* data, size_t size) {
    const size_t n = size == 0 ? 0 : (data[0] < size - 1 ? data[0] : size - 1);
    ops_.assign(data + (size == 0 ? 0 : 1), data + (size == 0 ? 0 : 1) + n);
    const size_t fileStart = size == 0 ? 0 : 1 + n;
    file_.assign(data + fileStart, data + size);
  }
  const std::vector<uint8_t>& File() const { return file_; }
  bool More() const { return at_ < ops_.size(); }
  uint8_t Byte() { return at_ < ops_.size() ? ops_[at_++] : 0; }
  // A small signed number, mostly near the ends of a range of `span` slots.
  int32_t Position(int32_t span) {
    const uint8_t b = Byte();
    switch (b >> 6) {
      case 0: return static_cast<int32_t>(b & 0x3F) - 2;
      case 1: return span - 1 - static_cast<int32_t>(b & 0x3F) + 2;
      case 2: return span > 0 ? static_cast<int32_t>((b & 0x3F) * int64_t{span} / 63) : 0;
      default: return static_cast<int32_t>(Word());
    }
  }
  uint32_t Word() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(Byte()) << (8 * k);
    return v;
  }

 private:
  std::vector<uint8_t> ops_;
  std::vector<uint8_t> file_;
  size_t at_ = 0;
};

// Stops a run the way a sanitizer would, with a message, when a property
// the code promises does not hold.
[[noreturn]] void Broken(const char* what);

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                                   \
  do {                                                                     \
    if (!(cond)) ::fuzz::Broken(__FILE__ ":" FUZZ_STR(__LINE__) ": " #cond); \
  } while (0)
#define FUZZ_STR(x) FUZZ_STR2(x)
#define FUZZ_STR2(x) #x
