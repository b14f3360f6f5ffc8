#pragma once
// Scopes for drawing into a window. PaintScope is one paint: BeginPaint on
// construction, EndPaint on every way out; WindowDC is the window's context
// outside painting (GetDC ... ReleaseDC). Both save the context's state
// (DCSaver) once it is obtained and restore it before giving the context
// back, so what a handler selects never outlives it. A scope whose context
// could not be obtained holds null and gives nothing back.

#include <optional>

#include "platform/gfx/dc.h"
#include "platform/win/paint.h"

class PaintScope {
 public:
  explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {
    if (dc_) saver_.emplace(dc_);
  }
  ~PaintScope() {
    saver_.reset();
    if (dc_) EndPaint(hwnd_, &ps_);
  }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;

  HDC Dc() const { return dc_; }
  const PAINTSTRUCT& Info() const { return ps_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
  std::optional<DCSaver> saver_;
};

class WindowDC {
 public:
  explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {
    if (dc_) saver_.emplace(dc_);
  }
  ~WindowDC() {
    saver_.reset();
    if (dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;

  HDC Dc() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  std::optional<DCSaver> saver_;
};
