#pragma once
// Owning handles for what drawing code creates and must free: GdiHandle<T>
// deletes its pen, brush, font or bitmap with DeleteObject, MemoryDC its
// memory context with DeleteDC, each when it goes out of scope. They move,
// never copy, and convert to the raw handle, so they pass straight to the
// drawing calls. An object still selected into a context when its handle
// goes stays alive until that use ends (gdi_object.h), so the order in which
// a handle and a DCSaver leave a scope does not matter.

#include <utility>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/font.h"
#include "platform/gfx/gdi_object.h"

template <class T>
class GdiHandle {
 public:
  GdiHandle() = default;
  // Takes ownership of object (null allowed).
  explicit GdiHandle(T object) : object_(object) {}
  ~GdiHandle() { Reset(); }
  GdiHandle(GdiHandle&& other) noexcept : object_(other.Release()) {}
  GdiHandle& operator=(GdiHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  GdiHandle(const GdiHandle&) = delete;
  GdiHandle& operator=(const GdiHandle&) = delete;

  T Get() const { return object_; }
  operator T() const { return object_; }
  T operator->() const { return object_; }
  // Deletes the object held, if any, and holds object instead.
  void Reset(T object = nullptr) {
    if (object_) DeleteObject(object_);
    object_ = object;
  }
  // Gives the object up without deleting it.
  T Release() { return std::exchange(object_, nullptr); }

 private:
  T object_ = nullptr;
};

using PenHandle = GdiHandle<HPEN>;
using BrushHandle = GdiHandle<HBRUSH>;
using FontHandle = GdiHandle<HFONT>;
using BitmapHandle = GdiHandle<HBITMAP>;

// A memory context compatible with `like` (CreateCompatibleDC), deleted with
// the object. Null when it could not be made.
class MemoryDC {
 public:
  explicit MemoryDC(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~MemoryDC() {
    if (dc_) DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;

  HDC Get() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HDC dc_;
};
