#pragma once
// The headless host: no screen of its own. Input comes from a script (or
// from events a test pushes), and the screen is written as PNG on request.
//
// A script holds one command a line; each runs after every pending message
// has been handled and painted (the loop asks for the next event only then):
//   tap X Y        pen down and up at the screen point
//   down X Y | move X Y | up X Y
//   key NAME       a key pressed and released: a letter or digit, RETURN,
//                  BACK, TAB, ESCAPE, SPACE, DELETE, LEFT, RIGHT, UP, DOWN,
//                  HOME, END, F1 ... F12; modifiers first, joined by '+':
//                  ctrl+c, shift+a, alt+x
//   type TEXT      every character of the rest of the line (UTF-8) as
//                  character input
//   clock SECONDS  fixes the system clock at SECONDS since 1970 (UTC)
//   shot FILE.png  writes the screen
//   state          prints one line: the JSON the program's state provider
//                  gives ("{}" without one)
//   quit           ends the program
//   # ...          a comment; blank lines are skipped
// Names are case-insensitive. A bad line stops the script: the host reports
// "<script>:<line>: <message>" on its error stream and gives no more events.

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/win/host.h"

class HeadlessHost : public Host {
 public:
  HeadlessHost();

  // Takes the script's text; name prefixes error messages.
  void SetScript(std::string text, std::string name = "script");
  // Reads the script from a file. False (and an error) when it cannot be read.
  bool LoadScript(const std::string& path);
  // The JSON line the `state` command prints.
  void SetStateProvider(std::function<std::string()> provider);
  // Where `state` lines and errors go (standard output and error by default).
  void SetOutput(std::ostream* out, std::ostream* err);
  // Queues an event to be delivered before the script's next line.
  void Push(const HostEvent& event);

  void Present(const Surface& screen) override;
  bool NextEvent(HostEvent* event) override;

  // True once a bad line or a failed command stopped the script.
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  // The screen as last presented, or null before the first presentation.
  const Surface* LastScreen() const { return screen_; }

 private:
  // Runs one line: queues its events or carries it out. False on an error.
  bool RunLine(const std::string& line);
  bool Fail(const std::string& message);

  std::vector<std::string> lines_;
  size_t next_ = 0;
  std::string name_ = "script";
  bool ended_ = false;
  bool failed_ = false;
  std::string error_;
  std::deque<HostEvent> pending_;
  std::function<std::string()> state_;
  std::ostream* out_;
  std::ostream* err_;
  const Surface* screen_ = nullptr;
};

// Script helpers, exposed for tests.
// The virtual key of a key name (see above), or 0 for an unknown one.
uint32_t KeyCodeFromName(const std::string& name);
// Decodes UTF-8 into UTF-16. False for malformed input.
bool DecodeUtf8(const std::string& text, std::u16string* out);
