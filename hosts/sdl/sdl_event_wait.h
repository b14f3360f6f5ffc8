#pragma once
// Waits for the desktop library's next event.
//
// The library's own wait sends the window a message of its own, on a second
// connection to the display, for every event it queues while waiting (so
// that a thread queueing one wakes it). One sent just before the window is
// destroyed can reach an X server after the window is gone and end the
// program with an X error. On X this waits on the display's connection
// itself, so the library never sends anything; on another desktop, or when
// Xlib cannot be reached, it uses the library's wait.

#include "hosts/sdl/sdl_library.h"

class SdlEventWait {
 public:
  // Waits for the events of window's display from now on.
  void Attach(const SdlLibrary* sdl, SDL_Window* window);
  enum Result { kEvent, kTimeout, kFailed };
  // Blocks until an event is there and takes it, or until timeoutMs have
  // passed (negative: no limit). kFailed when the library fails. SIGINT and
  // SIGTERM end the wait (the library's handlers turn them into a quit
  // event).
  Result Next(SDL_Event* event, int timeoutMs);

 private:
  const SdlLibrary* sdl_ = nullptr;
  void* display_ = nullptr;  // the X display, when the wait is this one's own
  int fd_ = -1;
  int (*eventsQueued_)(void* display, int mode) = nullptr;
};
