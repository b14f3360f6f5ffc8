/*
 * Checks the rectangle helpers and the region operations built on them. Regions are judged by
 * area, by sample points and by whether their rectangles are disjoint, so the tests don't depend
 * on how an area happens to be cut up or ordered.
 */
#include "platform/gfx/region.h"

#include <gtest/gtest.h>

namespace {

// Equals the number of pixels only while the rectangles are disjoint; an overlap would be counted
// twice. The tests therefore check Disjoint as well where pieces were cut or added.
int Area(const Region& region) {
  int area = 0;
  for (const RECT& r : region.Rects()) area += RectWidth(r) * RectHeight(r);
  return area;
}

bool Disjoint(const Region& region) {
  const auto& rects = region.Rects();
  RECT overlap;
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size(); ++j) {
      if (IntersectRect(&overlap, &rects[i], &rects[j])) return false;
    }
  }
  return true;
}

TEST(RectTest, IntersectUnionAndContainment) {
  RECT a{0, 0, 10, 10};
  RECT b{5, 5, 20, 20};
  RECT out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(out, (RECT{5, 5, 10, 10}));
  RECT touching{10, 0, 20, 10};  // shares only the exclusive edge
  EXPECT_FALSE(IntersectRect(&out, &a, &touching));
  // A miss also resets the output to zeros, so the earlier overlap does not linger.
  EXPECT_EQ(out, (RECT{}));
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_EQ(out, (RECT{0, 0, 20, 20}));
  EXPECT_TRUE(PtInRect(&a, POINT{9, 9}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 9}));
  EXPECT_TRUE(IsRectEmpty(nullptr));
  RECT flipped{5, 5, 4, 9};
  EXPECT_TRUE(IsRectEmpty(&flipped));
}

TEST(RegionTest, VisiblePartOfAWindowUnderTwoSiblings) {
  // A window 0..100 x 0..100 with two overlapping siblings above it.
  Region visible(RECT{0, 0, 100, 100});
  visible.SubtractRect(RECT{20, 20, 60, 60});
  visible.SubtractRect(RECT{40, 40, 120, 80});
  EXPECT_TRUE(Disjoint(visible));
  // The second sibling reaches past the window, so only 60 x 40 of it counts, and the 20 x 20
  // square both siblings share is added back: 10000 - 1600 - 2400 + 400 = 6400.
  EXPECT_EQ(Area(visible), 100 * 100 - 40 * 40 - 60 * 40 + 20 * 20);
  EXPECT_FALSE(visible.Contains(POINT{30, 30}));
  EXPECT_FALSE(visible.Contains(POINT{99, 79}));
  // Bottom edges are exclusive: row 79 is the last one the second sibling covers.
  EXPECT_TRUE(visible.Contains(POINT{99, 80}));
  EXPECT_TRUE(visible.Contains(POINT{10, 50}));
  EXPECT_EQ(visible.Bounds(), (RECT{0, 0, 100, 100}));
  EXPECT_EQ(visible.Kind(), COMPLEXREGION);

  // Neither sibling reaches this corner, and it lies wholly in the band left above the first one,
  // so a single rectangle remains.
  visible.IntersectRect(RECT{0, 0, 20, 20});
  EXPECT_EQ(visible.Kind(), SIMPLEREGION);
  EXPECT_EQ(Area(visible), 400);
}

TEST(RegionTest, UnionKeepsRectanglesDisjointAndSameAreaComparesPixels) {
  Region update;
  update.UnionRect(RECT{0, 0, 10, 10});
  update.UnionRect(RECT{5, 5, 15, 15});
  update.UnionRect(RECT{0, 0, 10, 10});  // already inside: nothing added
  EXPECT_TRUE(Disjoint(update));
  EXPECT_EQ(Area(update), 100 + 100 - 25);

  // Builds the same 175 pixels from differently cut rectangles, so a comparison of the lists would
  // fail where SameArea must succeed.
  Region same(RECT{0, 0, 10, 10});
  same.UnionRect(RECT{10, 5, 15, 15});
  same.UnionRect(RECT{5, 10, 10, 15});
  EXPECT_TRUE(update.SameArea(same));
  // Takes away the single pixel (14, 14).
  same.SubtractRect(RECT{14, 14, 15, 15});
  EXPECT_FALSE(update.SameArea(same));
}

TEST(RegionTest, IntersectSubtractAndOffsetOfRegions) {
  Region a(RECT{0, 0, 10, 10});
  a.UnionRect(RECT{20, 0, 30, 10});
  Region b(RECT{5, 0, 25, 5});
  Region both = a;
  both.Intersect(b);
  // b covers columns 5-9 of the first square and 20-24 of the second, five rows deep in each.
  EXPECT_EQ(Area(both), 5 * 5 * 2);
  a.Subtract(b);
  EXPECT_EQ(Area(a), 200 - 50);
  EXPECT_TRUE(Disjoint(a));
  a.Offset(100, 1);
  // This was (0, 5) before the shift, the first row below the part that b removed.
  EXPECT_TRUE(a.Contains(POINT{100, 6}));
  EXPECT_FALSE(a.Contains(POINT{0, 6}));
  Region empty;
  empty.IntersectRect(RECT{0, 0, 5, 5});
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.Kind(), NULLREGION);
  // Left equals right, so the width is zero and the constructor stores nothing.
  EXPECT_EQ(Region(RECT{3, 3, 3, 9}).Kind(), NULLREGION);
}

}  // namespace
