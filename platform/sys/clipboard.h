#pragma once
// The clipboard: one process-wide store of Unicode text (CF_UNICODETEXT),
// used with the open / empty / set / close discipline of the device.
//
// A window opens the clipboard, which then belongs to it until it closes it;
// while it is open, another owner cannot open it. Reading and writing need it
// open. A host may bridge the store to the desktop's clipboard
// (SetClipboardBridge), and tests can make opening or emptying fail
// (SetClipboardFaults) to reach the callers' failure messages.

#include <optional>
#include <string>
#include <string_view>

#include "platform/win/message.h"

constexpr UINT CF_UNICODETEXT = 13;

// Opens the clipboard for owner (a null owner is allowed, as on the device).
// False while it is open for another caller, or when a fault is set. Opening
// twice by the same owner succeeds.
[[nodiscard]] bool OpenClipboard(HWND owner);
// Closes it; false when it was not open.
bool CloseClipboard();
// Removes every format and makes the caller the clipboard's owner. False when
// the clipboard is not open, or when a fault is set.
[[nodiscard]] bool EmptyClipboard();
// Puts text on the clipboard as Unicode text. False when it is not open. The
// text is stored up to its first zero unit.
[[nodiscard]] bool SetClipboardText(std::u16string_view text);
// The clipboard's Unicode text, or nothing when it holds none. Needs it open;
// returns nothing otherwise.
std::optional<std::u16string> GetClipboardText();
// True when the clipboard holds Unicode text (open or not).
bool IsClipboardTextAvailable();
// The window that has the clipboard open (null when it is closed, or open
// for a null owner).
HWND GetOpenClipboardWindow();
// The window that last emptied the clipboard while it had it open; null
// before any empty and after a reset.
HWND GetClipboardOwner();
// The text on the clipboard without opening it, for tests and the headless
// host's state report. Nothing when it holds none.
std::optional<std::u16string> PeekClipboardText();

// A host's link to the desktop clipboard. Publish is called with every text
// set on the clipboard (and with nothing when it is emptied); Fetch is asked
// when the clipboard is opened, and a text it returns replaces the store.
class ClipboardBridge {
 public:
  virtual ~ClipboardBridge() = default;
  virtual void Publish(const std::optional<std::u16string>& text) = 0;
  virtual std::optional<std::u16string> Fetch() = 0;
};
// Installs a bridge (null removes it). The caller keeps ownership.
void SetClipboardBridge(ClipboardBridge* bridge);

// Test seams: make the next opens, or empties, fail until cleared.
void SetClipboardFaults(bool failOpen, bool failEmpty);
// Closes the clipboard, clears its text, the faults and the bridge.
void ResetClipboard();
