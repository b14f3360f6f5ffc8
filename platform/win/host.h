#pragma once
// A host puts the screen somewhere a person (or a script) sees it and turns
// their input into events for the window system's message loop.
//
// The loop calls Present after every pending message has been handled and
// every invalid window painted, and then NextEvent for the next input.

#include <cstdint>

#include "platform/gfx/surface.h"

struct HostEvent {
  enum Kind {
    kPenDown,   // x, y: screen point
    kPenMove,
    kPenUp,
    kKeyDown,   // key: virtual key code
    kKeyUp,
    kChar,      // ch: one UTF-16 unit of character input
    kQuit,      // end the program
  };
  Kind kind = kQuit;
  int x = 0;
  int y = 0;
  uint32_t key = 0;
  char16_t ch = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // Shows the screen as it stands now.
  virtual void Present(const Surface& screen) = 0;
  // Waits for the next event. False when no more input will come (the
  // script has ended, the window was closed): the loop then ends.
  virtual bool NextEvent(HostEvent* event) = 0;
};
