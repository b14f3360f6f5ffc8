#include "platform/sys/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void MakePagesPresent(void* p, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
  if (end <= begin) return;
  // Memory handed out again (a block freed and taken anew) is present
  // already, and the call would walk all its pages for nothing: its first
  // page tells.
  unsigned char present = 0;
  if (mincore(reinterpret_cast<void*>(begin), page, &present) == 0 && (present & 1) != 0) return;
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)bytes;
#endif
}
