#pragma once
// The desktop library (SDL2), opened at run time, the first time a window
// is asked for: a program that never opens a window never maps it, nor the
// display, input method and sound libraries it brings along.
//
// The functions the window host calls are reached through one table, filled
// from the library by name. Include this only where <SDL.h> can be found
// (the window host's own sources); the declarations there give every entry
// its exact type.

#include <SDL.h>

#include <string>

// The library's file name; the package that holds it is named in the
// message when it cannot be opened.
constexpr const char kSdlLibraryFile[] = "libSDL2-2.0.so.0";

// X(name) for every function of the library the host calls.
#define WORDMERE_SDL_FUNCTIONS(X) \
  X(SDL_ConvertPixels) \
  X(SDL_CreateWindow) \
  X(SDL_DestroyWindow) \
  X(SDL_FillRect) \
  X(SDL_GetClipboardText) \
  X(SDL_GetCurrentVideoDriver) \
  X(SDL_GetDisplayUsableBounds) \
  X(SDL_GetError) \
  X(SDL_GetMouseState) \
  X(SDL_GetWindowBordersSize) \
  X(SDL_GetWindowDisplayIndex) \
  X(SDL_GetWindowSize) \
  X(SDL_GetWindowSurface) \
  X(SDL_HasClipboardText) \
  X(SDL_InitSubSystem) \
  X(SDL_PeepEvents) \
  X(SDL_PumpEvents) \
  X(SDL_QuitSubSystem) \
  X(SDL_SetClipboardText) \
  X(SDL_SetHint) \
  X(SDL_SetWindowMinimumSize) \
  X(SDL_SetWindowPosition) \
  X(SDL_SetWindowSize) \
  X(SDL_ShowWindow) \
  X(SDL_StartTextInput) \
  X(SDL_UpdateWindowSurface) \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_WaitEvent) \
  X(SDL_WaitEventTimeout) \
  X(SDL_free)

struct SdlLibrary {
#define WORDMERE_SDL_ENTRY(name) decltype(&::name) name;
  WORDMERE_SDL_FUNCTIONS(WORDMERE_SDL_ENTRY)
#undef WORDMERE_SDL_ENTRY
  // The library itself, for what is looked up where its declarations need
  // the display system's headers (sdl_event_wait.cpp).
  void* handle;
};

// The library's table, opening the library the first time. Null, with a
// one-line reason in *error, when it is not installed or lacks one of the
// functions (then every later call fails the same way). The library stays
// loaded until the program ends.
const SdlLibrary* OpenSdlLibrary(std::string* error);
