#include "platform/sys/memory_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Whatever the range (empty, inside one page, across pages, unaligned at
// either end), the bytes in it and around it stay as they were.
TEST(MemoryPages, MakingPagesPresentChangesNoByte) {
  std::vector<uint8_t> buffer(5 * 4096 + 123);
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<uint8_t>(i * 7 + 1);
  const std::vector<uint8_t> before = buffer;
  const struct {
    size_t offset, bytes;
  } ranges[] = {{0, 0}, {5, 100}, {0, buffer.size()}, {3, 3 * 4096 + 11}, {4095, 4098}};
  for (const auto& r : ranges) {
    MakePagesPresent(buffer.data() + r.offset, r.bytes);
    EXPECT_EQ(buffer, before) << r.offset << "+" << r.bytes;
  }
}
