#pragma once
// Windows: C++ objects with a registered class name, a text, a style, a
// rectangle, a parent and an id.
//
// A window's behaviour has three layers. ReceiveMessage calls the object's
// WindowProc; a derived class looks the message up in its own table
// (MessageEntry, WINDOW_PROC_FROM_TABLE) and passes what it does not handle to
// its base class's WindowProc. Window::WindowProc hands the message to the
// class procedure registered under the window's class name ("STATIC",
// "BUTTON", ...), and the class procedure passes what it does not handle to
// DefWindowProc, the behaviour every window shares.
//
// Handles are pointers (HWND = MessageReceiver*). The window functions take
// any HWND and check it: a null handle, a receiver that is not a window or a
// window that no longer exists makes them fail harmlessly.
//
// Ownership: a window made by the CreateWindow function belongs to the window
// system and is deleted after DestroyWindow (once no message is being
// handled). A window object made by its owner (a member, a local) is
// destroyed with its owner, or earlier by DestroyWindow; the object itself
// then stays the owner's. A derived class whose handlers use its own members
// should call DestroyWindow(this) in its destructor, so that the messages of
// the destruction (its children's included) reach a whole object.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/region.h"
#include "platform/win/message.h"
#include "platform/win/window_defs.h"

class Window;

// The built-in behaviour of a window class. It receives every message the
// object's own procedures pass on and gives what it does not handle to
// DefWindowProc.
using ClassProc = LRESULT (*)(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);

// Registers (or replaces) the class procedure of a class name. False for an
// empty name or a null procedure.
bool RegisterWindowClass(std::u16string_view className, ClassProc proc);
// The procedure registered under className, or null.
ClassProc FindWindowClass(std::u16string_view className);

// State a class procedure keeps for one window (a button's check state).
class ClassState {
 public:
  virtual ~ClassState() = default;
};

// A window's vertical scroll bar (style WS_VSCROLL).
struct ScrollBarState {
  int min = 0;
  int max = 100;
  int page = 0;
  int pos = 0;
  int trackPos = 0;
  bool disableNoScroll = false;  // keep the bar, greyed, when nothing scrolls
};

// One row of a message table.
template <class T>
struct MessageEntry {
  UINT message;
  LRESULT (T::*handler)(WPARAM wParam, LPARAM lParam);
};

// Calls the handler of msg in table, if any, storing its result in *result.
// Returns false when the table does not hold msg.
template <class T, size_t N>
bool DispatchMessageTable(T* self, const MessageEntry<T> (&table)[N], UINT msg, WPARAM wParam,
                          LPARAM lParam, LRESULT* result) {
  for (const MessageEntry<T>& entry : table) {
    if (entry.message == msg) {
      *result = (self->*entry.handler)(wParam, lParam);
      return true;
    }
  }
  return false;
}

// Defines Class::WindowProc as its message table: a message in Class::kMessages
// goes to its handler, every other message to Base::WindowProc. The class
// declares both (`static const MessageEntry<Class> kMessages[];` and
// `LRESULT WindowProc(UINT, WPARAM, LPARAM) override;`); the table's
// definition must be seen first, so the line goes right after it:
//   const MessageEntry<Page> Page::kMessages[] = {
//       {WM_PAINT, &Page::OnPaint},
//   };
//   WINDOW_PROC_FROM_TABLE(Page, Window)
#define WINDOW_PROC_FROM_TABLE(Class, Base)                                                 \
  LRESULT Class::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {                       \
    LRESULT result = 0;                                                                     \
    if (DispatchMessageTable(this, kMessages, msg, wParam, lParam, &result)) return result; \
    return Base::WindowProc(msg, wParam, lParam);                                           \
  }

class Window : public MessageReceiver {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the window: class className (registered), text, style, rect in
  // the parent's client coordinates (screen coordinates without a parent),
  // parent and id. A window with a parent is a child whatever its style
  // says; a new child goes to the bottom of its siblings. The window gets
  // WM_CREATE (a result of -1 makes creation fail) and then WM_SIZE.
  // Fails for an unknown class, a parent that is not a live window, or an
  // object that already holds a window. Negative widths and heights count
  // as 0.
  virtual bool Create(std::u16string_view className, std::u16string_view text, uint32_t style,
                      const RECT& rect, HWND parent, int id);

  LRESULT ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // True between a successful Create and the window's destruction.
  bool Exists() const { return exists_; }

  // Read access for the window system, controls and tests.
  const std::u16string& ClassName() const { return className_; }
  const std::u16string& Text() const { return text_; }
  uint32_t Style() const { return style_; }
  int Id() const { return id_; }
  Window* Parent() const { return parent_; }
  // Children, topmost first.
  const std::vector<Window*>& Children() const { return children_; }
  // The window rectangle in the parent's client coordinates.
  const RECT& Rect() const { return rect_; }
  ScrollBarState& ScrollBar() { return scroll_; }
  HFONT Font() const { return font_; }

  // Per-class state, owned by the window and dropped with it.
  ClassState* GetClassState() const { return classState_.get(); }
  void SetClassState(std::unique_ptr<ClassState> state) { classState_ = std::move(state); }

 protected:
  // The object's procedure. Derived classes handle their messages and pass
  // the rest to their base's WindowProc; this one runs the class procedure.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  friend class WindowSystem;
  friend LRESULT DefWindowProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
  friend void ReplaceWindowText(Window* window, size_t start, size_t count,
                                std::u16string_view with);

  bool exists_ = false;
  bool systemOwned_ = false;
  uint64_t serial_ = 0;
  ClassProc classProc_ = nullptr;
  std::u16string className_;
  std::u16string text_;
  uint32_t style_ = 0;
  int id_ = 0;
  Window* parent_ = nullptr;
  std::vector<Window*> children_;
  RECT rect_;
  Region update_;            // client coordinates
  bool erasePending_ = false;
  bool frameDirty_ = false;  // border or scroll bar must be drawn again
  ScrollBarState scroll_;
  HFONT font_ = nullptr;
  std::unique_ptr<ClassState> classState_;
};

// The window behind a handle, or null when it is no live window.
Window* AsWindow(HWND hwnd);
// True when hwnd is a live window.
bool IsWindow(HWND hwnd);

// The behaviour every window shares: text, painting and erasing (nothing is
// drawn), the size and move messages after a position change, the frame
// (border and scroll bar), WM_CLOSE destroying the window. Returns 0 for
// messages it does not know.
LRESULT DefWindowProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// One row of a class procedure's message table. The handler gets the
// message as well, so that one function may serve several messages.
struct ClassMessageEntry {
  UINT message;
  ClassProc handler;
};

// A class procedure as its table: the handler of msg, or DefWindowProc for a
// message the table does not hold. The usual procedure is one line:
//   LRESULT EditProc(Window* w, UINT m, WPARAM wp, LPARAM lp) {
//     return DispatchClassMessage(kEditMessages, w, m, wp, lp);
//   }
template <size_t N>
LRESULT DispatchClassMessage(const ClassMessageEntry (&table)[N], Window* window, UINT msg,
                             WPARAM wParam, LPARAM lParam) {
  for (const ClassMessageEntry& entry : table) {
    if (entry.message == msg) return entry.handler(window, msg, wParam, lParam);
  }
  return DefWindowProc(window, msg, wParam, lParam);
}

// Creates a window that the window system owns (deleted after its
// destruction). Null on failure.
HWND CreateWindow(std::u16string_view className, std::u16string_view text, uint32_t style, int x,
                  int y, int width, int height, HWND parent, int id);
// Destroys the window and its children: WM_DESTROY to the window, then its
// children destroyed, then WM_NCDESTROY. Focus and capture inside it are
// dropped and what it covered is repainted. False for a dead handle.
bool DestroyWindow(HWND hwnd);

// Tree.
HWND GetParent(HWND hwnd);
// The first direct child with the id, or null.
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);
// GW_CHILD: the topmost child; GW_HWNDNEXT / GW_HWNDPREV: the sibling below /
// above; GW_HWNDFIRST / GW_HWNDLAST: the topmost / lowest sibling.
HWND GetWindow(HWND hwnd, UINT relation);
// True when child is a descendant of parent (at any depth).
bool IsChild(HWND parent, HWND child);

// Text (through WM_SETTEXT and WM_GETTEXT, so classes can follow changes).
bool SetWindowText(HWND hwnd, std::u16string_view text);
// Copies at most maxCount - 1 units and a terminator; returns the units copied.
int GetWindowText(HWND hwnd, char16_t* buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);
std::u16string GetWindowTextString(HWND hwnd);

// Style bits; setting them does not redraw.
uint32_t GetWindowStyle(HWND hwnd);
uint32_t SetWindowStyle(HWND hwnd, uint32_t style);

// Geometry. Client coordinates start at the client area's top-left corner,
// inside the border and left of the scroll bar.
bool GetClientRect(HWND hwnd, RECT* out);
// The window rectangle in screen coordinates.
bool GetWindowRect(HWND hwnd, RECT* out);
bool ClientToScreen(HWND hwnd, POINT* pt);
bool ScreenToClient(HWND hwnd, POINT* pt);

// Shows or hides (SW_ codes). Returns whether the window was visible before.
bool ShowWindow(HWND hwnd, int command);
// The window and all its ancestors have WS_VISIBLE.
bool IsWindowVisible(HWND hwnd);
// Moves, sizes and restacks (SWP_ flags; insertAfter HWND_TOP, HWND_BOTTOM or
// a sibling). Sends WM_WINDOWPOSCHANGED when something changed: with
// SWP_SHOWWINDOW / SWP_HIDEWINDOW set when the visibility changed.
bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint);
bool BringWindowToTop(HWND hwnd);

// Enabling. EnableWindow returns whether the window was disabled before.
bool EnableWindow(HWND hwnd, bool enable);
bool IsWindowEnabled(HWND hwnd);

// Replaces count units of the window's text at start by `with`, in place and
// without WM_SETTEXT: for a class procedure that edits its own text (EDIT),
// at a cost that follows the change rather than the text's length. start and
// count are cut to the text.
void ReplaceWindowText(Window* window, size_t start, size_t count, std::u16string_view with);

// WM_SETFONT without the message: the font controls draw their text with.
void SetWindowFont(HWND hwnd, HFONT font, bool redraw);
