// Linked into the programs that use the desktop window library, in the
// sanitizer build only. That library loads parts of itself at run time and
// unloads them when it shuts down; what they still hold then becomes
// unreachable and LeakSanitizer reports it from frames it can no longer
// name. Keeping every loaded library mapped until the process ends leaves
// their memory reachable, so what the leak check reports is ours.
//
// dlclose defined here takes the place of the C library's for every library
// in the process; it releases nothing and reports success.

extern "C" int dlclose(void* handle) {
  (void)handle;
  return 0;
}
