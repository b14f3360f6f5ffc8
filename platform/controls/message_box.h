#pragma once
// The message box: a modal box with a caption, a text and an OK button, or
// OK and Cancel buttons (MB_OKCANCEL, style value 1), centred on the screen
// above every other window.
//
// While it shows, the other top-level windows are disabled, and a nested
// loop takes input from the current host (queue.h), so a script or a test
// answers it with a tap. RETURN answers OK and ESCAPE Cancel (OK when there
// is no Cancel button). Afterwards the windows are enabled again and the
// focus goes back where it was.

#include <string_view>

#include "platform/controls/controls.h"
#include "platform/win/message.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_TYPEMASK = 0xF;

inline constexpr char16_t kMessageBoxClass[] = u"MessageBox";
// Ids of the box's buttons: the answers.
constexpr int kMessageBoxOk = IDOK;
constexpr int kMessageBoxCancel = IDCANCEL;

// Shows the box and returns IDOK or IDCANCEL. An empty caption shows
// "Error". Returns 0 when the box cannot run: no host, or the input ended
// or the program was asked to quit before an answer (no button was chosen).
int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type);
