/*
 * Draws the program's bitmaps and its icon and returns them with their numbers. DrawPictures calls
 * a builder for each picture; the builder paints a canvas of the final size from back to front and
 * returns a copy of its pixels. Positions are fixed pixels for those sizes, while DrawIcon scales
 * its own to the canvas. Pressed buttons are the normal drawing darkened, so both states line up
 * exactly.
 */
#include "app/resources/art/pictures.h"

#include <cmath>
#include <string_view>

#include "app/resources/art/canvas.h"
#include "platform/gfx/font.h"

namespace {

constexpr COLORREF kDarkGreen = RGB(0, 65, 0);
constexpr COLORREF kLightGreen = RGB(155, 255, 155);
constexpr COLORREF kButtonGreen = RGB(30, 140, 30);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kInk = RGB(40, 40, 40);
constexpr COLORREF kTabGrey = RGB(156, 156, 156);
constexpr double kPressedShade = 0.35;

// --- Tool buttons (128): five 16 x 16 images side by side. ---------------

void DrawBackArrow(ArtCanvas& c, int x0) {
  const double head[] = {x0 + 1.5, 8.0, x0 + 7.5, 2.5, x0 + 7.5, 13.5};
  c.Polygon(head, 3, kDarkGreen);
  // The shaft starts half a pixel inside the head's base at 7.5, so no gap shows between them.
  c.Fill(RECT{x0 + 7, 6, x0 + 14, 10}, kDarkGreen);
}

void DrawJumpArrow(ArtCanvas& c, int x0) {
  // A page with a bent arrow leaving it: jump from a word to its entry.
  c.Fill(RECT{x0 + 1, 3, x0 + 9, 14}, kWhite);
  c.Frame(RECT{x0 + 1, 3, x0 + 9, 14}, kInk);
  for (int y = 6; y < 13; y += 2) c.Fill(RECT{x0 + 3, y, x0 + 7, y + 1}, kTabGrey);
  // The two strokes nearly meet at the corner, where their round ends overlap and close the bend.
  c.Line(x0 + 5, 9, x0 + 5, 5, 2, kDarkGreen);
  c.Line(x0 + 5, 4.5, x0 + 11, 4.5, 2, kDarkGreen);
  const double head[] = {x0 + 10.5, 1.0, x0 + 15.0, 4.5, x0 + 10.5, 8.0};
  c.Polygon(head, 3, kDarkGreen);
}

void DrawPage(ArtCanvas& c, const RECT& r) {
  c.Fill(r, kWhite);
  c.Frame(r, kInk);
  // For a page in rows 1 to 10 the lines fall on 3, 5, 7 and 9; the bound keeps them off the frame
  // in row 10.
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    c.Fill(RECT{r.left + 2, y, r.right - 2, y + 1}, kTabGrey);
  }
}

void DrawCopy(ArtCanvas& c, int x0) {
  DrawPage(c, RECT{x0 + 1, 1, x0 + 10, 11});
  // Drawn second, so its white ground hides the corner of the first page and it appears in front.
  DrawPage(c, RECT{x0 + 6, 5, x0 + 15, 15});
}

void DrawPaste(ArtCanvas& c, int x0) {
  c.Fill(RECT{x0 + 2, 2, x0 + 12, 15}, RGB(170, 120, 60));
  c.Frame(RECT{x0 + 2, 2, x0 + 12, 15}, RGB(90, 60, 20));
  c.Fill(RECT{x0 + 5, 1, x0 + 9, 4}, kTabGrey);
  c.Frame(RECT{x0 + 5, 1, x0 + 9, 4}, kInk);
  DrawPage(c, RECT{x0 + 7, 6, x0 + 15, 15});
}

void DrawQuestion(ArtCanvas& c, int x0) {
  c.Disc(x0 + 8, 8, 7.5, kDarkGreen);
  c.Text(x0 + 4, 0, u"?", 16, FW_BOLD, kWhite);
}

// Each routine gets the left edge of its 16-pixel cell. Nothing clips to the cell, so a shape
// wider than that would paint into its neighbour.
Surface ToolButtons() {
  ArtCanvas c(80, 16, kToolGround);
  DrawBackArrow(c, 0);
  DrawJumpArrow(c, 16);
  DrawCopy(c, 32);
  DrawPaste(c, 48);
  DrawQuestion(c, 64);
  return c.Pixels();
}

// --- Check boxes of the MyWord list (139, 140): 14 x 14. ------------------

Surface CheckBox(bool ticked) {
  ArtCanvas c(14, 14, kWhite);
  c.Frame(RECT{0, 0, 14, 14}, kBlack);
  c.Frame(RECT{1, 1, 13, 13}, RGB(128, 128, 128));
  if (ticked) {
    // The strokes share the point (6, 10), where their round ends join without a notch.
    c.Line(3.5, 7.5, 6, 10, 2.2, kBlack);
    c.Line(6, 10, 10.5, 3.5, 2.2, kBlack);
  }
  return c.Pixels();
}

// --- Round picture buttons of the Lookup page (142-145): 19 x 19. ---------

void RoundGreenButton(ArtCanvas& c) {
  // The order matters, as each disc covers the one before: the full-size dark disc survives only
  // as a rim of 0.9 pixels around the green one. The lighter disc sits up and to the left, as if
  // lit from there.
  c.Disc(9.5, 9.5, 9.5, RGB(0, 30, 0));
  c.Disc(9.5, 9.5, 8.6, kButtonGreen);
  c.Disc(8.3, 7.6, 5.5, Mix(kButtonGreen, kWhite, 0.18));
  c.Ring(9.5, 9.5, 7.8, 8.6, Mix(kButtonGreen, kWhite, 0.45));
}

Surface ClearButton(bool pressed) {
  ArtCanvas c(19, 19, kDarkGreen);
  RoundGreenButton(c);
  // An eraser lying at a slant: a white body and a pink tip.
  const double body[] = {5.0, 11.0, 10.0, 5.0, 14.5, 8.5, 9.5, 14.5};
  c.Polygon(body, 4, kWhite);
  // Two corners are the body's own and the other two are the midpoints of its long sides, such as
  // (7.5, 8) between (5, 11) and (10, 5). The tip thus covers exactly the lower left half.
  const double tip[] = {5.0, 11.0, 7.5, 8.0, 12.0, 11.5, 9.5, 14.5};
  c.Polygon(tip, 4, RGB(245, 150, 170));
  c.Line(5.2, 11.0, 9.5, 14.3, 1.0, kInk);
  Surface s = c.Pixels();
  if (pressed) Darken(&s, kPressedShade);
  return s;
}

Surface SizeButton(bool pressed) {
  ArtCanvas c(19, 19, kDarkGreen);
  RoundGreenButton(c);
  c.Text(3, 6, u"a", 9, FW_BOLD, kWhite);
  c.Text(8, 2, u"A", 14, FW_BOLD, kWhite);
  Surface s = c.Pixels();
  if (pressed) Darken(&s, kPressedShade);
  return s;
}

// --- Banners along the left edge of the pages (148-150): 18 x 200. --------

// The label written up the strip, its foot at `foot` pixels from the bottom.
Surface Banner(std::u16string_view label, int foot, void (*picture)(ArtCanvas&)) {
  // Drawn lying down (200 wide, 18 high), then turned a quarter to the left.
  ArtCanvas lying(200, 18, kDarkGreen);
  // After the turn, x counts up from the bottom: a foot of 24 starts the label at row 175, leaving
  // the rows below for the picture.
  lying.Text(foot, 1, label, 15, FW_BOLD, kWhite);
  Surface upright = TurnLeft(lying.Pixels());
  if (picture) {
    // The picture routines need an ArtCanvas, while TurnLeft gives a bare Surface, so the turned
    // pixels are put into a canvas of the same size.
    ArtCanvas c(18, 200, kDarkGreen);
    c.Pixels() = upright;
    picture(c);
    return c.Pixels();
  }
  return upright;
}

void Magnifier(ArtCanvas& c) {
  // At the strip's foot, below the label.
  c.Ring(8.5, 186.5, 3.6, 5.6, kWhite);
  c.Disc(8.5, 186.5, 3.6, Mix(kDarkGreen, kLightGreen, 0.35));
  // Starts about 5.7 pixels from the centre, at the ring's outer rim of 5.6, so the handle's round
  // end overlaps the ring.
  c.Line(12.5, 190.5, 15.5, 194.5, 2.6, kWhite);
}

void CardStack(ArtCanvas& c) {
  // Goes from the back card to the front one, so nearer cards cover farther ones. Each step back
  // moves 2 right and 3 up; at i = 2 the right edge is 18, the full width of the strip, so a
  // fourth card would not fit.
  for (int i = 2; i >= 0; --i) {
    const RECT card{2 + 2 * i, 182 - 3 * i, 14 + 2 * i, 195 - 3 * i};
    c.Fill(card, kWhite);
    // The frame has the ground's colour and is what separates the white cards from one another.
    c.Frame(card, kDarkGreen);
  }
  c.Fill(RECT{4, 187, 12, 188}, kTabGrey);
  c.Fill(RECT{4, 190, 10, 191}, kTabGrey);
}

// --- The goal bar of the Preference dialog (152): 38 x 5. ------------------

Surface GoalBar() {
  ArtCanvas c(38, 5, kButtonGreen);
  // A lighter top row and a darker bottom row make the bar look raised; half way to white turns
  // RGB(30, 140, 30) into RGB(143, 198, 143).
  c.Fill(RECT{0, 0, 38, 1}, Mix(kButtonGreen, kWhite, 0.5));
  c.Fill(RECT{0, 4, 38, 5}, kDarkGreen);
  return c.Pixels();
}

// --- Round grey buttons of the study card (153-158): 20 x 20. -------------

enum class Symbol { kShuffle, kLeft, kRight };

Surface GreyButton(Symbol symbol, bool pressed) {
  ArtCanvas c(20, 20, kWhite);
  c.Disc(10, 10, 10, RGB(110, 110, 110));
  c.Disc(10, 10, 9, RGB(200, 200, 200));
  c.Disc(9, 8.5, 6, RGB(225, 225, 225));
  switch (symbol) {
    case Symbol::kShuffle: {
      c.Line(5, 6.5, 13, 13.5, 1.8, kInk);
      c.Line(5, 13.5, 13, 6.5, 1.8, kInk);
      const double up[] = {12.0, 4.0, 16.0, 5.0, 14.0, 9.0};
      const double down[] = {12.0, 16.0, 16.0, 15.0, 14.0, 11.0};
      c.Polygon(up, 3, kInk);
      c.Polygon(down, 3, kInk);
      break;
    }
    case Symbol::kLeft: {
      const double head[] = {4.5, 10.0, 10.0, 4.5, 10.0, 15.5};
      c.Polygon(head, 3, kInk);
      c.Fill(RECT{9, 8, 15, 12}, kInk);
      break;
    }
    case Symbol::kRight: {
      const double head[] = {15.5, 10.0, 10.0, 4.5, 10.0, 15.5};
      c.Polygon(head, 3, kInk);
      c.Fill(RECT{5, 8, 11, 12}, kInk);
      break;
    }
  }
  Surface s = c.Pixels();
  if (pressed) {
    // Darken the button, not the card around it.
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) {
        const double d = std::hypot(x + 0.5 - 10, y + 0.5 - 10);
        // The shade fades out over the outermost pixel to keep the rim smooth: at distance 9 or
        // less it is the full 0.35, at 9.6 it is 0.14, and from 10 on the pixel stays as it was.
        if (d < 10) s.SetPixel(x, y, Mix(s.Pixel(x, y), kBlack, kPressedShade * std::min(1.0, 10 - d)));
      }
    }
  }
  return s;
}

// --- Tab pictures of the Tips dialog (162, 163, 165). ---------------------

Surface TabPicture(std::u16string_view label, int width) {
  ArtCanvas c(width, 20, kWhite);
  c.Fill(RECT{0, 0, width, 20}, kDarkGreen);
  c.Frame(RECT{1, 1, width - 1, 20}, kWhite);
  // Repaints the frame's bottom row between its two sides, which leaves the tab open below.
  c.Fill(RECT{2, 19, width - 2, 20}, kDarkGreen);
  // Rounded top corners, as the tab strip draws its own.
  c.Set(0, 0, kWhite);
  c.Set(width - 1, 0, kWhite);
  // Measured with the same height and weight as the drawing below; otherwise the label would be
  // off centre.
  const int textWidth = c.TextWidth(label, 14, FW_BOLD);
  c.Text((width - textWidth) / 2, 3, label, 14, FW_BOLD, kWhite);
  return c.Pixels();
}

// --- The program's icon (128): an open book on green. ---------------------

Surface Icon() {
  ArtCanvas c(20, 20, kWhite);
  DrawIcon(c);
  return c.Pixels();
}

}  // namespace

// The coordinates are laid out for a square of 20 and multiplied by s: a canvas 40 wide gives s =
// 2 and a disc of radius 20. Only the width is consulted, so the canvas must be square.
void DrawIcon(ArtCanvas& c) {
  const double s = c.Width() / 20.0;
  c.Disc(10 * s, 10 * s, 10 * s, kDarkGreen);
  double left[] = {3.0, 6.0, 9.5, 7.0, 9.5, 15.5, 3.0, 14.5};
  double right[] = {10.5, 7.0, 17.0, 6.0, 17.0, 14.5, 10.5, 15.5};
  for (double& v : left) v *= s;
  for (double& v : right) v *= s;
  c.Polygon(left, 4, kWhite);
  c.Polygon(right, 4, kLightGreen);
  // Comes last, so that the spine lies over the inner edges of both pages.
  c.Line(10 * s, 7 * s, 10 * s, 15.5 * s, 1.0 * s, kDarkGreen);
}

// A number may occur once among the bitmaps and once among the icons, as 128 does; the icon flag
// tells them apart. Artgen names its arrays by kind and number, so a repeat within one kind would
// define the same array twice.
std::vector<Picture> DrawPictures() {
  std::vector<Picture> all;
  auto add = [&all](uint32_t id, Surface s) { all.push_back(Picture{id, false, std::move(s)}); };
  add(128, ToolButtons());
  add(139, CheckBox(false));
  add(140, CheckBox(true));
  add(142, ClearButton(false));
  add(143, ClearButton(true));
  add(144, SizeButton(false));
  add(145, SizeButton(true));
  add(148, Banner(u"Look Up", 24, Magnifier));
  add(149, Banner(u"Study", 28, CardStack));
  // With no picture at the foot, the label can start lower, 8 pixels from the bottom.
  add(150, Banner(u"MyWord", 8, nullptr));
  add(152, GoalBar());
  // The shuffle pair does not follow the others: 153 is the pressed state and 158 the normal one,
  // while the arrows have the normal state first.
  add(153, GreyButton(Symbol::kShuffle, true));
  add(154, GreyButton(Symbol::kLeft, false));
  add(155, GreyButton(Symbol::kLeft, true));
  add(156, GreyButton(Symbol::kRight, false));
  add(157, GreyButton(Symbol::kRight, true));
  add(158, GreyButton(Symbol::kShuffle, false));
  add(162, TabPicture(u"Lookup", 52));
  add(163, TabPicture(u"MyWord", 58));
  add(165, TabPicture(u"Study", 44));
  all.push_back(Picture{128, true, Icon()});
  return all;
}
