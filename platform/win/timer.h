#pragma once
// Window timers: WM_TIMER (wParam: the timer's id) to a window every so many
// milliseconds of the host's monotonic clock.
//
// The loop posts WM_TIMER when a timer is due and the queue is empty, one a
// timer however late it is, and then counts the next interval from that
// moment, so a loop that was busy gets no burst of them. Between inputs it
// waits for the host only until the next timer is due: with no timer it
// waits for input alone, so an idle program wakes for nothing.

#include <cstdint>

#include "platform/win/message.h"

using UINT_PTR = uintptr_t;

// Starts timer id of hwnd, or restarts it with the new interval: the first
// WM_TIMER comes elapseMs (at least 1) from now. Returns id; 0 (nothing
// started) for a dead handle or id 0.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
// Stops timer id of hwnd; a WM_TIMER already posted is still delivered.
// False when no such timer runs.
bool KillTimer(HWND hwnd, UINT_PTR id);
// Milliseconds of the running host's monotonic clock (the system's when no
// loop runs), the clock timers and double taps are measured by.
uint64_t GetTickCount64();

// For the loop (queue.cpp). Posts WM_TIMER for every timer due at now and
// schedules its next time; true when it posted any. Timers of dead windows
// are dropped.
bool PostDueTimers(uint64_t now);
// The time the next timer is due, or kNoDeadline (host.h) when none runs.
uint64_t NextTimerDue();
