#pragma once
// Drawing objects: pens, brushes, fonts and bitmaps, handed around as
// pointers (HPEN, HBRUSH, HFONT, HBITMAP, or HGDIOBJ for any of them).
//
// Ownership: whoever creates an object deletes it with DeleteObject. Stock
// objects (GetStockObject) belong to the platform and DeleteObject ignores
// them. An object may be deleted while a device context still has it selected
// or remembers it in a saved state: it then stays alive until the last such
// use ends, so a context never draws with a freed object. The handle must not
// be used by the caller after DeleteObject.
//
// Everything here runs on the one user-interface thread.

#include <cstdint>

#include "platform/gfx/color.h"

class DeviceContext;

enum class GdiKind { kPen, kBrush, kFont, kBitmap };

class GdiObject {
 public:
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  GdiKind Kind() const { return kind_; }
  bool IsStock() const { return stock_; }

 protected:
  explicit GdiObject(GdiKind kind) : kind_(kind) {}
  virtual ~GdiObject() = default;

 private:
  friend class DeviceContext;
  friend class DCAccess;
  friend bool DeleteObject(GdiObject* object);
  friend GdiObject* GetStockObject(int which);
  void AddUse() { ++uses_; }
  void DropUse();  // deletes a pending object when its last use ends

  GdiKind kind_;
  bool stock_ = false;
  bool deletePending_ = false;
  int uses_ = 0;
};

using HGDIOBJ = GdiObject*;

// Pen styles. Every style but PS_NULL draws solid.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_NULL = 5;

class Pen : public GdiObject {
 public:
  Pen(int style, int width, COLORREF color)
      : GdiObject(GdiKind::kPen), style_(style), width_(width < 1 ? 1 : width),
        color_(color & 0xFFFFFF) {}
  int Style() const { return style_; }
  int Width() const { return width_; }  // at least 1
  COLORREF Color() const { return color_; }
  bool IsNull() const { return style_ == PS_NULL; }

 private:
  int style_;
  int width_;
  COLORREF color_;
};
using HPEN = Pen*;

class Brush : public GdiObject {
 public:
  explicit Brush(COLORREF color, bool hollow = false)
      : GdiObject(GdiKind::kBrush), color_(color & 0xFFFFFF), hollow_(hollow) {}
  COLORREF Color() const { return color_; }
  // A hollow brush paints nothing.
  bool IsHollow() const { return hollow_; }

 private:
  COLORREF color_;
  bool hollow_;
};
using HBRUSH = Brush*;

// Creates a pen; widths below 1 draw 1 pixel wide. Never null.
HPEN CreatePen(int style, int width, COLORREF color);
// Creates a solid brush. Never null.
HBRUSH CreateSolidBrush(COLORREF color);

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;   // RGB(192, 192, 192)
constexpr int GRAY_BRUSH = 2;     // RGB(128, 128, 128)
constexpr int DKGRAY_BRUSH = 3;   // RGB(64, 64, 64)
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;   // the device's system font (see font.h)
constexpr int DEFAULT_GUI_FONT = 17;
// The 1 x 1 bitmap every memory context starts with. Unlike other bitmaps it
// may be selected into any number of contexts at once.
constexpr int STOCK_BITMAP = 21;

// The stock object numbered which, or null for an unknown number.
HGDIOBJ GetStockObject(int which);

// Deletes an object made by one of the Create functions. Returns false for a
// null object; stock objects are left alone and give true.
bool DeleteObject(HGDIOBJ object);
