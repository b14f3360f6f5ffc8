#pragma once
// The headless host: no screen of its own. Input comes from a script (or
// from events a test pushes), and the screen is written as PNG on request.
//
// A script holds one command a line; each runs after every pending message
// has been handled and painted (the loop asks for the next event only then):
//   tap X Y        pen down and up at the screen point
//   down X Y | move X Y | up X Y
//                  an `up` away from where the pen last was moves it there
//                  first, so a drag ends at the up's own point
//   key NAME       a key pressed and released: a letter or digit, RETURN,
//                  BACK, TAB, ESCAPE, SPACE, DELETE, LEFT, RIGHT, UP, DOWN,
//                  HOME, END, F1 ... F12; modifiers first, joined by '+':
//                  ctrl+c, shift+a, alt+x
//   type TEXT      every character of the rest of the line (UTF-8) as
//                  character input
//   clock SECONDS  fixes the system clock at SECONDS since 1970 (UTC); a
//                  clock moved forward moves the host's monotonic clock by
//                  as much, and the timers due meanwhile fire
//   wait MS        lets MS milliseconds of the monotonic clock pass (the
//                  host's time passes only so: events come at no time apart)
//   wheel X Y N    the wheel turned N notches (negative: toward the user)
//                  with the pointer at the screen point
//   shot FILE.png  writes the screen
//   state          prints one line: the JSON the program's state provider
//                  gives ("{}" without one)
//   quit           ends the program; a message or dialog shown while it
//                  shuts down prints one more `state` line (the box then
//                  closes unanswered, as no more input comes)
//   # ...          a comment; blank lines are skipped
// Other code adds commands of its own (script_command.h). Names are
// case-insensitive. A bad line stops the script: the host reports
// "<script>:<line>: <message>" on its error stream and gives no more events.

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/host/script_command.h"
#include "platform/win/host.h"
#include "platform/win/key_names.h"

class HeadlessHost : public Host {
 public:
  HeadlessHost();

  // Takes the script's text; name prefixes error messages.
  void SetScript(std::string text, std::string name = "script");
  // Reads the script from a file. False (and an error) when it cannot be read.
  [[nodiscard]] bool LoadScript(const std::string& path);
  // The JSON line the `state` command prints.
  void SetStateProvider(std::function<std::string()> provider);
  // Where `state` lines and errors go (standard output and error by default).
  void SetOutput(std::ostream* out, std::ostream* err);
  // Queues an event to be delivered before the script's next line.
  void Push(const HostEvent& event);
  // Runs no line after the current one; the events queued so far are still
  // delivered.
  void EndScript() { ended_ = true; }
  // Makes SIGINT, SIGTERM and SIGHUP end the script as `quit` does, before
  // its next line (termination_signals.h).
  void QuitOnTerminationSignals();
  // The JSON line of the state provider, or "{}" without one.
  std::string State() const;
  // Where commands print (`state`).
  std::ostream& Out() { return *out_; }

  void Present(const Surface& screen) override;
  bool NextEvent(HostEvent* event) override;
  bool WaitEvent(HostEvent* event, uint64_t deadlineMs) override;
  // The host's monotonic clock: the system's when the host is made (so
  // that timers started before agree with it), then moved only by Wait.
  uint64_t Now() const override { return now_; }
  // Queues an empty event (kTimeout), so that the loop handles what was
  // posted and paints before the script's next line runs: for commands that
  // act on windows themselves.
  void Settle();
  // Lets ms pass before the script's next line runs (after the events
  // already queued).
  void Wait(uint64_t ms);

  // True once a bad line or a failed command stopped the script.
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  // The screen as last presented, or null before the first presentation.
  const Surface* LastScreen() const { return screen_; }

 private:
  // Runs one line through the command table: queues its events or carries
  // it out. False on an error.
  bool RunLine(const std::string& line);
  bool Fail(const std::string& message);

  std::vector<std::string> lines_;
  size_t next_ = 0;
  std::string name_ = "script";
  bool ended_ = false;
  bool quitOnSignals_ = false;
  bool failed_ = false;
  std::string error_;
  std::deque<HostEvent> pending_;
  std::function<std::string()> state_;
  std::ostream* out_;
  std::ostream* err_;
  const Surface* screen_ = nullptr;
  uint64_t now_ = 0;
  uint64_t waitUntil_ = 0;
  // Where the last pen event of the script was, and whether the pen is down.
  POINT pen_{0, 0};
  bool penDown_ = false;
  // The quit event has been taken: whoever asks for input now is shutting
  // the program down.
  bool quitTaken_ = false;
};

// Script helpers, exposed for tests and for other code's commands. Key names
// are the window layer's (KeyCodeFromName, key_names.h).
// Decodes UTF-8 into UTF-16. False for malformed input.
[[nodiscard]] bool DecodeUtf8(const std::string& text, std::u16string* out);
// Parses a whole decimal number in lo..hi. False (and *out untouched) for
// anything else.
[[nodiscard]] bool ParseScriptInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out);
