/*
 * Keeps the registry of live windows, derives screen geometry and visible areas from the window
 * tree, and turns exposed areas into paint messages. Expose only records what is stale, in each
 * window's update region and its erase and frame flags; PaintPending later collects those windows
 * and has PaintFrame and PaintWindow send the messages. Both clipping and paint order rely on the
 * sibling lists running topmost first. Message handlers may destroy windows, so code that
 * continues after a send checks address and serial again.
 */
#include "platform/win/window_system.h"

#include <algorithm>

#include "platform/gfx/draw.h"
#include "platform/win/scroll_bar.h"

namespace {

// Painting rounds one idle step makes before it gives the host its turn; a
// window that invalidates itself while painting cannot hold the loop.
constexpr int kMaxPaintRounds = 64;

}  // namespace

WindowSystem& WindowSystem::Get() {
  // Never destroyed: window objects with static storage may outlive any
  // destruction order.
  static WindowSystem* instance = new WindowSystem();
  return *instance;
}

WindowSystem::WindowSystem() : screen_(kScreenWidth, kScreenHeight) { screen_.Fill(kDesktopColor); }

bool WindowSystem::IsLive(const Window* w) const {
  return w && live_.count(static_cast<const MessageReceiver*>(w)) != 0;
}

// An address can be reused by a later window, so a remembered pointer counts as live only if the
// serial matches too.
bool WindowSystem::IsLive(const Window* w, uint64_t serial) const {
  if (!w) return false;
  auto it = live_.find(static_cast<const MessageReceiver*>(w));
  return it != live_.end() && it->second.serial == serial;
}

Window* WindowSystem::Checked(HWND hwnd) const {
  if (!hwnd) return nullptr;
  auto it = live_.find(hwnd);
  return it == live_.end() ? nullptr : it->second.window;
}

void WindowSystem::Register(Window* w) {
  w->serial_ = nextSerial++;
  live_[static_cast<const MessageReceiver*>(w)] = LiveEntry{w, w->serial_};
}

void WindowSystem::Unregister(Window* w) { live_.erase(static_cast<const MessageReceiver*>(w)); }

void WindowSystem::EmptyGraveyard() {
  // While a dispatch or a modal loop is running, a caller further up the stack may still hold one
  // of these pointers.
  if (dispatchDepth > 0 || !modal.empty()) return;
  std::vector<Window*> dead;
  // Swapped out first, so a window buried by a destructor lands in the member list, not in the one
  // being walked, and waits for the next call.
  dead.swap(graveyard_);
  for (Window* w : dead) delete w;
}

// Returns the list itself, not a copy: changing its order changes the stacking.
std::vector<Window*>& WindowSystem::SiblingsOf(Window* w) {
  return w->parent_ ? w->parent_->children_ : topLevel_;
}

RECT WindowSystem::ScreenWindowRect(const Window* w) const {
  RECT r = w->rect_;
  if (w->parent_) {
    // A child's rectangle is relative to its parent's client area, so the offsets add up
    // recursively to the top level.
    RECT c = ScreenClientRect(w->parent_);
    OffsetRect(&r, c.left, c.top);
  }
  return r;
}

RECT WindowSystem::LocalClientRect(const Window* w) const {
  const int border = (w->style_ & WS_BORDER) ? kBorderWidth : 0;
  int width = (w->rect_.right - w->rect_.left) - 2 * border;
  const int height = (w->rect_.bottom - w->rect_.top) - 2 * border;
  if (ScrollBarShown(const_cast<Window*>(w))) width -= kScrollBarWidth;
  // A window smaller than its borders and scroll bar gets an empty client area rather than an
  // inverted one.
  return RECT{0, 0, std::max(0, width), std::max(0, height)};
}

RECT WindowSystem::ScreenClientRect(const Window* w) const {
  RECT outer = ScreenWindowRect(w);
  const int border = (w->style_ & WS_BORDER) ? kBorderWidth : 0;
  RECT local = LocalClientRect(w);
  const int left = outer.left + border;
  const int top = outer.top + border;
  return RECT{left, top, left + local.right, top + local.bottom};
}

bool WindowSystem::VisibleChain(const Window* w) const {
  for (; w; w = w->parent_) {
    if (!(w->style_ & WS_VISIBLE)) return false;
  }
  return true;
}

Region WindowSystem::VisibleWindowRegion(const Window* w) const {
  if (!IsLive(w) || !VisibleChain(w)) return Region();
  Region region(ScreenWindowRect(w));
  // At each level, subtract the visible siblings above, then clip to the parent's client area. A
  // top-level window at 0..100 both ways, with another above it covering x 50..150 over the same
  // rows, keeps x 0..50.
  for (const Window* cur = w; cur; cur = cur->parent_) {
    const std::vector<Window*>& siblings = cur->parent_ ? cur->parent_->children_ : topLevel_;
    for (const Window* s : siblings) {
      // The siblings from here on lie below and cover nothing.
      if (s == cur) break;
      if (s->style_ & WS_VISIBLE) region.SubtractRect(ScreenWindowRect(s));
    }
    if (cur->parent_) region.IntersectRect(ScreenClientRect(cur->parent_));
  }
  region.IntersectRect(screen_.Bounds());
  return region;
}

Region WindowSystem::VisibleClientRegion(const Window* w) const {
  Region region = VisibleWindowRegion(w);
  // Also the exit for a window that is no longer live, before anything reads its fields.
  if (region.IsEmpty()) return region;
  region.IntersectRect(ScreenClientRect(w));
  for (const Window* child : w->children_) {
    if (child->style_ & WS_VISIBLE) region.SubtractRect(ScreenWindowRect(child));
  }
  return region;
}

void WindowSystem::CollectPaintOrder(Window* w, std::vector<Window*>* out) {
  if (!(w->style_ & WS_VISIBLE)) return;
  out->push_back(w);
  // Lowest child first, so that what lies above is painted after what lies
  // below (the areas never overlap, but the order reads naturally).
  for (auto it = w->children_.rbegin(); it != w->children_.rend(); ++it) {
    CollectPaintOrder(*it, out);
  }
}

void WindowSystem::Expose(const Region& area) {
  if (area.IsEmpty()) return;
  std::vector<Window*> order;
  for (auto it = topLevel_.rbegin(); it != topLevel_.rend(); ++it) CollectPaintOrder(*it, &order);
  Region uncovered = area;
  for (Window* w : order) {
    Region client = VisibleClientRegion(w);
    client.Intersect(area);
    if (!client.IsEmpty()) {
      // The update region is kept in client coordinates: screen x 60 in a client area starting at
      // 50 is stored as 10.
      RECT origin = ScreenClientRect(w);
      client.Offset(-origin.left, -origin.top);
      w->update_.Union(client);
      w->erasePending_ = true;
    }
    Region frame = VisibleWindowRegion(w);
    frame.SubtractRect(ScreenClientRect(w));
    // A quick test against the bounding box; it can hit where the area itself does not, so the
    // exact intersection decides.
    if (frame.Intersects(area.Bounds())) {
      frame.Intersect(area);
      if (!frame.IsEmpty()) w->frameDirty_ = true;
    }
    // Children are clipped to their parents, so top-level rectangles alone account for all covered
    // desktop.
    if (!w->parent_) uncovered.SubtractRect(ScreenWindowRect(w));
  }
  uncovered.IntersectRect(screen_.Bounds());
  for (const RECT& r : uncovered.Rects()) screen_.FillRect(r, kDesktopColor);
}

bool WindowSystem::PaintPending() {
  bool paintedAny = false;
  for (int round = 0; round < kMaxPaintRounds; ++round) {
    // Rebuilt every round, because handlers may create, destroy, hide or restack windows.
    std::vector<Window*> order;
    for (auto it = topLevel_.rbegin(); it != topLevel_.rend(); ++it) {
      CollectPaintOrder(*it, &order);
    }
    std::vector<std::pair<Window*, uint64_t>> work;
    for (Window* w : order) {
      if (w->frameDirty_ || !w->update_.IsEmpty()) work.emplace_back(w, w->serial_);
    }
    if (work.empty()) break;
    for (auto [w, serial] : work) {
      // A handler run earlier in this round may have destroyed or hidden this window.
      if (!IsLive(w, serial) || !VisibleChain(w)) continue;
      if (w->frameDirty_) PaintFrame(w);
      // The frame handler may itself have destroyed the window.
      if (IsLive(w, serial) && !w->update_.IsEmpty()) PaintWindow(w);
    }
    paintedAny = true;
    // Messages posted while painting come before further painting.
    if (!queue_.empty()) break;
  }
  return paintedAny;
}

void WindowSystem::PaintWindow(Window* w) {
  const uint64_t serial = w->serial_;
  // If the counter is unchanged after the send, no BeginPaint took place during it.
  const uint64_t begun = beginPaints;
  SendMessage(w, WM_PAINT, 0, 0);
  // A paint handler that did not begin painting must not be asked forever.
  if (IsLive(w, serial) && beginPaints == begun) {
    w->update_.Clear();
    w->erasePending_ = false;
  }
}

void WindowSystem::PaintFrame(Window* w) {
  // Cleared before sending, so a frame marked dirty again by the handler is kept for the next
  // round.
  w->frameDirty_ = false;
  SendMessage(w, WM_NCPAINT, 0, 0);
}
