/*
 * Checks when owning handles free what they hold. A test pen sets a caller's flag from its
 * destructor, so the pen tests can read that flag after a scope, move, reset or context ends. The
 * context test compares serial numbers instead.
 */
#include "platform/gfx/gdi_handle.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A pen that notes when it is freed.
class WatchedPen : public Pen {
 public:
  // The flag must outlive the pen, because the destructor writes through this pointer.
  explicit WatchedPen(bool* freed) : Pen(PS_SOLID, 1, RGB(1, 2, 3)), freed_(freed) {}
  ~WatchedPen() override { *freed_ = true; }

 private:
  bool* freed_;
};

TEST(GdiHandle, FreesItsObjectWhenItGoes) {
  bool freed = false;
  {
    PenHandle pen(new WatchedPen(&freed));
    EXPECT_NE(pen.Get(), nullptr);
    EXPECT_FALSE(freed);
  }
  EXPECT_TRUE(freed);
}

TEST(GdiHandle, AMoveHandsTheObjectOnAndReleaseGivesItUp) {
  bool freed = false;
  HPEN raw = nullptr;
  {
    PenHandle first(new WatchedPen(&freed));
    PenHandle second(std::move(first));
    EXPECT_EQ(first.Get(), nullptr);
    PenHandle third;
    third = std::move(second);
    EXPECT_FALSE(freed);
    // Each move left its source null, so after this release no handle deletes the pen at the
    // closing brace.
    raw = third.Release();
  }
  EXPECT_FALSE(freed) << "a released object is the caller's";
  DeleteObject(raw);
  EXPECT_TRUE(freed);
}

TEST(GdiHandle, ResetFreesTheObjectHeldBefore) {
  bool firstFreed = false;
  bool secondFreed = false;
  PenHandle pen(new WatchedPen(&firstFreed));
  pen.Reset(new WatchedPen(&secondFreed));
  EXPECT_TRUE(firstFreed);
  EXPECT_FALSE(secondFreed);
  pen.Reset();
  EXPECT_TRUE(secondFreed);
  EXPECT_EQ(pen.Get(), nullptr);
}

TEST(GdiHandle, AnObjectStillSelectedLivesUntilItsContextLetsGo) {
  bool freed = false;
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  {
    PenHandle pen(new WatchedPen(&freed));
    SelectObject(dc, pen);
  }
  // The handle has already called DeleteObject, but the selection counts as a use, so the pen is
  // only marked; DeleteDC ends that use and frees it.
  EXPECT_FALSE(freed);
  DeleteDC(dc);
  EXPECT_TRUE(freed);
}

TEST(MemoryDC, DeletesItsContextWhenItGoes) {
  uint64_t serial = 0;
  {
    MemoryDC memory(nullptr);
    ASSERT_NE(memory.Get(), nullptr);
    serial = DCSerial(memory);
    EXPECT_NE(serial, 0u);
  }
  // A deleted context's serial is never seen again; a new one gets another.
  MemoryDC next(nullptr);
  EXPECT_NE(DCSerial(next), serial);
}

}  // namespace
