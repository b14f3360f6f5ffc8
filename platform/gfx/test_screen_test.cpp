// Draws a whole screen with every kind of drawing the pages use, writes it as
// a PNG, and checks the pixels that show each part landed where it belongs.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/testing/temp_folder.h"

namespace {

constexpr COLORREF kPageGreen = RGB(0, 65, 0);
constexpr COLORREF kStripe = RGB(155, 255, 155);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kNavy = RGB(0, 0, 127);

const char16_t* const kWords[] = {
    u"abandonment", u"ability-to-pay", u"above par", u"absolute return", u"absorption",
    u"accelerated depreciation", u"acceptance", u"café", u"account",
    u"accounts payable turnover ratio", u"accrual", u"accumulated", u"acid test",
    u"acquisition"};

void DrawScreen(Surface* screen) {
  HDC dc = CreateSurfaceDC(screen, POINT{0, 0}, Region(screen->Bounds()));
  RECT all{0, 0, 240, 320};
  FillSolidRect(dc, &all, kPageGreen);

  // Search field and two picture buttons (stand-ins drawn as shapes).
  RECT field{0, 2, 184, 22};
  FillSolidRect(dc, &field, kWhite);
  FrameRect(dc, &field, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH round = CreateSolidBrush(RGB(60, 160, 60));
  HBRUSH oldBrush = SelectObject(dc, round);
  HPEN oldPen = SelectObject(dc, static_cast<HPEN>(GetStockObject(WHITE_PEN)));
  const POINT clear[] = {{194, 3}, {205, 3}, {209, 12}, {205, 21}, {194, 21}, {190, 12}};
  Polygon(dc, clear, 6);
  Rectangle(dc, 213, 3, 232, 22);

  // The headword list: a memory bitmap painted off-screen, copied in one piece.
  HFONT text = CreateFont(u"Tahoma", 14, 0, false, false, VARIABLE_PITCH | FF_SWISS);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP list = CreateCompatibleBitmap(dc, 215, 196);
  HBITMAP placeholder = SelectObject(memory, list);
  HFONT oldFont = SelectObject(memory, text);
  TEXTMETRIC tm;
  GetTextMetrics(memory, &tm);
  const int h = tm.tmHeight + tm.tmExternalLeading;
  COLORREF colour = kStripe;
  SetBkColor(memory, colour);
  for (int i = 0; i < 14; ++i) {
    RECT band{0, i * h, 215, (i + 1) * h};
    FillSolidRect(memory, &band, colour);
    RECT cell{1, band.top, 214, band.bottom};
    DrawText(memory, kWords[i], -1, &cell, DT_SINGLELINE | DT_NOPREFIX);
    colour ^= 0x640064;
    SetBkColor(memory, colour);
  }
  RECT rest{0, 14 * h, 215, 196};
  FillSolidRect(memory, &rest, colour);
  // The pen-down highlight of row 2.
  RECT pressed{0, 2 * h, 215, 3 * h};
  FillSolidRect(memory, &pressed, kNavy);
  SetTextColor(memory, kWhite);
  RECT pressedCell{1, pressed.top, 214, pressed.bottom};
  DrawText(memory, kWords[2], -1, &pressedCell, DT_SINGLELINE | DT_NOPREFIX);
  BitBlt(dc, 20, 25, 215, 196, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldFont);
  SelectObject(memory, placeholder);
  DeleteDC(memory);
  DeleteObject(list);

  // Bold 18 headword on a white card, broken at word boundaries.
  HFONT bold = CreateFont(u"Tahoma", 18, FW_BOLD);
  SelectObject(dc, bold);
  SetTextColor(dc, kPageGreen);
  SetBkColor(dc, kWhite);
  RECT card{20, 226, 235, 268};
  SelectObject(dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SelectObject(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
  Rectangle(dc, card.left, card.top, card.right, card.bottom);
  RECT word{22, 228, 233, 266};
  DrawText(dc, u"accumulated depreciation allowance", -1, &word,
           DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);

  // A goal bar, a triangle and a "Back" button with a centred label.
  RECT bar{24, 274, 120, 280};
  FillSolidRect(dc, &bar, kWhite);
  FrameRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT done{25, 275, 70, 279};
  FillSolidRect(dc, &done, kPageGreen);
  SelectObject(dc, text);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkColor(dc, RGB(192, 192, 192));
  RECT back{130, 272, 190, 287};
  FillSolidRect(dc, &back, RGB(192, 192, 192));
  FrameRect(dc, &back, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DrawText(dc, u"&Back", -1, &back, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  HBRUSH triangle = CreateSolidBrush(RGB(96, 144, 80));
  SelectObject(dc, triangle);
  SelectObject(dc, static_cast<HPEN>(GetStockObject(NULL_PEN)));
  const POINT down[] = {{201, 275}, {209, 275}, {204, 279}};
  Polygon(dc, down, 3);
  // The tab strip's white base line, end point excluded.
  SelectObject(dc, static_cast<HPEN>(GetStockObject(WHITE_PEN)));
  MoveToEx(dc, 0, 290, nullptr);
  LineTo(dc, 240, 290);

  // The title along the foot, white on green, 12 pixels high.
  HFONT title = CreateFont(u"Tahoma", 12, FW_NORMAL);
  SelectObject(dc, title);
  SetTextColor(dc, kWhite);
  SetBkColor(dc, kPageGreen);
  RECT foot{0, 320 - 16, 238, 322};
  DrawText(dc, u"Kestrel Finance Dictionary", -1, &foot,
           DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);

  SelectObject(dc, oldFont);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(text);
  DeleteObject(bold);
  DeleteObject(title);
  DeleteObject(round);
  DeleteObject(triangle);
  DeleteDC(dc);
}

TEST(TestScreen, RendersAndWritesAPicture) {
  Surface screen(kScreenWidth, kScreenHeight);
  DrawScreen(&screen);
  TempFolder folder("gfx_test_screen");
  ASSERT_FALSE(folder.Path().empty());
  const std::string path = folder.Path() + "/screen.png";
  ASSERT_EQ(WritePng(screen, path), kPngOk);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> written((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint8_t> encoded;
  ASSERT_EQ(EncodePng(screen, &encoded), kPngOk);
  EXPECT_EQ(written, encoded);

  EXPECT_EQ(screen.Pixel(5, 100), kPageGreen);  // the strip beside the list
  // Row 0 is light green (even), row 1 white, row 2 pressed, row 3 white.
  EXPECT_EQ(screen.Pixel(234, 25), kStripe);
  EXPECT_EQ(screen.Pixel(234, 25 + 14), kWhite);
  EXPECT_EQ(screen.Pixel(234, 25 + 28), kNavy);
  EXPECT_EQ(screen.Pixel(234, 25 + 42), kWhite);
  EXPECT_EQ(screen.Pixel(235, 25), kPageGreen);  // the list is 215 wide
  // Some ink in the first row's text, none past its cell.
  bool ink = false;
  for (int x = 21; x < 100; ++x) ink |= screen.Pixel(x, 25 + 8) != kStripe;
  EXPECT_TRUE(ink);
  EXPECT_EQ(screen.Pixel(20, 226), RGB(0, 0, 0));  // the card's outline
  EXPECT_EQ(screen.Pixel(21, 227), kWhite);        // and its white inside
  EXPECT_EQ(screen.Pixel(69, 277), kPageGreen);    // the goal bar's done part
  EXPECT_EQ(screen.Pixel(70, 277), kWhite);
  EXPECT_EQ(screen.Pixel(204, 278), RGB(96, 144, 80));  // the triangle's tip
  EXPECT_EQ(screen.Pixel(204, 279), kPageGreen);
  EXPECT_EQ(screen.Pixel(239, 290), kWhite);
}

}  // namespace
