/*
 * Checks that the two drawing scopes obtain a context, give it back when they end, and cope with
 * having no window. The fixture registers one window class for the suite and creates and destroys
 * a visible window around each test.
 */
#include "platform/win/paint_scope.h"

#include <gtest/gtest.h>

#include "platform/gfx/gdi_handle.h"
#include "platform/win/window.h"

namespace {

constexpr char16_t kScopeClass[] = u"PaintScopeTest";

LRESULT ScopeProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(w, msg, wParam, lParam);
}

class PaintScopeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterWindowClass(kScopeClass, ScopeProc); }
  void SetUp() override {
    ASSERT_TRUE(window_.Create(kScopeClass, u"", WS_VISIBLE, RECT{10, 10, 50, 40}, nullptr, 0));
  }
  void TearDown() override { DestroyWindow(&window_); }
  Window window_;
};

TEST_F(PaintScopeTest, APaintValidatesTheWindowAndDeletesItsContext) {
  InvalidateRect(&window_, nullptr, false);
  uint64_t serial = 0;
  {
    PaintScope paint(&window_);
    ASSERT_NE(paint.Dc(), nullptr);
    // Kept as a number, because the context itself is gone once the scope closes.
    serial = DCSerial(paint.Dc());
    EXPECT_NE(serial, 0u);
    EXPECT_EQ(paint.Info().hdc, paint.Dc());
  }
  RECT update;
  EXPECT_FALSE(GetUpdateRect(&window_, &update)) << "the paint took the update region";
  MemoryDC later(nullptr);
  EXPECT_NE(DCSerial(later), serial);
}

TEST_F(PaintScopeTest, AWindowContextIsReleasedWhenItsScopeEnds) {
  HDC dc = nullptr;
  {
    WindowDC window(&window_);
    dc = window.Dc();
    ASSERT_NE(dc, nullptr);
    EXPECT_NE(DCSerial(dc), 0u);
  }
  // A released handle is expected to report serial 0, unlike the live one above.
  EXPECT_EQ(DCSerial(dc), 0u);
}

TEST(PaintScopeNoWindow, AScopeOnNoWindowHoldsNullAndGivesNothingBack) {
  PaintScope paint(nullptr);
  EXPECT_EQ(paint.Dc(), nullptr);
}

}  // namespace
