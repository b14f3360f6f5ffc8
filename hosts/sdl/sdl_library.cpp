#include "hosts/sdl/sdl_library.h"

#include <dlfcn.h>

namespace {

struct Opened {
  SdlLibrary table{};
  bool ok = false;
  std::string error;
};

Opened Open() {
  Opened opened;
  void* handle = dlopen(kSdlLibraryFile, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    opened.error = std::string("cannot open the desktop library (package libsdl2-2.0-0): ") +
                   (why ? why : kSdlLibraryFile);
    return opened;
  }
  // Every entry is looked up; the first one missing names the library as
  // too old. The handle is never closed: the library's threads and signal
  // handlers may outlast the window.
#define WORDMERE_SDL_LOOKUP(name)                                                      \
  if (opened.error.empty()) {                                                          \
    opened.table.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));     \
    if (!opened.table.name) {                                                          \
      opened.error = std::string("the desktop library ") + kSdlLibraryFile +           \
                     " has no " #name " (it is older than 2.0.5)";                     \
    }                                                                                  \
  }
  WORDMERE_SDL_FUNCTIONS(WORDMERE_SDL_LOOKUP)
#undef WORDMERE_SDL_LOOKUP
  opened.table.handle = handle;
  opened.ok = opened.error.empty();
  return opened;
}

}  // namespace

const SdlLibrary* OpenSdlLibrary(std::string* error) {
  static const Opened opened = Open();
  if (!opened.ok && error) *error = opened.error;
  return opened.ok ? &opened.table : nullptr;
}
