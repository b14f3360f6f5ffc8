/*
 * Keeps the clipboard in one static state that all the functions here share. A caller opens,
 * empties, sets and closes in turn; the calls after the open check only that the clipboard is
 * open, not which window is calling. With a bridge installed, opening pulls the desktop's text in,
 * and emptying or setting pushes the store's text out.
 */
#include "platform/sys/clipboard.h"

namespace {

struct ClipboardState {
  // Kept apart from owner because a null owner can hold the clipboard open too.
  bool open = false;
  HWND owner = nullptr;       // the window that has it open
  HWND lastEmptier = nullptr;  // the window that emptied it last
  std::optional<std::u16string> text;
  bool failOpen = false;
  bool failEmpty = false;
  ClipboardBridge* bridge = nullptr;
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

}  // namespace

bool OpenClipboard(HWND owner) {
  ClipboardState& s = State();
  // Both refusals come before any change, so a failed open leaves the present holder in place.
  if (s.failOpen) return false;
  if (s.open && s.owner != owner) return false;
  s.open = true;
  s.owner = owner;
  if (s.bridge) {
    if (std::optional<std::u16string> outside = s.bridge->Fetch()) s.text = std::move(outside);
  }
  return true;
}

bool CloseClipboard() {
  ClipboardState& s = State();
  if (!s.open) return false;
  s.open = false;
  s.owner = nullptr;
  return true;
}

bool EmptyClipboard() {
  ClipboardState& s = State();
  if (!s.open || s.failEmpty) return false;
  s.text.reset();
  s.lastEmptier = s.owner;
  if (s.bridge) s.bridge->Publish(s.text);
  return true;
}

bool SetClipboardText(std::u16string_view text) {
  ClipboardState& s = State();
  if (!s.open) return false;
  // Without a zero unit, find gives npos and substr then takes the whole text.
  const size_t end = text.find(u'\0');
  s.text = std::u16string(text.substr(0, end));
  if (s.bridge) s.bridge->Publish(s.text);
  return true;
}

std::optional<std::u16string> GetClipboardText() {
  const ClipboardState& s = State();
  if (!s.open) return std::nullopt;
  return s.text;
}

bool IsClipboardTextAvailable() { return State().text.has_value(); }

HWND GetOpenClipboardWindow() { return State().open ? State().owner : nullptr; }

HWND GetClipboardOwner() { return State().lastEmptier; }

std::optional<std::u16string> PeekClipboardText() { return State().text; }

void SetClipboardBridge(ClipboardBridge* bridge) { State().bridge = bridge; }

void SetClipboardFaults(bool failOpen, bool failEmpty) {
  State().failOpen = failOpen;
  State().failEmpty = failEmpty;
}

void ResetClipboard() { State() = ClipboardState(); }
