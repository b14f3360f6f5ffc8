/*
 * Implements the life of a window: class lookup, creation, destruction, text, style, position,
 * stacking, visibility and the default answer to messages. Public functions first turn a handle
 * into a live Window and give up quietly if there is none; the state itself is changed by Window
 * and WindowSystem. A message goes through ReceiveMessage to the virtual WindowProc, then to the
 * class procedure, and from there usually to DefWindowProc. Handlers may destroy the window they
 * are called for, so code that sends a message and then goes on checks IsLive, often with the
 * window's serial.
 */
#include "platform/win/window.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"
#include "platform/win/window_system.h"

namespace {

// Built on first use and never freed, so classes can be registered or looked up while other static
// objects are being set up or torn down.
std::unordered_map<std::u16string, ClassProc>& ClassTable() {
  static auto* table = new std::unordered_map<std::u16string, ClassProc>();
  return *table;
}

// A window counts as part of its own subtree. The walk climbs parent links, so it works only while
// those are intact; a null w gives false.
bool InSubtree(const Window* root, const Window* w) {
  for (; w; w = w->Parent()) {
    if (w == root) return true;
  }
  return false;
}

// Focus, capture and scroll tracking inside w's subtree end.
void DropInputState(Window* w) {
  // Must run before the window is unlinked from its parent, since the subtree test climbs those
  // links. The scroll tracking is simply reset, without sending anything to the window.
  WindowSystem& ws = WindowSystem::Get();
  if (ws.focus && InSubtree(w, ws.focus)) SetFocus(nullptr);
  if (ws.capture && InSubtree(w, ws.capture)) ReleaseCapture();
  if (ws.scrollTrack.window && InSubtree(w, ws.scrollTrack.window)) ws.scrollTrack = {};
}

}  // namespace

bool RegisterWindowClass(std::u16string_view className, ClassProc proc) {
  if (className.empty() || !proc) return false;
  // Registering a name again replaces the procedure for windows created later. Existing windows
  // keep the one they copied at creation.
  ClassTable()[std::u16string(className)] = proc;
  return true;
}

ClassProc FindWindowClass(std::u16string_view className) {
  auto& table = ClassTable();
  auto it = table.find(std::u16string(className));
  return it == table.end() ? nullptr : it->second;
}

Window::Window() = default;

// By now the derived part of the object is gone, so WM_DESTROY reaches Window::WindowProc and not
// an override. A subclass that wants to see it must destroy the window in its own destructor.
Window::~Window() {
  if (exists_) DestroyWindow(this);
}

// Makes the window for this object. A window that already exists, an unknown class or a dead
// parent is refused before anything changes. After that, creation can still fail if a handler
// destroys the window or answers WM_CREATE with -1.
bool Window::Create(std::u16string_view className, std::u16string_view text, uint32_t style,
                    const RECT& rect, HWND parent, int id) {
  WindowSystem& ws = WindowSystem::Get();
  if (exists_) return false;
  ClassProc proc = FindWindowClass(className);
  if (!proc) return false;
  Window* p = nullptr;
  if (parent) {
    p = ws.Checked(parent);
    if (!p) return false;
    // Having a parent decides whether the window is a child, whatever bits the caller passed.
    style = (style | WS_CHILD) & ~WS_POPUP;
  } else {
    style &= ~WS_CHILD;
  }
  className_ = std::u16string(className);
  text_ = std::u16string(text);
  style_ = style;
  id_ = id;
  parent_ = p;
  // An inside-out rectangle becomes an empty one: left 10 and right 5 give right 10, a width of 0.
  rect_ = RECT{rect.left, rect.top, std::max(rect.right, rect.left),
               std::max(rect.bottom, rect.top)};
  classProc_ = proc;
  // Clears what an earlier life may have left, since an object can be created again after its
  // window was destroyed.
  scroll_ = ScrollBarState{};
  update_.Clear();
  erasePending_ = false;
  frameDirty_ = true;
  children_.clear();
  classState_.reset();
  font_ = nullptr;
  exists_ = true;
  // Registered and linked before WM_CREATE, so the handler can already use the handle, add
  // children and look up its parent.
  ws.Register(this);
  if (p) {
    p->children_.push_back(this);  // a new child goes to the bottom
  } else {
    ws.TopLevel().insert(ws.TopLevel().begin(), this);  // a new top-level window goes on top
  }
  // Read after Register. Together with the address it names this one life of the object, so the
  // checks below also notice a window that was destroyed and created again inside a handler.
  const uint64_t serial = serial_;

  CREATESTRUCT cs;
  cs.lpszName = text_.c_str();
  cs.lpszClass = className_.c_str();
  cs.style = style_;
  cs.x = rect_.left;
  cs.y = rect_.top;
  cs.cx = rect_.right - rect_.left;
  cs.cy = rect_.bottom - rect_.top;
  cs.hwndParent = p;
  cs.id = id;
  const LRESULT created = SendMessage(this, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs));
  if (!ws.IsLive(this, serial)) return false;
  if (created == -1) {
    DestroyWindow(this);
    return false;
  }
  RECT client = ws.LocalClientRect(this);
  // Sent for hidden windows too, so a layout done in WM_SIZE is ready before the window is first
  // shown.
  SendMessage(this, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  if (!ws.IsLive(this, serial)) return false;
  if (ws.VisibleChain(this)) ws.Expose(ws.VisibleWindowRegion(this));
  return true;
}

// The depth counts handlers that are still running, nested ones included, so both steps must stay
// paired. After WindowProc no member is touched, because the handler may have destroyed the
// window.
LRESULT Window::ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!exists_) return 0;
  WindowSystem& ws = WindowSystem::Get();
  ++ws.dispatchDepth;
  const LRESULT result = WindowProc(msg, wParam, lParam);
  --ws.dispatchDepth;
  return result;
}

LRESULT Window::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  return classProc_ ? classProc_(this, msg, wParam, lParam)
                    : DefWindowProc(this, msg, wParam, lParam);
}

Window* AsWindow(HWND hwnd) { return WindowSystem::Get().Checked(hwnd); }

bool IsWindow(HWND hwnd) { return AsWindow(hwnd) != nullptr; }

HWND CreateWindow(std::u16string_view className, std::u16string_view text, uint32_t style, int x,
                  int y, int width, int height, HWND parent, int id) {
  auto* w = new Window();
  // Marked before Create, so that a window destroyed by its own WM_CREATE handler is buried by
  // DestroyWindowTree.
  WindowSystem::MarkSystemOwned(w);
  if (!w->Create(className, text, style, RECT{x, y, x + width, y + height}, parent, id)) {
    // A window destroyed during its creation is already in the graveyard.
    if (WindowSystem::SerialOf(w) != 0) return nullptr;
    delete w;
    return nullptr;
  }
  return w;
}

// Takes down w and everything below it. WM_DESTROY goes to a parent before its children,
// WM_NCDESTROY to the children before the parent, which is still linked and alive while they go.
void WindowSystem::DestroyWindowTree(Window* w) {
  WindowSystem& ws = *this;
  const uint64_t serial = w->serial_;
  DropInputState(w);
  SendMessage(w, WM_DESTROY, 0, 0);
  // A copy, because destroying a child removes it from children_ and handlers may change the list
  // further. The test in the loop skips children that have died or moved to another parent since.
  std::vector<Window*> children = w->children_;
  for (Window* child : children) {
    if (ws.IsLive(child) && child->parent_ == w) DestroyWindowTree(child);
  }
  // A handler may have destroyed w already. The nested call then did the rest, and doing it twice
  // would bury the window twice.
  if (!ws.IsLive(w, serial)) return;
  std::vector<Window*>& siblings = ws.SiblingsOf(w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
  SendMessage(w, WM_NCDESTROY, 0, 0);
  // A modal loop running for this window has lost what it waits for, so its frame is marked as
  // ended. The serial keeps frames of an earlier window at the same address out of it.
  for (ModalFrame& frame : ws.modal) {
    if (frame.window == w && frame.serial == serial && !frame.ended) frame.ended = true;
  }
  w->exists_ = false;
  ws.Unregister(w);
  w->children_.clear();
  w->parent_ = nullptr;
  w->update_.Clear();
  // The class state stays until the object goes or is created again: a
  // class procedure may still be running for this window.
  if (w->systemOwned_) ws.Bury(w);
}

bool DestroyWindow(HWND hwnd) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return false;
  Region area;
  // The region must be taken while the window still has its place in the tree. It is exposed after
  // the destruction, so that what lay beneath gets painted.
  if (ws.VisibleChain(w)) area = ws.VisibleWindowRegion(w);
  ws.DestroyWindowTree(w);
  if (!area.IsEmpty()) ws.Expose(area);
  return true;
}

HWND GetParent(HWND hwnd) {
  Window* w = AsWindow(hwnd);
  return w ? w->Parent() : nullptr;
}

HWND GetDlgItem(HWND parent, int id) {
  Window* p = AsWindow(parent);
  if (!p) return nullptr;
  // Looks at direct children from top to bottom, so of two children with the same id the upper one
  // is returned.
  for (Window* child : p->Children()) {
    if (child->Id() == id) return child;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = AsWindow(hwnd);
  return w ? w->Id() : 0;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return nullptr;
  if (relation == GW_CHILD) return w->Children().empty() ? nullptr : w->Children().front();
  // Siblings are ordered from top to bottom: first is the topmost, next the one just below. Either
  // end of the list gives null.
  std::vector<Window*>& siblings = ws.SiblingsOf(w);
  auto it = std::find(siblings.begin(), siblings.end(), w);
  if (it == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

bool IsChild(HWND parent, HWND child) {
  Window* p = AsWindow(parent);
  Window* c = AsWindow(child);
  // InSubtree counts a window as part of itself, so equal handles are ruled out first. Descendants
  // at any depth qualify.
  if (!p || !c || p == c) return false;
  return InSubtree(p, c);
}

bool SetWindowText(HWND hwnd, std::u16string_view text) {
  if (!AsWindow(hwnd)) return false;
  // WM_SETTEXT takes a terminated string, which a view need not be. A zero character inside the
  // text therefore ends it.
  std::u16string copy(text);
  return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str())) != 0;
}

int GetWindowText(HWND hwnd, char16_t* buffer, int maxCount) {
  if (!AsWindow(hwnd) || !buffer || maxCount <= 0) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                      reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!AsWindow(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// Asks through messages, so a window that answers WM_GETTEXT itself is respected. One extra place
// holds the terminator, which the final resize cuts off. A dead handle gives an empty string.
std::u16string GetWindowTextString(HWND hwnd) {
  const int length = GetWindowTextLength(hwnd);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int got = GetWindowText(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return text;
}

uint32_t GetWindowStyle(HWND hwnd) {
  Window* w = AsWindow(hwnd);
  return w ? w->Style() : 0;
}

uint32_t SetWindowStyle(HWND hwnd, uint32_t style) {
  Window* w = AsWindow(hwnd);
  if (!w) return 0;
  return WindowSystem::Get().SetStyle(w, style);
}

uint32_t WindowSystem::SetStyle(Window* w, uint32_t style) {
  const uint32_t old = w->style_;
  // Visibility, enabling and being a child change only through their own
  // functions.
  const uint32_t kept = WS_VISIBLE | WS_DISABLED | WS_CHILD | WS_POPUP;
  // Example: a visible window given just WS_BORDER ends up with WS_VISIBLE and WS_BORDER. The kept
  // bits come from the old style, the others from the new one.
  w->style_ = (style & ~kept) | (old & kept);
  return old;
}

bool GetClientRect(HWND hwnd, RECT* out) {
  Window* w = AsWindow(hwnd);
  if (!w || !out) return false;
  *out = WindowSystem::Get().LocalClientRect(w);
  return true;
}

bool GetWindowRect(HWND hwnd, RECT* out) {
  Window* w = AsWindow(hwnd);
  if (!w || !out) return false;
  *out = WindowSystem::Get().ScreenWindowRect(w);
  return true;
}

bool ClientToScreen(HWND hwnd, POINT* pt) {
  Window* w = AsWindow(hwnd);
  if (!w || !pt) return false;
  // Client coordinates count from the client area's corner, so its screen position is added here
  // and subtracted in ScreenToClient.
  RECT c = WindowSystem::Get().ScreenClientRect(w);
  pt->x += c.left;
  pt->y += c.top;
  return true;
}

bool ScreenToClient(HWND hwnd, POINT* pt) {
  Window* w = AsWindow(hwnd);
  if (!w || !pt) return false;
  RECT c = WindowSystem::Get().ScreenClientRect(w);
  pt->x -= c.left;
  pt->y -= c.top;
  return true;
}

// Any command but SW_HIDE shows the window. The result is the former visibility, so false after a
// successful first show. Nothing is sent when the state already fits.
bool ShowWindow(HWND hwnd, int command) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return false;
  const bool was = (w->Style() & WS_VISIBLE) != 0;
  const bool want = command != SW_HIDE;
  if (was == want) return was;
  ws.ChangeVisibility(w, want);
  if (!ws.IsLive(w)) return was;
  WINDOWPOS pos;
  pos.hwnd = w;
  pos.x = w->Rect().left;
  pos.y = w->Rect().top;
  pos.cx = w->Rect().right - w->Rect().left;
  pos.cy = w->Rect().bottom - w->Rect().top;
  // Says that only the visibility changed, so the default handling sends neither WM_MOVE nor
  // WM_SIZE for it.
  pos.flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
              (want ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  SendMessage(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return was;
}

void WindowSystem::ChangeVisibility(Window* w, bool show) {
  const uint64_t serial = w->serial_;
  // Sent before the style bit changes, so the handler still sees the old state. It may destroy the
  // window, hence the check that follows.
  SendMessage(w, WM_SHOWWINDOW, show ? 1 : 0, 0);
  if (!IsLive(w, serial)) return;
  if (show) {
    w->style_ |= WS_VISIBLE;
    w->frameDirty_ = true;
    if (VisibleChain(w)) Expose(VisibleWindowRegion(w));
  } else {
    Region area;
    // Taken while the window is still visible, for once the bit is cleared it covers nothing. The
    // area is exposed after that, so that what is beneath it gets painted.
    if (VisibleChain(w)) area = VisibleWindowRegion(w);
    DropInputState(w);
    w->style_ &= ~WS_VISIBLE;
    if (!area.IsEmpty()) Expose(area);
  }
}

bool IsWindowVisible(HWND hwnd) {
  Window* w = AsWindow(hwnd);
  return w && WindowSystem::Get().VisibleChain(w);
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return false;
  return ws.Reposition(w, insertAfter, x, y, std::max(0, width), std::max(0, height), flags);
}

// Works out the new place, stacking and visibility, repaints what changed and reports with
// WM_WINDOWPOSCHANGED. A call that changes nothing sends nothing and still returns true.
bool WindowSystem::Reposition(Window* w, HWND insertAfter, int x, int y, int width, int height,
                              UINT flags) {
  const uint64_t serial = w->serial_;
  const RECT old = w->rect_;
  RECT next = old;
  if (!(flags & SWP_NOMOVE)) {
    // A move keeps the size. The size is applied next, measured from the corner that has already
    // moved.
    next = RECT{x, y, x + (old.right - old.left), y + (old.bottom - old.top)};
  }
  if (!(flags & SWP_NOSIZE)) {
    next.right = next.left + width;
    next.bottom = next.top + height;
  }
  const bool moved = next.left != old.left || next.top != old.top;
  const bool sized = (next.right - next.left) != (old.right - old.left) ||
                     (next.bottom - next.top) != (old.bottom - old.top);

  bool restacked = false;
  if (!(flags & SWP_NOZORDER)) {
    std::vector<Window*>& siblings = SiblingsOf(w);
    auto it = std::find(siblings.begin(), siblings.end(), w);
    if (it != siblings.end()) {
      // The window is taken out before its new index is worked out. Putting a after c in a, b, c
      // leaves b, c; c is at 1, so a goes in at 2. An insertAfter that is no sibling puts the
      // window back where it was. An index equal to the old one means the same order.
      const size_t before = static_cast<size_t>(it - siblings.begin());
      siblings.erase(it);
      size_t at = 0;
      if (insertAfter == HWND_BOTTOM) {
        at = siblings.size();
      } else if (insertAfter != HWND_TOP) {
        auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
        at = after == siblings.end() ? before : static_cast<size_t>(after - siblings.begin()) + 1;
      }
      siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), w);
      restacked = at != before;
    }
  }

  const bool visible = (w->style_ & WS_VISIBLE) != 0;
  const bool showing = (flags & SWP_SHOWWINDOW) && !visible;
  const bool hiding = (flags & SWP_HIDEWINDOW) && visible;

  Region area;
  // The area covered before the change. The area covered after it is added below, so both the
  // uncovered and the newly covered parts are painted.
  if (VisibleChain(w)) area = VisibleWindowRegion(w);
  w->rect_ = next;
  if (sized) w->frameDirty_ = true;
  if (showing || hiding) {
    SendMessage(w, WM_SHOWWINDOW, showing ? 1 : 0, 0);
    if (!IsLive(w, serial)) return true;
    if (showing) {
      w->style_ |= WS_VISIBLE;
      w->frameDirty_ = true;
    } else {
      DropInputState(w);
      w->style_ &= ~WS_VISIBLE;
    }
  }
  const bool changed = moved || sized || restacked || showing || hiding;
  if (changed && !(flags & SWP_NOREDRAW)) {
    if (VisibleChain(w)) area.Union(VisibleWindowRegion(w));
    if (!area.IsEmpty()) Expose(area);
  }
  if (!changed) return true;

  WINDOWPOS pos;
  pos.hwnd = w;
  pos.hwndInsertAfter = insertAfter;
  pos.x = next.left;
  pos.y = next.top;
  pos.cx = next.right - next.left;
  pos.cy = next.bottom - next.top;
  // The flags report what happened, not what was asked: a resize to the same size carries
  // SWP_NOSIZE, and so brings no WM_SIZE from the default handling.
  pos.flags = flags & ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  if (!restacked) pos.flags |= SWP_NOZORDER;
  if (showing) pos.flags |= SWP_SHOWWINDOW;
  if (hiding) pos.flags |= SWP_HIDEWINDOW;
  SendMessage(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(hwnd, HWND_TOP, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool EnableWindow(HWND hwnd, bool enable) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return false;
  return ws.ChangeEnabled(w, enable);
}

bool WindowSystem::ChangeEnabled(Window* w, bool enable) {
  const bool wasDisabled = (w->style_ & WS_DISABLED) != 0;
  // Already in the wanted state: nothing is sent. As in the other case, the result tells whether
  // the window was disabled before, not whether the call worked.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    w->style_ &= ~WS_DISABLED;
  } else {
    w->style_ |= WS_DISABLED;
    // A disabled window must not keep the focus, the capture or a scroll drag, nor may a window
    // inside it.
    DropInputState(w);
  }
  w->frameDirty_ = true;
  SendMessage(w, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
  Window* w = AsWindow(hwnd);
  // Looks at the window's own flag alone; a disabled parent does not count.
  return w && !(w->Style() & WS_DISABLED);
}

void SetWindowFont(HWND hwnd, HFONT font, bool redraw) {
  if (!AsWindow(hwnd)) return;
  SendMessage(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw ? 1 : 0);
}

namespace {

// What the wheel has turned a window by, short of a whole line: smooth
// scrolling sends fractions of a notch, and they add up where they land.
struct WheelRest {
  Window* window = nullptr;
  uint64_t serial = 0;
  int delta = 0;
};
// One rest serves the whole program, so turning the wheel over another window that scrolls
// discards what was left for this one.
WheelRest wheelRest;

// A window with a vertical scroll bar that has room to move scrolls
// kWheelLines lines a notch, through its own WM_VSCROLL; any other window
// passes the turn to its parent.
void WheelScroll(Window* w, int delta, WPARAM wParam, LPARAM lParam) {
  WindowSystem& ws = WindowSystem::Get();
  const ScrollBarState& bar = w->ScrollBar();
  // Positions 0 to 4 with a page of 10 give 5 > 10, false: everything is in view and the turn goes
  // to the parent.
  const bool scrolls = (w->Style() & WS_VSCROLL) && bar.max - bar.min + 1 > bar.page;
  if (!scrolls) {
    if (Window* parent = w->Parent()) SendMessage(parent, WM_MOUSEWHEEL, wParam, lParam);
    return;
  }
  const uint64_t serial = WindowSystem::SerialOf(w);
  // A change of direction also starts from zero, so the first step back is not eaten up by what
  // was left of the turn the other way.
  if (wheelRest.window != w || wheelRest.serial != serial || (wheelRest.delta < 0) != (delta < 0)) {
    wheelRest = WheelRest{w, serial, 0};
  }
  wheelRest.delta += delta;
  // Multiplied before dividing, so small steps are not lost, and cut toward zero in both
  // directions. At three lines a notch, a step of a sixth of a notch is half a line: the first
  // gives 0 lines and is kept, the second makes one line and empties the rest.
  const int lines = wheelRest.delta * kWheelLines / kWheelDelta;
  wheelRest.delta -= lines * kWheelDelta / kWheelLines;
  // A WM_VSCROLL handler may destroy the window, so that is checked before every line.
  for (int i = 0; i < std::abs(lines) && ws.IsLive(w, serial); ++i) {
    SendMessage(w, WM_VSCROLL, lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  }
}

}  // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = AsWindow(hwnd);
  return w ? DefWindowProc(w, msg, wParam, lParam) : 0;
}

void ReplaceWindowText(Window* w, size_t start, size_t count, std::u16string_view with) {
  if (!w) return;
  // Start and count are cut to the text: in a text of 6, start 4 with count 10 replaces the last 2
  // characters, and start 9 appends. No message is sent and nothing is repainted.
  start = std::min(start, w->text_.size());
  count = std::min(count, w->text_.size() - start);
  w->text_.replace(start, count, with);
}

LRESULT DefWindowProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!w) return 0;
  switch (msg) {
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      w->text_ = text ? std::u16string(text) : std::u16string();
      return 1;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // The terminator takes one of the wParam places: with 4 places for a text of 6, min(6, 3) =
      // 3 characters are copied and 3 is returned.
      const size_t n = std::min(w->text_.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(w->text_.data(), n, buffer);
      buffer[n] = u'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(w->text_.size());
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Draws nothing, but beginning the paint validates the window. Without it the area would
      // stay invalid and WM_PAINT would come again.
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 0;
    case WM_NCPAINT:
      DrawWindowFrame(w);
      return 0;
    // WM_MOVE and WM_SIZE after a change of position come from here, so a window that handles this
    // message without passing it on gets neither.
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      WindowSystem& ws = WindowSystem::Get();
      const uint64_t serial = w->serial_;
      if (!(pos->flags & SWP_NOMOVE)) {
        RECT c = ws.ScreenClientRect(w);
        // The position is relative to the parent's client area. For a top-level window the empty
        // rectangle leaves screen coordinates.
        RECT parentClient = w->parent_ ? ws.ScreenClientRect(w->parent_) : RECT{};
        SendMessage(w, WM_MOVE, 0, MAKELPARAM(c.left - parentClient.left, c.top - parentClient.top));
      }
      // The WM_MOVE handler may have destroyed the window, so it is checked again before its size
      // is read.
      if (!(pos->flags & SWP_NOSIZE) && ws.IsLive(w, serial)) {
        RECT c = ws.LocalClientRect(w);
        SendMessage(w, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
      }
      return 0;
    }
    case WM_CLOSE:
      // A window that wants to stay open handles WM_CLOSE itself and does not pass it on.
      DestroyWindow(w);
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == HTVSCROLL) ScrollBarPenDown(w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    case WM_KEYDOWN:
      // The keys only become scroll requests. Moving the content and the bar's position is left to
      // the window's WM_VSCROLL handler.
      if (w->style_ & WS_VSCROLL) {
        if (wParam == VK_HOME || wParam == VK_END) {
          SendMessage(w, WM_VSCROLL, wParam == VK_HOME ? SB_TOP : SB_BOTTOM, 0);
        } else if (wParam == VK_PRIOR || wParam == VK_NEXT) {
          SendMessage(w, WM_VSCROLL, wParam == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
        }
      }
      return 0;
    case WM_MOUSEWHEEL:
      WheelScroll(w, GET_WHEEL_DELTA_WPARAM(wParam), wParam, lParam);
      return 0;
    case WM_SETFONT:
      // Just the handle is stored, and nothing here frees a font, so it remains the caller's to
      // keep and release.
      w->font_ = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(w, nullptr, true);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(w->font_);
    default:
      return 0;
  }
}
