/*
 * Creates, changes and destroys drawing contexts, and keeps count of the objects they hold. A pen,
 * brush or font counts as one use in the current state and one in each saved copy, so selecting,
 * saving, restoring and destroying must add and drop uses in step; the bitmap is held outside the
 * state and counted separately. A change to the visible region, selected bitmap or application
 * clip marks the cached effective clip as stale, and EffectiveClip rebuilds it when next asked.
 * NewContext registers a serial for the context and Destroy removes it, which lets DCSaver
 * recognise a context that has gone.
 */
#include "platform/gfx/dc.h"

#include <unordered_map>

namespace {

// The application clip that "excludes" start from when there is none yet.
constexpr RECT kUnlimited{-(1 << 29), -(1 << 29), 1 << 29, 1 << 29};

void AddUses(const DCState& s, void (*add)(GdiObject*)) {
  add(s.pen);
  add(s.brush);
  add(s.font);
}

}  // namespace

// The implementation's way into a context's private state.
class DCAccess {
 public:
  static DCState& State(HDC hdc) { return hdc->state_; }
  static std::vector<DCState>& Saved(HDC hdc) { return hdc->saved_; }
  static void ClipChanged(HDC hdc) { hdc->effectiveValid_ = false; }
  static void AddUse(GdiObject* o) {
    if (o) o->AddUse();
  }
  static void DropUse(GdiObject* o) {
    if (o) o->DropUse();
  }
  static bool SelectBitmap(HDC hdc, HBITMAP bitmap, HBITMAP* previous);
  static void Destroy(HDC hdc);
  static HDC NewContext();
};

DeviceContext::DeviceContext() {
  state_.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  state_.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  state_.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  AddUses(state_, &DCAccess::AddUse);
}

// Drops one use for the current state and one for each saved state, matching what the constructor
// and SaveDC added. The bitmap's link back to this context is cleared before its use is dropped,
// since that may be the last use.
DeviceContext::~DeviceContext() {
  AddUses(state_, &DCAccess::DropUse);
  for (const DCState& s : saved_) AddUses(s, &DCAccess::DropUse);
  if (bitmap_) {
    if (bitmap_->selectedInto_ == this) bitmap_->selectedInto_ = nullptr;
    DCAccess::DropUse(bitmap_);
  }
}

void DeviceContext::SetVisibleRegion(const Region& visible) {
  visible_ = visible;
  if (target_) visible_.IntersectRect(target_->Bounds());
  effectiveValid_ = false;
}

// Combines the visible region, the target's bounds and, if one is set, the application clip.
// Without a target the result is empty, so nothing can be drawn. The reference is to the cached
// region, so its contents change when the clip is rebuilt.
const Region& DeviceContext::EffectiveClip() const {
  if (!effectiveValid_) {
    effective_ = visible_;
    if (target_) {
      effective_.IntersectRect(target_->Bounds());
    } else {
      effective_.Clear();
    }
    if (state_.appClipped) effective_.Intersect(state_.appClip);
    effectiveValid_ = true;
  }
  return effective_;
}

namespace {

// Every live context and its serial: DCSaver asks whether its context is
// still the one it saved, since a deleted context's address may be reused.
std::unordered_map<const DeviceContext*, uint64_t>& LiveContexts() {
  static std::unordered_map<const DeviceContext*, uint64_t> live;
  return live;
}

}  // namespace

HDC DCAccess::NewContext() {
  // Serials start at 1, which leaves 0 free for DCSerial to mean no live context.
  static uint64_t nextSerial = 0;
  HDC hdc = new DeviceContext();
  LiveContexts()[hdc] = ++nextSerial;
  return hdc;
}

uint64_t DCSerial(HDC hdc) {
  const auto found = LiveContexts().find(hdc);
  return found == LiveContexts().end() ? 0 : found->second;
}

HDC CreateSurfaceDC(Surface* target, POINT origin, const Region& visible) {
  if (!target) return nullptr;
  HDC hdc = DCAccess::NewContext();
  // The target must be set before SetVisibleRegion, which cuts the region to the target's bounds
  // only when there is one.
  hdc->target_ = target;
  hdc->origin_ = origin;
  hdc->SetVisibleRegion(visible);
  return hdc;
}

HDC CreateCompatibleDC(HDC /*like*/) {
  HDC hdc = DCAccess::NewContext();
  hdc->memory_ = true;
  HBITMAP placeholder = static_cast<HBITMAP>(GetStockObject(STOCK_BITMAP));
  DCAccess::SelectBitmap(hdc, placeholder, nullptr);
  return hdc;
}

bool DCAccess::SelectBitmap(HDC hdc, HBITMAP bitmap, HBITMAP* previous) {
  if (!hdc->memory_ || !bitmap) return false;
  // Stock bitmaps may sit in several contexts at once, so they record no owner; another bitmap
  // belongs to one context at a time. On refusal *previous is left as it was.
  if (!bitmap->IsStock() && bitmap->selectedInto_ && bitmap->selectedInto_ != hdc) return false;
  HBITMAP old = hdc->bitmap_;
  if (previous) *previous = old;
  if (old == bitmap) return true;
  AddUse(bitmap);
  if (!bitmap->IsStock()) bitmap->selectedInto_ = hdc;
  hdc->bitmap_ = bitmap;
  hdc->target_ = &bitmap->Pixels();
  hdc->visible_ = Region(bitmap->Pixels().Bounds());
  hdc->effectiveValid_ = false;
  if (old) {
    if (old->selectedInto_ == hdc) old->selectedInto_ = nullptr;
    DropUse(old);
  }
  return true;
}

void DCAccess::Destroy(HDC hdc) {
  // Unregistered before the memory is freed, because a new context may get the same address.
  LiveContexts().erase(hdc);
  delete hdc;
}

bool DeleteDC(HDC hdc) {
  if (!hdc) return false;
  DCAccess::Destroy(hdc);
  return true;
}

int SaveDC(HDC hdc) {
  if (!hdc) return 0;
  auto& saved = DCAccess::Saved(hdc);
  if (static_cast<int>(saved.size()) >= kMaxSavedStates) return 0;
  const DCState& s = DCAccess::State(hdc);
  saved.push_back(s);
  AddUses(s, &DCAccess::AddUse);
  return static_cast<int>(saved.size());
}

bool RestoreDC(HDC hdc, int level) {
  if (!hdc || level == 0) return false;
  auto& saved = DCAccess::Saved(hdc);
  const int depth = static_cast<int>(saved.size());
  // With three saved states, -1 gives 3 + 1 - 1 = 3, the newest, and -3 gives 1, the oldest; -4
  // gives 0 and is refused before anything is popped.
  const int target = level > 0 ? level : depth + 1 + level;  // the level to restore
  if (target < 1 || target > depth) return false;
  // Drop the states above the one restored.
  while (static_cast<int>(saved.size()) > target) {
    AddUses(saved.back(), &DCAccess::DropUse);
    saved.pop_back();
  }
  DCState& s = DCAccess::State(hdc);
  DCState restored = std::move(saved.back());
  saved.pop_back();
  // The restored state's uses were counted when it was saved; the current
  // state's are let go after the swap, so an object in both stays alive.
  std::swap(s, restored);
  AddUses(restored, &DCAccess::DropUse);
  // The application clip came back with the state; the visible region isn't saved and stays as it
  // is now.
  DCAccess::ClipChanged(hdc);
  return true;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  if (!hdc) return CLR_INVALID;
  COLORREF old = DCAccess::State(hdc).textColor;
  // The high byte is cleared, so a stored colour can't be mistaken for CLR_INVALID.
  DCAccess::State(hdc).textColor = color & 0xFFFFFF;
  return old;
}

COLORREF GetTextColor(HDC hdc) { return hdc ? hdc->State().textColor : CLR_INVALID; }

COLORREF SetBkColor(HDC hdc, COLORREF color) {
  if (!hdc) return CLR_INVALID;
  COLORREF old = DCAccess::State(hdc).bkColor;
  DCAccess::State(hdc).bkColor = color & 0xFFFFFF;
  return old;
}

COLORREF GetBkColor(HDC hdc) { return hdc ? hdc->State().bkColor : CLR_INVALID; }

int SetBkMode(HDC hdc, int mode) {
  if (!hdc || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int old = DCAccess::State(hdc).bkMode;
  DCAccess::State(hdc).bkMode = mode;
  return old;
}

int GetBkMode(HDC hdc) { return hdc ? hdc->State().bkMode : 0; }

namespace {

// Puts the object in the slot and moves one use from the old object to the new. Selecting what is
// already there changes no counts.
template <typename T>
HGDIOBJ Swap(T*& slot, T* object) {
  T* old = slot;
  if (old == object) return old;
  DCAccess::AddUse(object);
  slot = object;
  DCAccess::DropUse(old);
  return old;
}

}  // namespace

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  if (!hdc || !object) return nullptr;
  DCState& s = DCAccess::State(hdc);
  switch (object->Kind()) {
    case GdiKind::kPen: return Swap(s.pen, static_cast<HPEN>(object));
    case GdiKind::kBrush: return Swap(s.brush, static_cast<HBRUSH>(object));
    case GdiKind::kFont: return Swap(s.font, static_cast<HFONT>(object));
    case GdiKind::kBitmap: {
      HBITMAP previous = nullptr;
      if (!DCAccess::SelectBitmap(hdc, static_cast<HBITMAP>(object), &previous)) return nullptr;
      return previous;
    }
  }
  return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, int kind) {
  if (!hdc) return nullptr;
  switch (kind) {
    case OBJ_PEN: return hdc->State().pen;
    case OBJ_BRUSH: return hdc->State().brush;
    case OBJ_FONT: return hdc->State().font;
    case OBJ_BITMAP: return hdc->SelectedBitmap();
    default: return nullptr;
  }
}

namespace {

RECT ToSurface(HDC hdc, int left, int top, int right, int bottom) {
  RECT r{left, top, right, bottom};
  OffsetRect(&r, hdc->Origin().x, hdc->Origin().y);
  return r;
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  if (!hdc) return ERROR_REGION;
  DCState& s = DCAccess::State(hdc);
  const RECT r = ToSurface(hdc, left, top, right, bottom);
  if (!s.appClipped) {
    // The rectangle is stored in surface pixels, so a later SetOrigin doesn't move the clip.
    s.appClip = Region(r);
    s.appClipped = true;
  } else {
    s.appClip.IntersectRect(r);
  }
  DCAccess::ClipChanged(hdc);
  return hdc->EffectiveClip().Kind();
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  if (!hdc) return ERROR_REGION;
  DCState& s = DCAccess::State(hdc);
  if (!s.appClipped) {
    // Subtracting needs a region to start from, and an unset application clip is empty. The limits
    // of 2^29 leave room in an int for adding offsets.
    s.appClip = Region(kUnlimited);
    s.appClipped = true;
  }
  s.appClip.SubtractRect(ToSurface(hdc, left, top, right, bottom));
  DCAccess::ClipChanged(hdc);
  return hdc->EffectiveClip().Kind();
}

int ResetClip(HDC hdc) {
  if (!hdc) return ERROR_REGION;
  DCState& s = DCAccess::State(hdc);
  s.appClipped = false;
  s.appClip.Clear();
  DCAccess::ClipChanged(hdc);
  return hdc->EffectiveClip().Kind();
}

int GetClipBox(HDC hdc, RECT* out) {
  if (!hdc || !out) return ERROR_REGION;
  const Region& clip = hdc->EffectiveClip();
  *out = clip.Bounds();
  // With origin (100, 50), surface bounds 100, 50, 140, 70 come out as 0, 0, 40, 20. An empty
  // clip's bounds aren't shifted.
  if (!clip.IsEmpty()) OffsetRect(out, -hdc->Origin().x, -hdc->Origin().y);
  return clip.Kind();
}

bool PtVisible(HDC hdc, int x, int y) {
  if (!hdc) return false;
  return hdc->EffectiveClip().Contains(POINT{x + hdc->Origin().x, y + hdc->Origin().y});
}

bool RectVisible(HDC hdc, const RECT* r) {
  if (!hdc || !r) return false;
  return hdc->EffectiveClip().Intersects(ToSurface(hdc, r->left, r->top, r->right, r->bottom));
}
