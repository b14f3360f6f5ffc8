/*
 * Makes drawing objects and decides when they are really freed. DeleteObject frees an unused
 * object at once but only marks one in use, and DropUse frees a marked object when its count
 * reaches zero. Stock objects never get the mark, because DeleteObject returns before setting it.
 */
#include "platform/gfx/gdi_object.h"

#include <array>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/font.h"

void GdiObject::DropUse() {
  if (uses_ > 0) --uses_;
  // Nothing may touch a member after this delete. With two uses and a delete pending, the first
  // call leaves 1 and the second frees the object.
  if (uses_ == 0 && deletePending_) delete this;
}

HPEN CreatePen(int style, int width, COLORREF color) { return new Pen(style, width, color); }

HBRUSH CreateSolidBrush(COLORREF color) { return new Brush(color); }

namespace {

HGDIOBJ MakeStock(int which) {
  switch (which) {
    case WHITE_BRUSH: return new Brush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return new Brush(RGB(192, 192, 192));
    case GRAY_BRUSH: return new Brush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return new Brush(RGB(64, 64, 64));
    case BLACK_BRUSH: return new Brush(RGB(0, 0, 0));
    case NULL_BRUSH: return new Brush(RGB(0, 0, 0), true);
    case WHITE_PEN: return new Pen(PS_SOLID, 1, RGB(255, 255, 255));
    case BLACK_PEN: return new Pen(PS_SOLID, 1, RGB(0, 0, 0));
    case NULL_PEN: return new Pen(PS_NULL, 1, RGB(0, 0, 0));
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT: return CreateFont(u"Tahoma", kSystemFontHeight, FW_NORMAL);
    case STOCK_BITMAP: return new Bitmap(1, 1);
    default: return nullptr;
  }
}

}  // namespace

HGDIOBJ GetStockObject(int which) {
  // Made on first use and kept for the life of the process.
  static std::array<HGDIOBJ, 32> stock{};
  // Records the attempt apart from the result, so a number MakeStock does not know, such as 9,
  // gives null without another try.
  static std::array<bool, 32> tried{};
  if (which < 0 || which >= static_cast<int>(stock.size())) return nullptr;
  if (!tried[which]) {
    tried[which] = true;
    stock[which] = MakeStock(which);
    if (stock[which]) stock[which]->stock_ = true;
  }
  return stock[which];
}

bool DeleteObject(HGDIOBJ object) {
  if (!object) return false;
  if (object->stock_) return true;
  if (object->uses_ > 0) {
    object->deletePending_ = true;  // freed when the last context lets go
    return true;
  }
  delete object;
  return true;
}
