/*
 * Checks text fitting and the goal bar by measuring strings and reading pixels back from a 200 x
 * 40 canvas. Places are derived from measured widths wherever a limit matters, so those checks do
 * not depend on the font's exact metrics. The bar tests set the clock first, since the bar is
 * drawn against the current time.
 */
#include "app/pages/drawing.h"

#include <gtest/gtest.h>

#include "platform/gfx/font.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/sys/clock.h"
#include "platform/testing/test_canvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 65, 0);

class Drawing : public ::testing::Test {
 protected:
  Drawing() : canvas_(200, 40), font_(CreateFont(u"Tahoma", 14)) {
    SelectObject(canvas_.dc(), font_);
  }
  // Runs after a failed ASSERT too, so a clock set by a bar test does not reach the next test.
  ~Drawing() override { ClearClock(); }
  int Width(std::u16string_view s) { return MeasureText(canvas_.dc(), s).cx; }
  RECT Wide(int width) { return RECT{0, 0, width, 20}; }

  TestCanvas canvas_;
  FontHandle font_;
};

TEST_F(Drawing, FitKeepsATextAsWideAsItsPlaceAndShortensAWiderOne) {
  const std::u16string text = u"capital gains";
  const int full = Width(text);
  ASSERT_GT(full, Width(kEllipsis));
  // The limit from both sides: a place exactly as wide as the text keeps it whole, one pixel less
  // shortens it.
  EXPECT_EQ(FitTextEllipsis(canvas_.dc(), text, Wide(full)), text);
  const std::u16string shortened = FitTextEllipsis(canvas_.dc(), text, Wide(full - 1));
  ASSERT_GE(shortened.size(), 3u);
  EXPECT_EQ(shortened.substr(shortened.size() - 3), kEllipsis);
  EXPECT_LT(Width(shortened), full - 1);
  // The longest start that fits: one more character would not.
  const std::u16string longer =
      text.substr(0, shortened.size() - 3 + 1) + std::u16string(kEllipsis);
  // Counterpart of the strict comparison above: a text that just equals the place's width already
  // counts as too wide once it carries the ellipsis.
  EXPECT_GE(Width(longer), full - 1);
}

TEST_F(Drawing, FitGivesTheEllipsisAloneInANarrowPlaceAndLeavesAnEmptyText) {
  EXPECT_EQ(FitTextEllipsis(canvas_.dc(), u"amortization", Wide(3)), kEllipsis);
  EXPECT_EQ(FitTextEllipsis(canvas_.dc(), u"", Wide(0)), u"");
}

TEST_F(Drawing, FitNeverCutsASurrogatePair) {
  const std::u16string text = u"a\U0001D400\U0001D400\U0001D400";
  // Stops below the full width, so each call shortens and the result ends in three dots; otherwise
  // size() - 3 could cut real text or wrap around.
  for (int width = 1; width < Width(text); ++width) {
    const std::u16string fit = FitTextEllipsis(canvas_.dc(), text, Wide(width));
    const std::u16string start = fit.substr(0, fit.size() - 3);
    // A start ending in 0xD800 to 0xDBFF would be the first half of a pair whose second half was
    // cut off.
    EXPECT_TRUE(start.empty() || (start.back() < 0xD800 || start.back() > 0xDBFF)) << width;
  }
}

TEST_F(Drawing, DrawTextEllipsisDrawsTheFittedTextAndKeepsTheContext) {
  const COLORREF background = GetBkColor(canvas_.dc());
  const RECT place{0, 0, 30, 20};
  EXPECT_GT(DrawTextEllipsis(canvas_.dc(), u"diversification", place, DT_SINGLELINE), 0);
  EXPECT_LE(canvas_.InkBounds(kWhite).right, 30);
  EXPECT_EQ(GetCurrentObject(canvas_.dc(), OBJ_FONT), font_.Get());
  EXPECT_EQ(GetBkColor(canvas_.dc()), background);
}

struct BarCase {
  const char* name;
  int32_t elapsed;  // seconds from start to now
  int32_t total;    // days
  int end;          // first column right of the green bar, 1 = no bar
};

TEST_F(Drawing, DayProgressBarsFollowTheDaysPassed) {
  constexpr int32_t kStart = 1'700'000'000;
  // The inside is 100 pixels wide, 102 less two frame columns. One second counts as 1 day of 10,
  // so 10 pixels from column 1 and end 11; 86401 seconds count as 2 days, so end 21.
  const BarCase cases[] = {
      {"start in the future", -5, 10, 1},
      {"no time passed", 0, 10, 1},
      {"one second is one day", 1, 10, 11},
      {"a day and a second are two days", 86401, 10, 21},
      {"more days than the goal fill the bar", 86400 * 50, 10, 101},
      {"a goal of zero draws no bar", 86400 * 3, 0, 1},
      {"a negative goal draws no bar", 86400 * 3, -4, 1},
  };
  for (const BarCase& c : cases) {
    // The cases share one canvas and the bar leaves the rest of the inside unpainted, so an
    // earlier bar would show through.
    canvas_.surface().Fill(kWhite);
    SetClock(kStart + c.elapsed);
    SetBkColor(canvas_.dc(), RGB(1, 2, 3));
    DrawDayProgress(canvas_.dc(), RECT{0, 0, 102, 6}, kStart, c.total);
    EXPECT_EQ(GetBkColor(canvas_.dc()), RGB(1, 2, 3)) << c.name;
    EXPECT_EQ(canvas_.At(0, 3), kBlack) << c.name;
    EXPECT_EQ(canvas_.At(101, 3), kBlack) << c.name;
    for (int x = 1; x < 101; ++x) {
      EXPECT_EQ(canvas_.At(x, 3), x < c.end ? kGreen : kWhite) << c.name << " at " << x;
    }
  }
}

// The span is 2^32 - 1 seconds, more than an int32_t holds. A difference that wrapped would not
// fill the bar up to column 100, the last one inside the frame.
TEST_F(Drawing, DayProgressSurvivesTheWidestTimes) {
  SetClock(INT32_MAX);
  DrawDayProgress(canvas_.dc(), RECT{0, 0, 102, 6}, INT32_MIN, 10);
  EXPECT_EQ(canvas_.At(100, 3), kGreen);
}

}  // namespace
