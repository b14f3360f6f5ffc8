/*
 * Draws on small in-memory canvases and surfaces and reads the pixels back, to pin down which
 * pixels each drawing call touches. Results are compared as single pixels, as the box around
 * everything that differs from the ground colour, or as text pictures in which # marks the colour
 * asked for. The clip tests narrow the drawable area first, and the blit tests share a fixture
 * that holds a bitmap in a memory context. A pen, brush or bitmap selected by a test is swapped
 * out of its context before it is deleted.
 */
#include "platform/gfx/draw.h"

#include <gtest/gtest.h>

#include "platform/testing/test_canvas.h"

namespace {

// The ground that ink is measured against; a TestCanvas made without a colour starts filled with
// it.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 65, 0);

TEST(ColorTest, EncodingPutsBlueInTheHighByte) {
  // Red is the low byte, so the value is 0x12 | 0x34 << 8 | 0x56 << 16 = 0x563412.
  EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412u);
  EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
  // The headword list's stripes: white XOR 0x640064 is the light green.
  EXPECT_EQ(RGB(255, 255, 255) ^ 0x640064u, RGB(155, 255, 155));
}

TEST(FillTest, FilledRectangleCoversLeftTopInclusiveRightBottomExclusive) {
  TestCanvas canvas(20, 20);
  HBRUSH brush = CreateSolidBrush(kRed);
  RECT r{3, 4, 8, 10};
  EXPECT_TRUE(FillRect(canvas.dc(), &r, brush));
  // The box has exclusive right and bottom edges too, so it equals r although the last painted
  // pixel is (7, 9).
  EXPECT_EQ(canvas.InkBounds(kWhite), r);
  EXPECT_EQ(canvas.At(3, 4), kRed);
  EXPECT_EQ(canvas.At(7, 9), kRed);
  EXPECT_EQ(canvas.At(8, 9), kWhite);
  EXPECT_EQ(canvas.At(7, 10), kWhite);
  // The context's own brush is neither used nor changed.
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  // The brush was passed as an argument and never selected, so nothing has to be restored before
  // deleting it.
  DeleteObject(brush);

  RECT all{0, 0, 20, 20};
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)));
  // The first fill did not reach (0, 0), so a hollow brush that painted anything would show here.
  EXPECT_EQ(canvas.At(0, 0), kWhite);
}

TEST(FillTest, SolidFillLeavesItsColourAsTheBackground) {
  TestCanvas canvas(10, 10);
  // A different background is set first, so that the last check can pass only if the fill itself
  // changed it.
  SetBkColor(canvas.dc(), kBlue);
  RECT r{0, 0, 5, 5};
  FillSolidRect(canvas.dc(), &r, kGreen);
  EXPECT_EQ(canvas.At(4, 4), kGreen);
  EXPECT_EQ(canvas.At(5, 5), kWhite);
  EXPECT_EQ(GetBkColor(canvas.dc()), kGreen);
}

TEST(FillTest, FrameRectDrawsOnePixelInside) {
  TestCanvas canvas(8, 6);
  // With exclusive edges at 7 and 5 the frame runs along columns 1 and 6 and rows 1 and 4.
  RECT r{1, 1, 7, 5};
  FrameRect(canvas.dc(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.Picture(RGB(0, 0, 0), RECT{0, 0, 8, 6}),
            "........\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            "........\n");
}

TEST(ShapeTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  TestCanvas canvas(8, 6);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kBlue);
  HPEN oldPen = SelectObject(canvas.dc(), pen);
  HBRUSH oldBrush = SelectObject(canvas.dc(), brush);
  Rectangle(canvas.dc(), 1, 1, 7, 5);
  EXPECT_EQ(canvas.Picture(kRed, RECT{0, 0, 8, 6}),
            "........\n"
            ".######.\n"
            ".#....#.\n"
            ".#....#.\n"
            ".######.\n"
            "........\n");
  // The fill starts within the outline: columns 2 to 5 and rows 2 to 3.
  EXPECT_EQ(canvas.Picture(kBlue, RECT{0, 0, 8, 6}),
            "........\n"
            "........\n"
            "..####..\n"
            "..####..\n"
            "........\n"
            "........\n");
  // The null pen: the brush covers the whole rectangle.
  SelectObject(canvas.dc(), static_cast<HPEN>(GetStockObject(NULL_PEN)));
  Rectangle(canvas.dc(), 1, 1, 7, 5);
  EXPECT_EQ(canvas.InkBounds(kWhite), (RECT{1, 1, 7, 5}));
  // This corner was red after the first call, so blue proves that the fill now reaches the
  // outermost pixels.
  EXPECT_EQ(canvas.At(1, 1), kBlue);
  SelectObject(canvas.dc(), oldPen);
  SelectObject(canvas.dc(), oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
}

// Lines include their start and exclude their end, in every direction.
TEST(LineTest, LineExcludesItsEndPoint) {
  struct Case {
    const char* name;
    POINT from, to;
    const char* picture;  // 6 x 4
  };
  // The leftward line separates start from end: it paints columns 5 down to 1 and leaves column 0,
  // where a line that merely dropped its rightmost pixel would paint 0 to 4.
  const Case cases[] = {
      {"rightwards", {0, 1}, {5, 1}, "......\n#####.\n......\n......\n"},
      {"leftwards", {5, 1}, {0, 1}, "......\n.#####\n......\n......\n"},
      {"downwards", {2, 0}, {2, 3}, "..#...\n..#...\n..#...\n......\n"},
      {"diagonal", {0, 0}, {3, 3}, "#.....\n.#....\n..#...\n......\n"},
      {"single point", {4, 2}, {4, 2}, "......\n......\n......\n......\n"},
  };
  for (const Case& c : cases) {
    TestCanvas canvas(6, 4);
    MoveToEx(canvas.dc(), c.from.x, c.from.y, nullptr);
    LineTo(canvas.dc(), c.to.x, c.to.y);
    EXPECT_EQ(canvas.Picture(RGB(0, 0, 0), RECT{0, 0, 6, 4}), c.picture) << c.name;
    POINT position;
    // Moving again is how the position is read: the old one comes back through the pointer, and it
    // must be the end point even though that pixel was not painted.
    MoveToEx(canvas.dc(), 0, 0, &position);
    EXPECT_EQ(position, c.to) << c.name;
  }
}

TEST(LineTest, JoinedLinesAndTheNullPen) {
  // The tab strip's corner: (x, y) to (x + 1, y) and on to (x + 1, y + 2).
  TestCanvas canvas(5, 5);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HPEN old = SelectObject(canvas.dc(), pen);
  MoveToEx(canvas.dc(), 1, 1, nullptr);
  LineTo(canvas.dc(), 2, 1);
  // The first line paints only (1, 1); the joint (2, 1) is painted as the start of this one, which
  // goes on to (2, 2) and stops before (2, 3).
  LineTo(canvas.dc(), 2, 3);
  EXPECT_EQ(canvas.Picture(kRed, RECT{0, 0, 5, 5}), ".....\n.##..\n..#..\n.....\n.....\n");
  SelectObject(canvas.dc(), static_cast<HPEN>(GetStockObject(NULL_PEN)));
  MoveToEx(canvas.dc(), 0, 4, nullptr);
  LineTo(canvas.dc(), 5, 4);
  EXPECT_EQ(canvas.At(0, 4), kWhite);
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(PolygonTest, RectanglePolygonFillsTheRectanglesPixels) {
  TestCanvas canvas(12, 12);
  HBRUSH brush = CreateSolidBrush(kBlue);
  SelectObject(canvas.dc(), brush);
  // Without a pen only the fill leaves ink, so the bounds below measure the fill alone: columns 2
  // to 8, rows 3 to 7.
  SelectObject(canvas.dc(), static_cast<HPEN>(GetStockObject(NULL_PEN)));
  const POINT corners[] = {{2, 3}, {9, 3}, {9, 8}, {2, 8}};
  Polygon(canvas.dc(), corners, 4);
  EXPECT_EQ(canvas.InkBounds(kWhite), (RECT{2, 3, 9, 8}));
  SelectObject(canvas.dc(), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DeleteObject(brush);
}

TEST(PolygonTest, SortTriangleFillsWithoutOutline) {
  // The word list's "down" triangle, with L = 0 and B = 10.
  TestCanvas canvas(12, 10);
  HBRUSH brush = CreateSolidBrush(kGreen);
  SelectObject(canvas.dc(), brush);
  SelectObject(canvas.dc(), static_cast<HPEN>(GetStockObject(NULL_PEN)));
  // Row 3 is sampled at y = 3.5, where the slanted edges lie at x = 1.375 and 8.375; the pixel
  // centres between them are 1.5 to 7.5, giving the seven pixels of columns 1 to 7.
  const POINT down[] = {{1, 3}, {9, 3}, {4, 7}};
  Polygon(canvas.dc(), down, 3);
  // The picture starts at row 2, so its second line is row 3, the triangle's top.
  EXPECT_EQ(canvas.Picture(kGreen, RECT{0, 2, 12, 8}),
            "............\n"
            ".#######....\n"
            "..#####.....\n"
            "...###......\n"
            "....#.......\n"
            "............\n");
  SelectObject(canvas.dc(), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DeleteObject(brush);
}

TEST(PolygonTest, OutlineClosesThePolygonThroughEveryVertex) {
  TestCanvas canvas(8, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  SelectObject(canvas.dc(), pen);
  SelectObject(canvas.dc(), static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH)));
  // Each side leaves out its end point, but the next side starts there, and the closing side from
  // (1, 5) leads back to the first corner. Column 5 and row 5 are painted here, unlike the right
  // and bottom edges of a fill.
  const POINT corners[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
  Polygon(canvas.dc(), corners, 4);
  EXPECT_EQ(canvas.Picture(kRed, RECT{0, 0, 7, 7}),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");
  SelectObject(canvas.dc(), static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  DeleteObject(pen);
}

TEST(ClipTest, DrawingStaysInsideTheVisibleRegionAndOrigin) {
  // A "window" at (10, 5) whose right half is covered by a sibling.
  Surface screen(40, 30);
  screen.Fill(kWhite);
  Region visible(RECT{10, 5, 30, 25});
  visible.SubtractRect(RECT{20, 0, 40, 30});
  HDC dc = CreateSurfaceDC(&screen, POINT{10, 5}, visible);
  // In surface coordinates this spans -90 to 110 by -95 to 105, more than the whole screen, so
  // only the clip can limit the fill.
  RECT all{-100, -100, 100, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 5 && y < 25;
      ASSERT_EQ(screen.Pixel(x, y), inside ? RGB(0, 0, 0) : kWhite) << x << "," << y;
    }
  }
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // The visible part is (10, 5)-(20, 25) on the surface; less the origin (10, 5) it is (0, 0)-(10,
  // 20), since the box is reported in logical coordinates.
  EXPECT_EQ(box, (RECT{0, 0, 10, 20}));
  EXPECT_EQ(SetPixel(dc, 12, 0, kRed), CLR_INVALID);  // covered by the sibling
  EXPECT_EQ(SetPixel(dc, 0, 0, kRed), kRed);
  EXPECT_EQ(screen.Pixel(10, 5), kRed);
  EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
  DeleteDC(dc);
}

TEST(ClipTest, ApplicationClipNarrowsAndExcludes) {
  TestCanvas canvas(10, 10);
  IntersectClipRect(canvas.dc(), 2, 2, 8, 8);
  // Cutting the middle out of the square leaves a ring, which no single rectangle can describe.
  EXPECT_EQ(ExcludeClipRect(canvas.dc(), 4, 4, 6, 6), COMPLEXREGION);
  RECT all{0, 0, 10, 10};
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(canvas.InkBounds(kWhite), (RECT{2, 2, 8, 8}));
  // The bounds above are the same with or without the hole, so it needs a check of its own.
  EXPECT_EQ(canvas.At(4, 4), kWhite);
  EXPECT_EQ(canvas.At(3, 4), RGB(0, 0, 0));
  EXPECT_FALSE(PtVisible(canvas.dc(), 5, 5));
  EXPECT_TRUE(PtVisible(canvas.dc(), 2, 7));
  ResetClip(canvas.dc());
  EXPECT_TRUE(PtVisible(canvas.dc(), 0, 0));
}

// Gives each blit test a memory context with a bitmap whose pixels encode their own coordinates,
// so a copied pixel tells where it came from.
class BlitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 4 x 3 bitmap whose pixel (x, y) is RGB(x, y, 7).
    bitmap_ = CreateCompatibleBitmap(nullptr, 4, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x) bitmap_->Pixels().SetPixel(x, y, RGB(x, y, 7));
    }
    memory_ = CreateCompatibleDC(nullptr);
    // The bitmap that was selected before is kept, because TearDown has to put it back.
    placeholder_ = SelectObject(memory_, bitmap_);
  }
  void TearDown() override {
    // The bitmap leaves the context first, so that it is no longer selected when it is deleted.
    SelectObject(memory_, placeholder_);
    DeleteDC(memory_);
    DeleteObject(bitmap_);
  }
  HBITMAP bitmap_ = nullptr;
  HBITMAP placeholder_ = nullptr;
  HDC memory_ = nullptr;
};

TEST_F(BlitTest, CopyIsClippedToTheSourceBitmap) {
  TestCanvas canvas(10, 10);
  // Asks for 6 x 6 from (-1, 1): only source columns 0..3, rows 1..2 exist.
  EXPECT_TRUE(BitBlt(canvas.dc(), 2, 2, 6, 6, memory_, -1, 1, SRCCOPY));
  // Source column -1 does not exist, so destination column 2 stays white; columns 0 to 3 land on 3
  // to 6 and rows 1 to 2 on 2 to 3.
  EXPECT_EQ(canvas.InkBounds(kWhite), (RECT{3, 2, 7, 4}));
  EXPECT_EQ(canvas.At(3, 2), RGB(0, 1, 7));
  EXPECT_EQ(canvas.At(6, 3), RGB(3, 2, 7));
}

TEST_F(BlitTest, CopyIsClippedToTheDestinationAndDrawsIntoBitmaps) {
  TestCanvas canvas(10, 10);
  IntersectClipRect(canvas.dc(), 0, 0, 2, 10);
  BitBlt(canvas.dc(), 0, 0, 4, 3, memory_, 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.InkBounds(kWhite), (RECT{0, 0, 2, 3}));

  // Drawing through the memory context lands in the bitmap, clipped to it.
  RECT r{2, 1, 9, 9};
  FillRect(memory_, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The bitmap cuts the fill to columns 2 to 3 and rows 1 to 2.
  EXPECT_EQ(bitmap_->Pixels().Pixel(3, 2), RGB(0, 0, 0));
  EXPECT_EQ(bitmap_->Pixels().Pixel(1, 1), RGB(1, 1, 7));
}

TEST_F(BlitTest, OverlappingCopyWithinOneSurface) {
  // Shift the bitmap's rows right by one pixel, onto itself.
  BitBlt(memory_, 1, 0, 3, 3, memory_, 0, 0, SRCCOPY);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(bitmap_->Pixels().Pixel(0, y), RGB(0, y, 7));
    // Copying left to right in place would spread column 0 across the row; each column must
    // receive its left neighbour's old value instead.
    for (int x = 1; x < 4; ++x) EXPECT_EQ(bitmap_->Pixels().Pixel(x, y), RGB(x - 1, y, 7));
  }
}

TEST_F(BlitTest, RasterOperationsAndRefusals) {
  TestCanvas canvas(4, 3, RGB(0xF0, 0xF0, 0xF0));
  BitBlt(canvas.dc(), 0, 0, 4, 3, memory_, 0, 0, SRCINVERT);
  // The source pixel is RGB(2, 1, 7), and each channel is XORed with 0xF0.
  EXPECT_EQ(canvas.At(2, 1), RGB(0xF2, 0xF1, 0xF7));
  PatBlt(canvas.dc(), 0, 0, 1, 1, BLACKNESS);
  EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 0));
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 4, 3, nullptr, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 4, 3, memory_, 0, 0, 0x12345678));
  // A bitmap selected into one context cannot be selected into another.
  HDC other = CreateCompatibleDC(nullptr);
  // A refused selection returns null and leaves the bitmap where it was, so TearDown still finds
  // it in memory_.
  EXPECT_EQ(SelectObject(other, bitmap_), nullptr);
  // ... nor into a window context.
  EXPECT_EQ(SelectObject(canvas.dc(), bitmap_), nullptr);
  DeleteDC(other);
}

}  // namespace
