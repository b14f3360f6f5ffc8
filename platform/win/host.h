#pragma once
// A host puts the screen somewhere a person (or a script) sees it and turns
// their input into events for the window system's message loop.
//
// The loop calls Present after every pending message has been handled and
// every invalid window painted, and then WaitEvent for the next input, with
// the time the next timer is due. A host whose clock is not the system's
// monotonic clock (the headless host's, moved by its script) says so in Now.

#include <cstdint>
#include <limits>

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
    kWheel,     // x, y: screen point under the pointer; delta: wheel turn,
                // kWheelDelta a notch, positive away from the user
    kTimeout,   // no input arrived before the deadline WaitEvent was given
  };
  Kind kind = kQuit;
  int x = 0;
  int y = 0;
  uint32_t key = 0;
  char16_t ch = 0;
  int delta = 0;
};

// One notch of a mouse wheel; smooth scrolling sends fractions of it.
constexpr int kWheelDelta = 120;
// A deadline that never comes: wait for input alone.
constexpr uint64_t kNoDeadline = std::numeric_limits<uint64_t>::max();

// Milliseconds of the system's monotonic clock.
uint64_t SystemMonotonicMs();

class Host {
 public:
  virtual ~Host() = default;
  // Shows the screen as it stands now.
  virtual void Present(const Surface& screen) = 0;
  // Waits for the next event. False when no more input will come (the
  // script has ended, the window was closed): the loop then ends.
  virtual bool NextEvent(HostEvent* event) = 0;
  // Waits for the next event until Now() reaches deadlineMs; an event of
  // kind kTimeout when the deadline came first. False as for NextEvent. A
  // host that cannot wait with a deadline waits for input alone (timers
  // then fire with the next input).
  virtual bool WaitEvent(HostEvent* event, uint64_t deadlineMs) {
    (void)deadlineMs;
    return NextEvent(event);
  }
  // The host's monotonic time in milliseconds, which timers are due by.
  virtual uint64_t Now() const { return SystemMonotonicMs(); }
};
