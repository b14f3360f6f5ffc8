#pragma once
// Device contexts: where drawing goes and with what.
//
// A context draws onto a target surface: the screen (a window context, made by
// the window layer with CreateSurfaceDC) or the bitmap selected into a memory
// context (CreateCompatibleDC). Coordinates given to drawing calls are logical;
// the context adds its origin (a window's client origin on the screen) to get
// surface pixels.
//
// Clipping has two layers, both kept in surface coordinates:
//  - the visible region, set by the window layer (the window's visible part,
//    further limited to the update region while painting); application code
//    cannot widen it;
//  - the application clip (IntersectClipRect, ExcludeClipRect), saved and
//    restored with the rest of the state; "none" means no limit.
// Every pixel written lies in both and on the target surface.
//
// State: pen, brush, font, text colour, background colour, background mode,
// the application clip and the current position; SaveDC pushes all of it,
// RestoreDC pops it. A new context has BLACK_PEN, WHITE_BRUSH, SYSTEM_FONT,
// black text on a white, OPAQUE background and position (0, 0).
//
// Every function here accepts a null context and then does nothing, returning
// 0, false, null or CLR_INVALID.

#include <cstdint>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/color.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gdi_object.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/region.h"
#include "platform/gfx/surface.h"

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Saved states a context keeps at most; SaveDC fails beyond.
constexpr int kMaxSavedStates = 64;

struct DCState {
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  bool appClipped = false;  // false: no application clip
  Region appClip;           // surface coordinates
  POINT position;           // logical
};

class DeviceContext {
 public:
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // For the window layer.
  Surface* Target() const { return target_; }
  POINT Origin() const { return origin_; }
  void SetOrigin(POINT origin) { origin_ = origin; }
  // The visible region in surface coordinates; it is cut to the target.
  const Region& VisibleRegion() const { return visible_; }
  void SetVisibleRegion(const Region& visible);
  bool IsMemoryDC() const { return memory_; }

  // For the drawing code: the current state and the region every pixel must
  // lie in (visible region, application clip and target, surface coordinates).
  const DCState& State() const { return state_; }
  const Region& EffectiveClip() const;
  // Moves the current position (MoveToEx, LineTo).
  void SetPosition(POINT position) { state_.position = position; }
  // The selected bitmap of a memory context; null for a window context.
  HBITMAP SelectedBitmap() const { return bitmap_; }

 private:
  friend DeviceContext* CreateSurfaceDC(Surface*, POINT, const Region&);
  friend DeviceContext* CreateCompatibleDC(DeviceContext*);
  friend class DCAccess;  // the implementation's access to the state
  DeviceContext();

  Surface* target_ = nullptr;
  bool memory_ = false;
  HBITMAP bitmap_ = nullptr;
  POINT origin_;
  Region visible_;
  DCState state_;
  std::vector<DCState> saved_;
  mutable Region effective_;
  mutable bool effectiveValid_ = false;
};
using HDC = DeviceContext*;

// A context drawing onto *target (not owned; it must outlive the context),
// with logical (0, 0) at origin on the target and the given visible region
// (surface coordinates). Null for a null target. Delete with DeleteDC.
HDC CreateSurfaceDC(Surface* target, POINT origin, const Region& visible);
// A memory context; `like` may be null. It starts with a 1 x 1 placeholder
// bitmap selected; selecting a bitmap makes that bitmap the target, with the
// whole bitmap visible and the origin at its top-left corner.
HDC CreateCompatibleDC(HDC like);
// Deletes a context made by either function above; the objects it had
// selected are released (a bitmap can be selected elsewhere again).
bool DeleteDC(HDC hdc);

// Pushes the state; returns its level (1 for the first), 0 on failure.
int SaveDC(HDC hdc);
// Pops states down to and including level `saved` (> 0), or the |saved|-th
// most recent state (< 0). False when no such state exists; then nothing
// changes.
bool RestoreDC(HDC hdc, int saved);

// A number that names a live context for its whole life and is never reused;
// 0 for a null context or one that has been deleted.
uint64_t DCSerial(HDC hdc);

// Saves the state on construction and restores it on every way out. A
// context deleted first (EndPaint inside the saver's scope) is left alone.
class DCSaver {
 public:
  explicit DCSaver(HDC hdc) : hdc_(hdc), serial_(DCSerial(hdc)), level_(SaveDC(hdc)) {}
  ~DCSaver() {
    if (level_ > 0 && DCSerial(hdc_) == serial_) RestoreDC(hdc_, level_);
  }
  DCSaver(const DCSaver&) = delete;
  DCSaver& operator=(const DCSaver&) = delete;

 private:
  HDC hdc_;
  uint64_t serial_;
  int level_;
};

// Setters return the previous value.
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
// mode is OPAQUE or TRANSPARENT; another value fails and returns 0.
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

// Selects a pen, brush, font or (memory contexts only) bitmap and returns the
// previously selected object of the same kind. Null on failure: a null
// object, a bitmap on a window context, or a bitmap already selected into
// another context.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
inline HPEN SelectObject(HDC hdc, HPEN pen) {
  return static_cast<HPEN>(SelectObject(hdc, static_cast<HGDIOBJ>(pen)));
}
inline HBRUSH SelectObject(HDC hdc, HBRUSH brush) {
  return static_cast<HBRUSH>(SelectObject(hdc, static_cast<HGDIOBJ>(brush)));
}
inline HFONT SelectObject(HDC hdc, HFONT font) {
  return static_cast<HFONT>(SelectObject(hdc, static_cast<HGDIOBJ>(font)));
}
inline HBITMAP SelectObject(HDC hdc, HBITMAP bitmap) {
  return static_cast<HBITMAP>(SelectObject(hdc, static_cast<HGDIOBJ>(bitmap)));
}
// The selected object of a kind.
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;
HGDIOBJ GetCurrentObject(HDC hdc, int kind);

// Limits the application clip to (or removes from it) a logical rectangle.
// Return the kind of the resulting effective clip (region.h), ERROR_REGION
// for a null context.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// Removes the application clip.
int ResetClip(HDC hdc);
// The bounds of the effective clip in logical coordinates; returns its kind.
int GetClipBox(HDC hdc, RECT* out);
// True when some pixel of the logical point / rectangle is drawable.
bool PtVisible(HDC hdc, int x, int y);
bool RectVisible(HDC hdc, const RECT* r);
