#pragma once
// The table of headless-host script commands. The host's own commands (tap,
// key, shot, ...; see headless_host.h) are in it from the start; other code
// adds its commands with RegisterScriptCommand, so a layer can give scripts
// a say over its state without the host knowing that layer.

#include <functional>
#include <string>
#include <vector>

class HeadlessHost;

// One script line as a command sees it.
struct ScriptLine {
  std::string name;               // the command's name, lower case
  std::vector<std::string> args;  // the words after the name
  std::string rest;               // all of the line after the name, trimmed
};

// Carries out one line: queues input with host.Push, or acts at once (every
// message queued before the line has been handled and painted by then).
// Returns an empty string when the line was carried out, else the message
// the script stops with (the host adds "<script>:<line>: " in front).
using ScriptCommand = std::function<std::string(HeadlessHost& host, const ScriptLine& line)>;

// Adds a command that the scripts of every headless host understand from now
// on. REQUIRES: called on the program's one thread, before the scripts that
// use it run (the table is process-wide and unlocked); a file-scope
// registrar in a static library runs only when the linker keeps its file, so
// a library registers from a function its users call.
// Returns false and changes nothing when name is empty or has anything but
// a-z, 0-9, '-' and '_', when command is empty, or when the name is taken
// (the host's own commands included).
[[nodiscard]] bool RegisterScriptCommand(const std::string& name, ScriptCommand command);

// The command registered under name (lower case), or null.
const ScriptCommand* FindScriptCommand(const std::string& name);
