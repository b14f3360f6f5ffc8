#include "hosts/sdl/sdl_event_wait.h"

#include <SDL_syswm.h>  // brings Xlib's declarations; nothing of the platform's here
#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>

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

bool SdlEventWait::Next(SDL_Event* event) {
  if (!display_) return sdl_->SDL_WaitEvent(event) == 1;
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
    if (got == 0 && eventsQueued_(display_, QueuedAlready) == 0) {
      pollfd connection{fd_, POLLIN, 0};
      ppoll(&connection, 1, nullptr, &previous);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (got != 0) return got > 0;
  }
}
