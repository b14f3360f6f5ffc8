#pragma once
// The window system's state: live windows, top-level windows, the queue,
// focus, capture, the screen and the running loops. Internal to the window
// layer; programs use the functions of window.h, queue.h, paint.h and input.h.

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gfx/region.h"
#include "platform/gfx/surface.h"
#include "platform/win/window.h"

class Host;

struct QueuedMessage {
  Window* window;
  uint64_t serial;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

struct ModalFrame {
  Window* window;
  uint64_t serial;
  bool ended = false;
  int result = 0;
};

// Scroll bar dragging in progress (the pen went down on a window's bar).
struct ScrollTrack {
  Window* window = nullptr;
  uint64_t serial = 0;
  int part = 0;        // kPart... in scroll_bar.cpp
  int grabOffset = 0;  // pen y minus thumb top, for the thumb
};

class WindowSystem {
 public:
  static WindowSystem& Get();

  // Live windows by address, with the serial their life started with.
  bool IsLive(const Window* w) const;
  bool IsLive(const Window* w, uint64_t serial) const;
  Window* Checked(HWND hwnd) const;

  void Register(Window* w);
  void Unregister(Window* w);
  void Bury(Window* w) { graveyard_.push_back(w); }
  // Deletes destroyed system-owned windows; only outside any dispatch.
  void EmptyGraveyard();

  // Top-level windows, topmost first.
  std::vector<Window*>& TopLevel() { return topLevel_; }
  std::vector<Window*>& SiblingsOf(Window* w);

  // Geometry helpers.
  RECT ScreenWindowRect(const Window* w) const;
  RECT ScreenClientRect(const Window* w) const;
  RECT LocalClientRect(const Window* w) const;
  bool VisibleChain(const Window* w) const;
  Region VisibleWindowRegion(const Window* w) const;
  Region VisibleClientRegion(const Window* w) const;
  // Everything whose pixels lie in area (screen coordinates) must be painted
  // again: the windows that own them are invalidated with erase and the
  // uncovered desktop is filled at once.
  void Expose(const Region& area);

  // Changes that need Window's private parts.
  void DestroyWindowTree(Window* w);
  uint32_t SetStyle(Window* w, uint32_t style);
  void ChangeVisibility(Window* w, bool show);
  bool Reposition(Window* w, HWND insertAfter, int x, int y, int width, int height, UINT flags);
  bool ChangeEnabled(Window* w, bool enable);
  static void MarkSystemOwned(Window* w) { w->systemOwned_ = true; }
  static uint64_t SerialOf(const Window* w) { return w->serial_; }
  static bool& FrameDirty(Window* w) { return w->frameDirty_; }
  static Region& UpdateRegion(Window* w) { return w->update_; }
  static bool& ErasePending(Window* w) { return w->erasePending_; }

  // Painting.
  bool PaintPending();
  void PaintWindow(Window* w);
  void PaintFrame(Window* w);

  Surface& Screen() { return screen_; }

  std::deque<QueuedMessage>& Queue() { return queue_; }
  bool quitPosted = false;
  int quitCode = 0;

  Window* focus = nullptr;
  Window* capture = nullptr;
  ScrollTrack scrollTrack;
  uint8_t keyDown[256] = {};

  Host* host = nullptr;
  std::vector<ModalFrame> modal;
  uint64_t nextSerial = 1;
  int dispatchDepth = 0;
  uint64_t beginPaints = 0;  // BeginPaint calls so far

 private:
  WindowSystem();
  void CollectPaintOrder(Window* w, std::vector<Window*>* out);

  struct LiveEntry {
    Window* window;
    uint64_t serial;
  };
  // Keyed by the receiver's address, so a handle is checked before it is
  // ever used as an object.
  std::unordered_map<const MessageReceiver*, LiveEntry> live_;
  std::vector<Window*> topLevel_;
  std::vector<Window*> graveyard_;
  std::deque<QueuedMessage> queue_;
  Surface screen_;
};

// Frame drawing and scroll bar input (scroll_bar.cpp).
void DrawWindowFrame(Window* w);
void ScrollBarPenDown(Window* w, int screenX, int screenY);
void ScrollBarPenMove(int screenX, int screenY);
void ScrollBarPenUp(int screenX, int screenY);

// Colour of the screen where no window lies.
constexpr COLORREF kDesktopColor = RGB(0, 0, 0);
