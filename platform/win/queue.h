#pragma once
// The message queue and the message loop.
//
// There is one queue. The loop takes posted messages first, in the order
// they were posted; when the queue is empty it paints every invalid window,
// presents the screen to the host and takes the next input event from it.

#include "platform/win/message.h"

class Host;

// Appends a message for a live window. False for a null or dead handle or a
// receiver that is not a window (nothing is queued). A window destroyed
// before its message is taken never receives it.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Sends at once (there is only one thread) and returns true, or false for a
// dead window.
bool SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Sends msg to the window's children, topmost first. With deep, each child's
// own descendants are sent to (the same way) before the next sibling is.
// Windows destroyed or added during the walk are skipped.
void SendMessageToDescendants(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool deep);
// Posts WM_QUIT: the loops end with exitCode.
void PostQuitMessage(int exitCode);

// Handles every posted message and paints every invalid window, then
// returns; takes no input. For tests and for painting at once.
void ProcessPendingMessages();

// Runs the loop with the host until WM_QUIT or the host's end of input.
// Returns WM_QUIT's exit code, or 0 when the input ended.
int RunMessageLoop(Host* host);
// The host of the running loop, or null.
Host* CurrentHost();
// Makes host the one modal loops take input from without running a loop
// (tests answer a message box this way). Null clears it.
void SetCurrentHost(Host* host);

// Runs a nested loop for window (a dialog or message box) until
// EndModalLoop(window, result) and returns that result. Input keeps coming
// from the current host. Returns 0 when the window dies, the host's input
// ends or WM_QUIT arrives first (WM_QUIT is then posted again for the outer
// loop). -1 for a dead window or no host.
int RunModalLoop(HWND window);
// Ends the innermost modal loop of window with result. False when none runs.
bool EndModalLoop(HWND window, int result);
