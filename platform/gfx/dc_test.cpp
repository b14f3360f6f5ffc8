/*
 * Checks the context functions through their public calls: defaults, selection, nested saves,
 * object lifetime, memory contexts and null arguments. The restore tests take a Snapshot, change
 * the context with Disturb, restore it and compare a second Snapshot with the first. The fixture
 * owns a pen, brush and font that differ from the stock ones; its tests make their own canvas,
 * whose context is gone before TearDown deletes those objects. The later tests delete objects and
 * contexts while still in use, to pin down when uses are released.
 */
#include "platform/gfx/dc.h"

#include <gtest/gtest.h>

#include "platform/testing/test_canvas.h"

namespace {

struct Snapshot {
  HGDIOBJ pen, brush, font;
  COLORREF text, bk;
  int mode;
  RECT clip;
};

Snapshot Take(HDC dc) {
  Snapshot s{GetCurrentObject(dc, OBJ_PEN), GetCurrentObject(dc, OBJ_BRUSH),
             GetCurrentObject(dc, OBJ_FONT), GetTextColor(dc), GetBkColor(dc), GetBkMode(dc),
             RECT{}};
  // The clip is compared by its bounding box in logical coordinates, not by its exact shape. The
  // current position isn't recorded.
  GetClipBox(dc, &s.clip);
  return s;
}

void ExpectSame(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.pen, b.pen);
  EXPECT_EQ(a.brush, b.brush);
  EXPECT_EQ(a.font, b.font);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.bk, b.bk);
  EXPECT_EQ(a.mode, b.mode);
  EXPECT_EQ(a.clip, b.clip);
}

// Changes every part of the state.
void Disturb(HDC dc, HPEN pen, HBRUSH brush, HFONT font) {
  SelectObject(dc, pen);
  SelectObject(dc, brush);
  SelectObject(dc, font);
  SetTextColor(dc, RGB(1, 2, 3));
  SetBkColor(dc, RGB(4, 5, 6));
  SetBkMode(dc, TRANSPARENT);
  // Cuts the clip box of a 10 x 10 canvas to 1, 1, 3, 3, so a clip that isn't restored shows up in
  // the comparison.
  IntersectClipRect(dc, 1, 1, 3, 3);
}

class StateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pen_ = CreatePen(PS_SOLID, 2, RGB(9, 9, 9));
    brush_ = CreateSolidBrush(RGB(8, 8, 8));
    font_ = CreateFont(u"Tahoma", 18, FW_BOLD);
    ASSERT_NE(font_, nullptr);
  }
  void TearDown() override {
    DeleteObject(pen_);
    DeleteObject(brush_);
    DeleteObject(font_);
  }
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HFONT font_ = nullptr;
};

TEST_F(StateTest, NewContextDefaults) {
  TestCanvas canvas(10, 10);
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), GetStockObject(BLACK_PEN));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, 0));
  EXPECT_EQ(GetBkColor(canvas.dc()), RGB(255, 255, 255));
  EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
  EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
  EXPECT_TRUE(static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH))->IsHollow());
  EXPECT_TRUE(static_cast<HPEN>(GetStockObject(NULL_PEN))->IsNull());
}

TEST_F(StateTest, SelectReturnsThePreviousObjectOfTheSameKind) {
  TestCanvas canvas(10, 10);
  EXPECT_EQ(SelectObject(canvas.dc(), pen_), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(canvas.dc(), font_), GetStockObject(SYSTEM_FONT));
  EXPECT_EQ(SelectObject(canvas.dc(), static_cast<HGDIOBJ>(GetStockObject(NULL_PEN))), pen_);
  // The cast picks the base overload; a bare nullptr would fit several of them equally well.
  EXPECT_EQ(SelectObject(canvas.dc(), static_cast<HGDIOBJ>(nullptr)), nullptr);
  // 7 is neither OPAQUE nor TRANSPARENT, so the call fails with 0 and the mode stays.
  EXPECT_EQ(SetBkMode(canvas.dc(), 7), 0);
  EXPECT_EQ(GetBkMode(canvas.dc()), OPAQUE);
  EXPECT_EQ(SetTextColor(canvas.dc(), RGB(0, 65, 0)), RGB(0, 0, 0));
  SelectObject(canvas.dc(), static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
}

TEST_F(StateTest, RestoreBringsBackEverySavedPart) {
  TestCanvas canvas(10, 10);
  const Snapshot before = Take(canvas.dc());
  const int level = SaveDC(canvas.dc());
  EXPECT_EQ(level, 1);
  Disturb(canvas.dc(), pen_, brush_, font_);
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), font_);
  EXPECT_TRUE(RestoreDC(canvas.dc(), level));
  ExpectSame(Take(canvas.dc()), before);
  EXPECT_FALSE(RestoreDC(canvas.dc(), level));  // already popped
}

TEST_F(StateTest, NestedAndRelativeRestores) {
  TestCanvas canvas(10, 10);
  const Snapshot outer = Take(canvas.dc());
  EXPECT_EQ(SaveDC(canvas.dc()), 1);
  SetTextColor(canvas.dc(), RGB(1, 1, 1));
  const Snapshot middle = Take(canvas.dc());
  EXPECT_EQ(SaveDC(canvas.dc()), 2);
  Disturb(canvas.dc(), pen_, brush_, font_);
  // Two states are saved here. Level 3 is above the depth, -3 works out as 2 + 1 - 3 = 0, and 0
  // names no level; these calls must leave the stack alone, or the -1 that follows would not bring
  // back the middle state.
  EXPECT_FALSE(RestoreDC(canvas.dc(), 3));
  EXPECT_FALSE(RestoreDC(canvas.dc(), -3));
  EXPECT_FALSE(RestoreDC(canvas.dc(), 0));
  EXPECT_TRUE(RestoreDC(canvas.dc(), -1));
  ExpectSame(Take(canvas.dc()), middle);
  // One state is left from before, so these make the depth 3; restoring level 1 then empties the
  // stack, and the last -1 has nothing to restore.
  SaveDC(canvas.dc());
  SaveDC(canvas.dc());
  EXPECT_TRUE(RestoreDC(canvas.dc(), 1));  // drops the states above level 1 too
  ExpectSame(Take(canvas.dc()), outer);
  EXPECT_FALSE(RestoreDC(canvas.dc(), -1));
}

TEST_F(StateTest, SaverRestoresOnEveryWayOut) {
  TestCanvas canvas(10, 10);
  const Snapshot before = Take(canvas.dc());
  auto drawAndLeaveEarly = [&](bool early) {
    DCSaver saver(canvas.dc());
    Disturb(canvas.dc(), pen_, brush_, font_);
    if (early) return;
    SetBkColor(canvas.dc(), RGB(0, 0, 1));
  };
  drawAndLeaveEarly(true);
  ExpectSame(Take(canvas.dc()), before);
  drawAndLeaveEarly(false);
  ExpectSame(Take(canvas.dc()), before);
}

TEST(ObjectLifetimeTest, ObjectDeletedWhileSelectedStaysUsableUntilReleased) {
  TestCanvas canvas(40, 20);
  HFONT font = CreateFont(u"Tahoma", 14);
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(canvas.dc(), font);
  SelectObject(canvas.dc(), brush);
  SaveDC(canvas.dc());
  // The saved state keeps its own use of the blue brush, so deleting the brush below doesn't free
  // it.
  SelectObject(canvas.dc(), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_TRUE(DeleteObject(brush));  // still held by the saved state
  SIZE size = GetTextExtent(canvas.dc(), u"Ab");
  EXPECT_GT(size.cx, 0);
  RestoreDC(canvas.dc(), -1);
  Rectangle(canvas.dc(), 0, 0, 5, 5);
  // The black outline runs along 0 and 4, so the brush fills 1 to 3 and (2, 2) is blue.
  EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 255));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // ignored
  EXPECT_FALSE(DeleteObject(nullptr));
  // The canvas's context releases the last uses when it goes.
}

TEST(MemoryDCTest, BitmapCanMoveToAnotherContextAfterRelease) {
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 5, 5);
  HDC first = CreateCompatibleDC(nullptr);
  HBITMAP placeholder = SelectObject(first, bitmap);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder, GetStockObject(STOCK_BITMAP));
  EXPECT_EQ(bitmap->SelectedInto(), first);
  RECT clip;
  EXPECT_EQ(GetClipBox(first, &clip), SIMPLEREGION);
  EXPECT_EQ(clip, (RECT{0, 0, 5, 5}));
  // Destroying the context clears the bitmap's owner; without that, selecting it into the second
  // context would be refused with null.
  DeleteDC(first);
  EXPECT_EQ(bitmap->SelectedInto(), nullptr);
  HDC second = CreateCompatibleDC(nullptr);
  EXPECT_EQ(SelectObject(second, bitmap), placeholder);
  DeleteObject(bitmap);  // freed with the context
  DeleteDC(second);
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, kMaxSurfaceSide + 1, 1), nullptr);
  // A negative width gives a bitmap of width 0, while a side above the limit gives null.
  HBITMAP empty = CreateCompatibleBitmap(nullptr, -3, 4);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Width(), 0);
  DeleteObject(empty);
}

TEST(NullContextTest, EveryCallIsHarmless) {
  RECT r{0, 0, 5, 5};
  EXPECT_EQ(SaveDC(nullptr), 0);
  EXPECT_FALSE(RestoreDC(nullptr, 1));
  EXPECT_EQ(SetTextColor(nullptr, 0), CLR_INVALID);
  EXPECT_EQ(SelectObject(nullptr, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_EQ(GetClipBox(nullptr, &r), ERROR_REGION);
  EXPECT_EQ(CreateSurfaceDC(nullptr, POINT{}, Region()), nullptr);
  // SaveDC gives level 0 for a null context, so the destructor restores nothing.
  DCSaver saver(nullptr);
}

}  // namespace

// A saver may outlive its context (EndPaint inside the saver's scope): the
// deleted context is recognised and left alone, even when a new context takes
// its address.
TEST(DCSaverTest, AContextDeletedInsideTheScopeIsLeftAlone) {
  Surface surface(8, 8);
  HDC first = CreateSurfaceDC(&surface, POINT{0, 0}, Region(surface.Bounds()));
  const uint64_t serial = DCSerial(first);
  EXPECT_NE(serial, 0u);
  {
    DCSaver saver(first);
    ASSERT_TRUE(DeleteDC(first));
    EXPECT_EQ(DCSerial(first), 0u);
    HDC second = CreateSurfaceDC(&surface, POINT{0, 0}, Region(surface.Bounds()));
    EXPECT_NE(DCSerial(second), serial);
    // Both contexts are gone when the saver ends, so DCSerial gives 0, which differs from the
    // serial it kept, and RestoreDC isn't called.
    DeleteDC(second);
  }
  EXPECT_EQ(DCSerial(nullptr), 0u);
}
