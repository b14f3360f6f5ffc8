// A headless host script: every line is run through the host's event source
// until it ends or stops at a bad line. No screen is ever presented, so a
// `shot` line fails instead of writing a file.

#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/host/headless_host.h"
#include "platform/sys/clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ostringstream out, err;
  HeadlessHost host;
  host.SetOutput(&out, &err);
  host.SetScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
  HostEvent event;
  size_t events = 0;
  bool quit = false;
  while (host.NextEvent(&event)) {
    ++events;
    FUZZ_CHECK(!quit);
    if (event.kind == HostEvent::kQuit) quit = true;
    FUZZ_CHECK(event.kind >= HostEvent::kPenDown && event.kind <= HostEvent::kQuit);
    // No line gives more events than its bytes (a key with modifiers gives
    // two per modifier, each at least four bytes long).
    FUZZ_CHECK(events <= 2 * size + 2);
  }
  FUZZ_CHECK(!host.NextEvent(&event));
  if (host.Failed()) {
    FUZZ_CHECK(host.Error().rfind("fuzz:", 0) == 0);
    FUZZ_CHECK(err.str() == host.Error() + "\n");
  }
  // A second script on the same host starts afresh.
  host.SetScript("tap 1 2\n", "again");
  if (!host.Failed()) FUZZ_CHECK(host.NextEvent(&event) && event.kind == HostEvent::kPenDown);
  ClearClock();
  return 0;
}
