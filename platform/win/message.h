#pragma once
// The message layer: the types every window procedure speaks and the
// synchronous send. It carries no drawing and no window management, so code
// that only talks to a window (the dictionary's page builder) can use it
// without a screen.

#include <cstdint>

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr UINT WM_USER = 1024;

// Anything that takes messages. Every window is one; a test may use a bare
// receiver that records what it is sent.
class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  virtual LRESULT ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

using HWND = MessageReceiver*;

// Synchronous call of the receiver's procedure. A null receiver gives 0.
inline LRESULT SendMessage(HWND to, UINT msg, WPARAM wParam, LPARAM lParam) {
  return to ? to->ReceiveMessage(msg, wParam, lParam) : 0;
}
