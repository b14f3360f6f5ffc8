#pragma once
// The program's pictures, each drawn by a function of its own from the
// palette of the pages. Resource numbers are the ones the pages load.

#include <cstdint>
#include <vector>

#include "platform/gfx/surface.h"

struct Picture {
  uint32_t id;
  bool icon;  // the program's icon rather than a bitmap
  Surface pixels;
};

// Every picture of the program, in resource order.
std::vector<Picture> DrawPictures();

class ArtCanvas;
// The program's icon, an open book on a green disc, drawn over the whole of
// a square canvas: its art is 20 x 20 pixels, scaled to the canvas's width.
void DrawIcon(ArtCanvas& c);

// The colour the tool-button images stand on; a bar of another colour
// replaces exactly this colour when it loads them.
constexpr COLORREF kToolGround = RGB(192, 192, 192);
