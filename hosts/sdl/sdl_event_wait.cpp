#include "hosts/sdl/sdl_event_wait.h"

#include <SDL_syswm.h>  // brings Xlib's declarations; nothing of the platform's here
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <ctime>

void SdlEventWait::Attach(const SdlLibrary* sdl, SDL_Window* window) {
  sdl_ = sdl;
  display_ = nullptr;
  const auto windowInfo =
      reinterpret_cast<decltype(&::SDL_GetWindowWMInfo)>(dlsym(sdl->handle, "SDL_GetWindowWMInfo"));
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!windowInfo || !windowInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // Xlib is loaded by now (the library drives the display through it): only
  // a library already there is looked at.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  void* queued = xlib ? dlsym(xlib, "XEventsQueued") : nullptr;
  eventsQueued_ = reinterpret_cast<int (*)(void*, int)>(queued);
  if (!eventsQueued_) return;
  display_ = info.info.x11.display;
  fd_ = ConnectionNumber(info.info.x11.display);
}

SdlEventWait::Result SdlEventWait::Next(SDL_Event* event, int timeoutMs) {
  if (!display_) {
    const int got = timeoutMs < 0 ? sdl_->SDL_WaitEvent(event)
                                  : sdl_->SDL_WaitEventTimeout(event, timeoutMs);
    if (got == 1) return kEvent;
    // A timed wait answers 0 both for its time running out and for a
    // failure; the library's error tells them apart no better.
    return timeoutMs < 0 ? kFailed : kTimeout;
  }
  timespec limit{};
  if (timeoutMs >= 0) {
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
  }
  sigset_t termination, previous;
  sigemptyset(&termination);
  sigaddset(&termination, SIGINT);
  sigaddset(&termination, SIGTERM);
  for (;;) {
    // The termination signals are held from the look at the queues to the
    // wait, so one that comes in between still ends the wait; the pump
    // turns what the library's handler marked into a quit event.
    pthread_sigmask(SIG_BLOCK, &termination, &previous);
    sdl_->SDL_PumpEvents();
    const int got = sdl_->SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Events Xlib read ahead while the pump finished are in its queue, not
    // on the connection: those are pumped before any wait.
    int ready = 1;
    if (got == 0 && eventsQueued_(display_, QueuedAlready) == 0) {
      pollfd connection{fd_, POLLIN, 0};
      ready = ppoll(&connection, 1, timeoutMs < 0 ? nullptr : &limit, &previous);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (got != 0) return got > 0 ? kEvent : kFailed;
    // The time ran out with nothing on the connection; whatever a signal
    // cut short is looked at again (the caller counts its deadline anew).
    if (ready == 0) return kTimeout;
    if (ready < 0 && timeoutMs >= 0) return kTimeout;
  }
}
